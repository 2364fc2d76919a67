#pragma once

#include "providers/menu_library.h"

#include <QAbstractListModel>
#include <QCompleter>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace menus {

// A dish or dish type of a kept menu, as it was last used.
struct Remembered
{
    QString nombre;
    QString folded; // foldedText(nombre)
    QString precio;
    QStringList marks;
    QVariantMap traducciones; // language code -> text, as the record's `traducciones`
};

struct RememberedLists
{
    std::vector<Remembered> platos;
    std::vector<Remembered> tipos;
};

// Lower case without accents ("Merluza" for "MERLÚZA"): what typed text and names are matched in.
QString foldedText(const QString &text);

// The dishes and dish types of the shelf's menus, the most recently used first, each name once
// with its price, marks and translations of that last use; capped so a key never scans without bound.
RememberedLists remember(const MenuShelf &shelf);

// The list a completer proposes from.
class RememberedModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { FoldedRole = Qt::UserRole + 1, PrecioRole, MarksRole, TranslationsRole };

    explicit RememberedModel(std::vector<Remembered> entries, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Remembered> m_entries;
};

// Proposes the model's names that hold the typed text anywhere, ignoring case and accents, in the
// model's order; its pop-up list is named `popupName`.
class RememberedCompleter : public QCompleter
{
    Q_OBJECT
public:
    RememberedCompleter(RememberedModel *model, const QString &popupName, QObject *parent = nullptr);
    QStringList splitPath(const QString &path) const override;
    QString pathFromIndex(const QModelIndex &index) const override;

signals:
    // A row chosen with Return or a click; its roles are the model's.
    void chosen(const QModelIndex &index);

protected:
    // Return on a row only chooses it: QCompleter would also pass the key on to the field, whose
    // Return adds the dish before the owner has seen what was filled in.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace menus
