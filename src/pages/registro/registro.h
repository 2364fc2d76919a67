#pragma once

#include "pages/registro/registro_controller.h"
#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

class FormField;
class QLabel;

// Registration of a new account: e-mail, name and telephone. It neither signs in nor touches the
// session; the service mails the password.
class Registro : public Screen
{
public:
    ScreenState *createState(const QVariantMap &arguments) override;
};

class RegistroState : public ScreenState
{
    Q_OBJECT
public:
    RegistroState();

    const Json &form() const { return formMap; }
    const Json &lastResult() const { return respuesta; }
    FormField *emailField() const { return m_email; }
    FormField *nombreField() const { return m_nombre; }
    FormField *telField() const { return m_tel; }
    PieceButton *registroButton() const { return m_registro; }
    QLabel *messageLine() const { return m_message; }

protected:
    void refresh() override;

private:
    QWidget *_fields();
    void registrar();
    void setUserRegister(QFuture<Json> pending);

    Json formMap = Json::object();
    Json respuesta = Json::object();
    Widgets pieces;
    RegistroController controller;
    QString mensaje;

    FormField *m_email = nullptr;
    FormField *m_nombre = nullptr;
    FormField *m_tel = nullptr;
    PieceButton *m_registro = nullptr;
    QLabel *m_message = nullptr;
};
