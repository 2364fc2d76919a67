#include "pages/menus/dish_completion.h"

#include "pages/menus/menu_edit.h"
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
            if (const Remembered *r = RememberedModel::entryAt(index))
                m_tipo = *r;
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

model::Plato DishCompletion::platoFor(const QString &nombre, const QString &precio) const
{
    model::Plato plato;
    plato.nombre = nombre;
    plato.precio = precio;
    if (m_plato && !m_plato->nombre.isEmpty() && m_plato->nombre == nombre) {
        plato.setAlergenos(m_plato->marks);
        for (const auto &[code, text] : m_plato->traducciones.entries())
            plato.setTranslation(code, text);
    }
    return plato;
}

model::Translations DishCompletion::tipoTranslationsFor(const QString &nombre) const
{
    return m_tipo && !m_tipo->nombre.isEmpty() && m_tipo->nombre == nombre ? m_tipo->traducciones
                                                                           : model::Translations();
}

// A remembered dish chosen in an add-dish field: its name, last price, marks and translations are what
// is added.
void DishCompletion::choosePlato(const QModelIndex &index)
{
    auto *item =
        m_platos->widget() ? qobject_cast<TipoPlatoItem *>(m_platos->widget()->parentWidget()) : nullptr;
    const QString nombre = index.data(Qt::DisplayRole).toString();
    const QString precio = index.data(RememberedModel::PrecioRole).toString();
    if (const Remembered *r = RememberedModel::entryAt(index))
        m_plato = *r;
    emit platoChosen(nombre, precio);
    if (item) {
        item->platoNombre()->showText(nombre);
        item->platoPrecio()->showText(precio);
    }
}

} // namespace menus
