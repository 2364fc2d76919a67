#pragma once

#include "menu_model/menu.h"
#include "providers/menu_library.h"

#include <QAbstractListModel>
#include <QCompleter>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <vector>

class QLineEdit;

namespace menus {

// A dish or dish type of a kept menu, as it was last used.
struct Remembered
{
    QString nombre;
    QString folded; // foldedText(nombre)
    QString precio;
    QStringList marks;
    model::Translations traducciones;
};

struct RememberedLists
{
    std::vector<Remembered> platos;
    std::vector<Remembered> tipos;
};

// Lower case without accents ("Merluza" for "MERLÚZA"): what typed text and names are matched in.
QString foldedText(const QString &text);

// The dishes and dish types of the shelf's menus, the most recently used first (by the library's count
// of changes: the clock may have been set back), each name once with its price, marks and translations
// of that last use; capped so a key never scans without bound.
RememberedLists remember(const MenuShelf &shelf);

// The list a completer proposes from.
class RememberedModel : public QAbstractListModel
{
    Q_OBJECT
    friend class RememberedCompleter;

public:
    enum Role { FoldedRole = Qt::UserRole + 1, PrecioRole };

    explicit RememberedModel(std::vector<Remembered> entries, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The entry behind `index`, of this model or of a proxy over it; null for none.
    static const Remembered *entryAt(const QModelIndex &index);

private:
    std::vector<Remembered> m_entries;
    // what proposes from it: a proposal's place among those proposed is read there
    QPointer<QCompleter> m_proposer;
};

// Proposes the model's names that hold the typed text anywhere, ignoring case and accents, in the
// model's order; its pop-up list is named `popupName`. A screen reader hears how many are proposed as
// the list appears, each with its place ("Merluza a la plancha, 1 de 2") and what a choice filled in,
// and is on the field again once the list goes.
class RememberedCompleter : public QCompleter
{
    Q_OBJECT
public:
    RememberedCompleter(RememberedModel *model, const QString &popupName, QObject *parent = nullptr);
    QStringList splitPath(const QString &path) const override;
    QString pathFromIndex(const QModelIndex &index) const override;

    // Proposes in `field` too. Qt gives a completer to a field only as the focus comes in, so a field
    // that has it already takes the list now.
    void serve(QLineEdit *field);
    // How a count of proposals is said: "plato anterior", "platos anteriores".
    void countAs(const QString &one, const QString &many);

signals:
    // A row chosen with Return or a click; its roles are the model's.
    void chosen(const QModelIndex &index);

protected:
    // Return on a row only chooses it: QCompleter would also pass the key on to the field, whose
    // Return adds the dish before the owner has seen what was filled in.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QModelIndex &index);
    void sayCount();

    QString m_one = QStringLiteral("propuesta");
    QString m_many = QStringLiteral("propuestas");
    // the reader follows the highlighted row into the list; Qt's focus stays in the field
    bool m_readerInList = false;
    // each key filters the list again: the count is said once the typing pauses
    QTimer m_countPause;
    int m_countSaid = -1;
};

} // namespace menus
