#pragma once

#include "pages/usuario/usuario_controller.h"
#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

#include <map>
#include <string>

class FormField;
class QLabel;

// The signed-in user's profile: name and telephone, sent with the whole stored record.
class Usuario : public Screen
{
public:
    ScreenState *createState(const QVariantMap &arguments) override;
};

class UsuarioState : public ScreenState
{
    Q_OBJECT
public:
    explicit UsuarioState(ServiceClient client = ServiceClient());

    const Json &user() const { return objUser; }
    FormField *nombreField() const { return m_nombre; }
    FormField *telField() const { return m_tel; }
    QWidget *fieldsArea() const { return m_fields; }
    PieceButton *actualizarButton() const { return m_actualizar; }
    QLabel *messageLine() const { return m_message; }
    QLabel *summaryLine() const { return m_summary; }

    // The three summary lines for `record`; a missing member shows as "null".
    static QString summary(const Json &record);

protected:
    void refresh() override;

private:
    void getObjFromStorage();
    // `typedBefore`: the keystrokes counted when the update went out
    void updateUser(QFuture<Json> pending, quint64 typedBefore);

    SessionStore &storage;
    UsuarioController controller;
    Widgets pieces;
    Json objUser = Json::object();
    QString mensaje = QStringLiteral(" ");

    // presses of ACTUALIZAR so far, and the latest whose result the screen shows
    quint64 m_presses = 0;
    quint64 m_shownPress = 0;
    // keystrokes in the fields so far, and the count at each member's latest one
    quint64 m_keystrokes = 0;
    std::map<std::string, quint64> m_typedAt;
    bool m_fieldsFilled = false;
    QWidget *m_fields = nullptr;
    FormField *m_nombre = nullptr;
    FormField *m_tel = nullptr;
    QLabel *m_message = nullptr;
    PieceButton *m_actualizar = nullptr;
    QLabel *m_summary = nullptr;
};
