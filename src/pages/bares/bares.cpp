/*
 * Builds the form that registers a bar and sends what was filled in to the service. The
 * constructor lays out four text fields, two lists and the button, then starts reading the stored
 * user. Typing writes straight into objBar, while a choice from a list goes through setState and
 * is shown by refresh. Pressing the button, or submitting a text field, validates the four texts,
 * adds the user's id and sends objBar through the controller.
 */
#include "pages/bares/bares.h"

#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include "utils/a11y.h"
#include "utils/drop_down.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kProvinciaHint = QStringLiteral("Selecciona una provincia");
// Also a marker: refresh compares municipioHint with this text to tell that no town is chosen, so
// chooseProvince must set exactly this string.
const QString kMunicipioHint = QStringLiteral("Selecciona Municipio");

struct FieldEntry
{
    const char *hint;
    const QString &icon;
    const char *key;
    const char *message;
};

// Row i describes formKey[i]: _fields and field() walk both by one index up to formKey.size(), so
// a fifth row also needs a larger array and a place in registro's validateForm call.
const FieldEntry kFields[] = {
    {"Nombre", Icons::restaurant, "nombre", "Escribe el nombre"},
    {"Teléfono", Icons::phone, "tel", "Escribe tu teléfono"},
    {"Dirección", Icons::localBar, "address", "Escribe tu dirección"},
    {"Código postal", Icons::localPostOffice, "cp", "Escribe tu código postal"},
};

// One of the two lists of the form, sized from a fixed length, not by measuring every town of a province.
DropDown *placeList(const QString &name, const QString &field, const QString &listName, const QString &hint)
{
    auto *list = new DropDown(field, listName, hint);
    list->setObjectName(name);
    list->setMinimumHeight(40);
    QFont f = list->font();
    f.setPixelSize(16);
    list->setFont(f);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(24);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list->setMaxVisibleItems(12);
    return list;
}

} // namespace

ScreenState *Bares::createState(const QVariantMap &) { return new BaresState; }

// _fields must run before refresh, which dereferences the lists made there.
BaresState::BaresState(ServiceClient client) : controller(std::move(client))
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("baresForm"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(_fields());

    m_registro = pieces.buttonPage(makeOptions({
        {QStringLiteral("textButton"), QStringLiteral("REGISTRO")},
        {QStringLiteral("onPressed"), callback([this] { registro(); })},
    }));
    m_registro->setObjectName(QStringLiteral("registro"));
    column->addSpacing(8);
    column->addWidget(m_registro, 0, Qt::AlignHCenter);

    m_noMensaje = new QLabel(QStringLiteral("no mensaje"));
    m_noMensaje->setObjectName(QStringLiteral("noMensaje"));
    m_noMensaje->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noMensaje);
    m_messageLine = makeMessageLine();
    column->addWidget(m_messageLine);

    frame()->setAppBar(standardAppBar(QStringLiteral("Registro bar")));
    frame()->setBody(centeredScrollBody(content));
    refresh();
    getObjFromStorage();
}

QWidget *BaresState::_fields()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (size_t i = 0; i < formKey.size(); ++i) {
        const FieldEntry &field = kFields[i];
        auto *f = new FormField(QString::fromUtf8(field.hint), field.icon);
        f->setObjectName(QString::fromLatin1(field.key));
        const QString message = QString::fromUtf8(field.message);
        // An empty text gives the message, other texts an empty string. Nothing is trimmed, so a
        // single space counts as filled in.
        f->setValidator([message](const QString &text) { return text.isEmpty() ? message : QString(); });
        // written at once, without a rebuild: nothing on screen shows the record
        connect(f, &FormField::textEdited, this, [this, key = field.key](const QString &text) { objBar[key] = toStd(text); });
        // m_registro is still null while the fields are built; the lambda reads it through this at
        // submission, when the button exists.
        connect(f, &FormField::submitted, this, [this] { m_registro->press(); });
        formKey[i] = f;
        column->addWidget(f);
    }
    column->addWidget(_dropDowns());
    return box;
}

QWidget *BaresState::_dropDowns()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);

    m_provinceList = placeList(QStringLiteral("provincia"), QStringLiteral("Provincia"),
                               QStringLiteral("Provincias"), kProvinciaHint);
    m_provinceList->setChoices(provinceChoices());
    // activated comes from the user's choices, not from changes made in code, so refresh can set
    // the list without re-entering chooseProvince. It also comes when the same province is picked
    // again, which clears the town.
    connect(m_provinceList, &QComboBox::activated, this,
            [this](int row) { chooseProvince(m_provinceList->itemText(row)); });
    column->addWidget(m_provinceList);

    // present once a province is chosen; filled with its towns by refresh
    m_municipioList = placeList(QStringLiteral("municipio"), QStringLiteral("Municipio"),
                                QStringLiteral("Municipios"), kMunicipioHint);
    m_municipioList->hide();
    connect(m_municipioList, &QComboBox::activated, this,
            [this](int row) { chooseMunicipio(m_municipioList->itemText(row)); });
    column->addWidget(m_municipioList);
    return box;
}

FormField *BaresState::field(const char *key) const
{
    for (size_t i = 0; i < formKey.size(); ++i)
        if (qstrcmp(kFields[i].key, key) == 0)
            return formKey[i];
    return nullptr;
}

// Until the read ends, and when no user is stored, objUser stays an empty object and registro
// sends a null iduser.
void BaresState::getObjFromStorage()
{
    live::then(track(storage.readUser()), this, [this](const std::optional<Json> &user) {
        if (!user) {
            applog::console(QStringLiteral("El valor en el almacenamiento es nulo."));
            return;
        }
        setState([&] { objUser = *user; });
    });
}

// A town belongs to its province, so a new choice drops it: with municipio "Getafe" recorded,
// picking another province leaves "" and the hint. provinceEntry keeps an address, so
// provinciaPorNombre must return an entry that lasts.
void BaresState::chooseProvince(const QString &nombre)
{
    setState([&] {
        selectedProvince = nombre;
        objBar["provincia"] = toStd(nombre);
        objBar["municipio"] = "";
        municipioHint = kMunicipioHint;
        provinceEntry = &provinciaPorNombre(toStd(nombre));
    });
}

void BaresState::chooseMunicipio(const QString &nombre)
{
    setState([&] {
        objBar["municipio"] = toStd(nombre);
        municipioHint = nombre;
    });
}

void BaresState::registro()
{
    if (!validateForm({formKey[0], formKey[1], formKey[2], formKey[3]}))
        return;
    frame()->showSnackBar(QStringLiteral("Enviando datos"));
    applog::dev(textFormSafe(objBar));
    const auto id = objUser.find("_id");
    // Looked up at each valid press, so one made after the user has arrived replaces an earlier
    // null.
    objBar["iduser"] = id != objUser.end() ? *id : Json(nullptr);
    setBarRegister(track(controller.baresRes(objBar)));
}

void BaresState::setBarRegister(QFuture<Json> result)
{
    showReplyMessage(result, &mensaje, m_messageLine);
}

void BaresState::refresh()
{
    m_provinceList->showChoice(selectedProvince.value_or(QString()));

    m_municipioList->setVisible(selectedProvince.has_value());
    // Both pointers start null, so nothing is dereferenced before a province is chosen, and the
    // towns are loaded again only when the entry changes. This comes before showChoice, which
    // picks from the new province's towns.
    if (provinceEntry != m_townsShown) {
        m_municipioList->setChoices(townChoices(*provinceEntry));
        m_townsShown = provinceEntry;
    }
    // the list shows municipioHint: the hint, or the town of that name
    m_municipioList->showChoice(municipioHint == kMunicipioHint ? QString() : municipioHint);

    m_noMensaje->setVisible(mensaje.isEmpty());
    showMessage(m_messageLine, mensaje);
}
