#include "pages/menus/dish_completion.h"

#include "pages/menus/menu_items.h"

namespace menus {

DishCompletion::DishCompletion(QObject *parent) : QObject(parent) {}

void DishCompletion::setLists(RememberedLists lists, MenuEdit *tipoField,
                              const std::vector<TipoPlatoItem *> &items)
{
    // a bar with nothing kept is proposed nothing
    if (!lists.platos.empty()) {
        m_platos = new RememberedCompleter(new RememberedModel(std::move(lists.platos), this),
                                           QStringLiteral("Platos anteriores"), this);
        m_platos->countAs(QStringLiteral("plato anterior"), QStringLiteral("platos anteriores"));
        connect(m_platos, &RememberedCompleter::chosen, this, &DishCompletion::choosePlato);
        connect(m_platos, qOverload<const QString &>(&QCompleter::highlighted), this,
                &DishCompletion::platoShown);
        for (TipoPlatoItem *item : items)
            attach(item);
    }
    if (!lists.tipos.empty()) {
        m_tipos = new RememberedCompleter(new RememberedModel(std::move(lists.tipos), this),
                                          QStringLiteral("Tipos de plato anteriores"), this);
        m_tipos->countAs(QStringLiteral("tipo de plato anterior"),
                         QStringLiteral("tipos de plato anteriores"));
        // the field shows what is highlighted or chosen: the dish type to add is that
        connect(m_tipos, qOverload<const QString &>(&QCompleter::highlighted), this,
                &DishCompletion::tipoShown);
        connect(m_tipos, &RememberedCompleter::chosen, this, [this, tipoField](const QModelIndex &index) {
            const QString nombre = index.data(Qt::DisplayRole).toString();
            m_tipoFor = nombre;
            m_tipoTranslations = index.data(RememberedModel::TranslationsRole).toMap();
            emit tipoShown(nombre);
            tipoField->showText(nombre);
        });
        m_tipos->serve(tipoField);
    }
}

void DishCompletion::attach(TipoPlatoItem *item)
{
    // one list for every dish type: it serves the field with the focus, even as the lists come in
    if (m_platos)
        m_platos->serve(item->platoNombre());
}

QStringList DishCompletion::marksFor(const QString &nombre) const
{
    return !m_marksFor.isEmpty() && m_marksFor == nombre ? m_marks : QStringList();
}

QVariantMap DishCompletion::translationsFor(const QString &nombre) const
{
    return !m_marksFor.isEmpty() && m_marksFor == nombre ? m_translations : QVariantMap();
}

QVariantMap DishCompletion::tipoTranslationsFor(const QString &nombre) const
{
    return !m_tipoFor.isEmpty() && m_tipoFor == nombre ? m_tipoTranslations : QVariantMap();
}

// A remembered dish chosen in an add-dish field: its name, last price, marks and translations are what
// is added.
void DishCompletion::choosePlato(const QModelIndex &index)
{
    auto *item =
        m_platos->widget() ? qobject_cast<TipoPlatoItem *>(m_platos->widget()->parentWidget()) : nullptr;
    const QString nombre = index.data(Qt::DisplayRole).toString();
    const QString precio = index.data(RememberedModel::PrecioRole).toString();
    m_marksFor = nombre;
    m_marks = index.data(RememberedModel::MarksRole).toStringList();
    m_translations = index.data(RememberedModel::TranslationsRole).toMap();
    emit platoChosen(nombre, precio);
    if (item) {
        item->platoNombre()->showText(nombre);
        item->platoPrecio()->showText(precio);
    }
}

} // namespace menus
