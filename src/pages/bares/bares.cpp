#include "pages/bares/bares.h"

#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/log.h"
#include "utils/screen_frame.h"
#include "utils/text_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QString kProvinciaHint = QStringLiteral("Selecciona una provincia");
const QString kMunicipioHint = QStringLiteral("Selecciona Municipio");

struct FieldEntry
{
    const char *hint;
    const QString &icon;
    const char *key;
    const char *message;
};

const FieldEntry kFields[] = {
    {"Nombre", Icons::restaurant, "nombre", "Escribe el nombre"},
    {"Teléfono", Icons::phone, "tel", "Escribe tu teléfono"},
    {"Dirección", BarIcons::localBar, "address", "Escribe tu dirección"},
    {"Código postal", BarIcons::localPostOffice, "cp", "Escribe tu código postal"},
};

// A drop-down list whose first row is its hint: shown while nothing is chosen, and, being the
// current item, what names the list for a screen reader. The popup never offers it.
QComboBox *hintedList(const QString &name, const QString &hint)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    list->setMinimumHeight(40);
    QFont f = list->font();
    f.setPixelSize(16);
    list->setFont(f);
    // sized from a fixed length, not by measuring every town of a province
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(24);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list->setMaxVisibleItems(12);
    list->addItem(hint);
    qobject_cast<QStandardItemModel *>(list->model())->item(BaresState::kHintRow)->setFlags(Qt::NoItemFlags);
    auto *view = qobject_cast<QListView *>(list->view());
    view->setUniformItemSizes(true);
    view->setRowHidden(BaresState::kHintRow, true);
    return list;
}

// Replaces every choice below the hint row.
void setChoices(QComboBox *list, const QStringList &choices)
{
    if (list->count() > 1)
        list->model()->removeRows(1, list->count() - 1);
    list->insertItems(1, choices);
}

void showRow(QComboBox *list, int row)
{
    if (list->currentIndex() != row)
        list->setCurrentIndex(row);
}

} // namespace

ScreenState *Bares::createState(const QVariantMap &) { return new BaresState; }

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
        f->setValidator([message](const QString &text) { return text.isEmpty() ? message : QString(); });
        // written at once, without a rebuild: nothing on screen shows the record
        connect(f, &FormField::textEdited, this, [this, key = field.key](const QString &text) { objBar[key] = toStd(text); });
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

    m_provinceList = hintedList(QStringLiteral("provincia"), kProvinciaHint);
    m_provinceList->insertItems(1, provinceChoices());
    connect(m_provinceList, &QComboBox::activated, this, [this](int row) {
        if (row != kHintRow)
            chooseProvince(m_provinceList->itemText(row));
    });
    column->addWidget(m_provinceList);

    // present once a province is chosen; filled with its towns by refresh
    m_municipioList = hintedList(QStringLiteral("municipio"), kMunicipioHint);
    m_municipioList->hide();
    connect(m_municipioList, &QComboBox::activated, this, [this](int row) {
        if (row != kHintRow)
            chooseMunicipio(m_municipioList->itemText(row));
    });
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

void BaresState::getObjFromStorage()
{
    track(storage.readUser()).then(this, [this](const std::optional<Json> &user) {
        if (!user) {
            applog::console(QStringLiteral("El valor en el almacenamiento es nulo."));
            return;
        }
        setState([&] { objUser = *user; });
    });
}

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
    objBar["iduser"] = id != objUser.end() ? *id : Json(nullptr);
    setBarRegister(track(controller.baresRes(objBar)));
}

void BaresState::setBarRegister(QFuture<Json> result)
{
    result.then(this, [this](const Json &r) { setState([&] { mensaje = textMember(r, "mensaje"); }); })
        .onFailed(this, [this](const ServiceError &e) { showCallFailure(e); });
}

void BaresState::refresh()
{
    const int provinceRow = selectedProvince ? m_provinceList->findText(*selectedProvince) : -1;
    showRow(m_provinceList, provinceRow > 0 ? provinceRow : kHintRow);

    m_municipioList->setVisible(selectedProvince.has_value());
    if (provinceEntry != m_townsShown) {
        setChoices(m_municipioList, townChoices(*provinceEntry));
        m_townsShown = provinceEntry;
    }
    // the list shows municipioHint: the hint row, or the town of that name
    const int townRow = municipioHint == kMunicipioHint ? -1 : m_municipioList->findText(municipioHint);
    showRow(m_municipioList, townRow > 0 ? townRow : kHintRow);

    m_noMensaje->setVisible(mensaje.isEmpty());
    showMessage(m_messageLine, mensaje);
}
