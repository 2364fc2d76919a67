#pragma once

#include "providers/menu_library.h"
#include "utils/json.h"

#include <QWidget>

#include <vector>

class DropDown;
class PieceButton;
class QLabel;

namespace menus {

// The row above the composer's fields that offers what this computer keeps of the bar's menus: the
// draft ("RECUPERAR BORRADOR") and the sent menus ("USAR MENÚ"). Hidden while it has nothing to offer.
class KeptMenusRow : public QWidget
{
    Q_OBJECT
public:
    explicit KeptMenusRow(QWidget *parent = nullptr);

    void showShelf(const MenuShelf &shelf);

    QLabel *draftLabel() const { return m_draftLabel; }
    PieceButton *recuperarButton() const { return m_recuperar; }
    DropDown *sentMenus() const { return m_sentMenus; }
    PieceButton *usarButton() const { return m_usar; }

signals:
    // The kept menu the owner asked to use again.
    void chosen(const model::Menu &menu);

private:
    model::Menu m_draft;
    std::vector<model::Menu> m_sent;
    QWidget *m_draftLine = nullptr;
    QLabel *m_draftLabel = nullptr;
    PieceButton *m_recuperar = nullptr;
    QWidget *m_sentLine = nullptr;
    DropDown *m_sentMenus = nullptr;
    PieceButton *m_usar = nullptr;
};

} // namespace menus
