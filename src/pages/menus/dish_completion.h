#pragma once

#include "pages/menus/dish_memory.h"

#include <QObject>
#include <QStringList>
#include <optional>

#include <vector>

namespace menus {

class MenuEdit;
class TipoPlatoItem;

// The composer's proposals from the bar's kept menus: remembered dishes in each dish type's add-dish
// field, remembered dish types in the dish-type field. Nothing is proposed until the kept menus are
// read, and nothing from a list that came back empty.
class DishCompletion : public QObject
{
    Q_OBJECT
public:
    explicit DishCompletion(QObject *parent = nullptr);

    // The remembered lists; the add-dish fields of `items` and `tipoField` propose from them from now on.
    void setLists(RememberedLists lists, MenuEdit *tipoField, const std::vector<TipoPlatoItem *> &items);
    // A dish type's add-dish field proposes too (a no-op until the lists are in).
    void attach(TipoPlatoItem *item);

    // The dish to add as `nombre` at `precio`: with the marks and translations (those of languages not
    // chosen now too) of the remembered dish chosen last, while `nombre` is still its name.
    model::Plato platoFor(const QString &nombre, const QString &precio) const;
    // The translations of the remembered dish type chosen last, while `nombre` is still its name.
    model::Translations tipoTranslationsFor(const QString &nombre) const;

    // Null until the lists are in and hold something to propose.
    RememberedCompleter *platos() const { return m_platos; }
    RememberedCompleter *tipos() const { return m_tipos; }

signals:
    // The add-dish name field now shows `nombre` (a proposal highlighted).
    void platoShown(const QString &nombre);
    // A remembered dish chosen: its name and last price fill the add-dish fields.
    void platoChosen(const QString &nombre, const QString &precio);
    // The dish-type field now shows `nombre` (highlighted or chosen).
    void tipoShown(const QString &nombre);

private:
    void choosePlato(const QModelIndex &index);

    RememberedCompleter *m_platos = nullptr;
    RememberedCompleter *m_tipos = nullptr;
    std::optional<Remembered> m_plato;
    std::optional<Remembered> m_tipo;
};

} // namespace menus
