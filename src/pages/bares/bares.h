/*
 * Declares the bar registration screen and the state behind it. The state holds the record being
 * filled in, the stored user and the chosen province and town, next to the widgets that show them.
 * Choices and messages reach the widgets through refresh, while typed text goes from the fields
 * into the record.
 */
#pragma once

#include "pages/bares/bares_controller.h"
#include "providers/getstates_provider.h"
#include "utils/drop_down.h"
#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

#include <array>
#include <optional>
#include <span>

class FormField;
class QLabel;

// Registration of a new bar for the signed-in user.
class Bares : public Screen
{
public:
    ScreenState *createState(const QVariantMap &arguments) override;
};

class BaresState : public ScreenState
{
    Q_OBJECT
public:
    explicit BaresState(ServiceClient client = ServiceClient());

    const Json &bar() const { return objBar; }
    const Json &user() const { return objUser; }
    const QString &municipioLabel() const { return municipioHint; }
    // "nombre", "tel", "address" or "cp"
    FormField *field(const char *key) const;
    DropDown *provinceList() const { return m_provinceList; }
    DropDown *municipioList() const { return m_municipioList; }
    PieceButton *registroButton() const { return m_registro; }
    QLabel *messageLine() const { return m_messageLine; }
    QLabel *noMensajeLine() const { return m_noMensaje; }

protected:
    void refresh() override;

private:
    void getObjFromStorage();
    QWidget *_fields();
    QWidget *_dropDowns();
    void chooseProvince(const QString &nombre);
    void chooseMunicipio(const QString &nombre);
    void registro();
    void setBarRegister(QFuture<Json> result);

    // Keys appear as they are filled in: an untouched field has no key, and iduser joins at the
    // first press that passes validation.
    Json objBar = Json::object();
    std::span<const Provincia> provincias = tablaProvincias();
    std::array<FormField *, 4> formKey{};
    Widgets pieces;
    BaresController controller;
    QString mensaje;
    Json objUser = Json::object();
    SessionStore &storage = SessionStore::instance();
    std::optional<QString> selectedProvince;
    // Null until a province is chosen, and not owned; refresh compares this address with
    // m_townsShown.
    const Provincia *provinceEntry = nullptr;
    // Empty at first, the hint once a province is chosen, then the chosen town's name.
    QString municipioHint;

    DropDown *m_provinceList = nullptr;
    DropDown *m_municipioList = nullptr;
    const Provincia *m_townsShown = nullptr; // whose towns the municipality list holds
    PieceButton *m_registro = nullptr;
    QLabel *m_noMensaje = nullptr;
    QLabel *m_messageLine = nullptr;
};
