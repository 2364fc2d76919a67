#include "pages/menus/kept_menus_row.h"

#include "pages/menus/menu_pieces.h"
#include "utils/drop_down.h"
#include "utils/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace menus {

KeptMenusRow::KeptMenusRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reuseRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);

    m_draftLine = new QWidget;
    auto *draft = bareRow();
    m_draftLine->setLayout(draft);
    m_draftLabel = styledLabel(12, QColor(), false);
    m_recuperar = smallButton(QStringLiteral("RECUPERAR BORRADOR"), [this] { emit chosen(m_draft); });
    draft->addWidget(m_draftLabel, 1);
    draft->addWidget(m_recuperar);
    column->addWidget(m_draftLine);

    m_sentLine = new QWidget;
    auto *sent = bareRow();
    m_sentLine->setLayout(sent);
    auto *label = styledLabel(12, QColor(), false);
    label->setText(QStringLiteral("Menús enviados"));
    // named, pop-up list too, and left alone by the wheel while the composer scrolls past it
    m_sentMenus = new DropDown(label->text(), label->text(), QString());
    label->setBuddy(m_sentMenus);
    m_usar = smallButton(QStringLiteral("USAR MENÚ"), [this] {
        const int i = m_sentMenus->currentIndex();
        if (i >= 0 && size_t(i) < m_sent.size())
            emit chosen(m_sent[size_t(i)]);
    });
    sent->addWidget(label);
    sent->addWidget(m_sentMenus, 1);
    sent->addWidget(m_usar);
    column->addWidget(m_sentLine);

    hide();
}

void KeptMenusRow::showShelf(const MenuShelf &shelf)
{
    const bool draft = shelf.offersDraft();
    if (draft) {
        m_draft = *shelf.draft;
        const QDateTime at = shelf.draftSavedAt.toLocalTime();
        m_draftLabel->setText(
            QStringLiteral("Borrador del %1 a las %2")
                .arg(at.toString(QStringLiteral("dd/MM")), at.toString(QStringLiteral("HH:mm"))));
        m_recuperar->setAccessibleDescription(m_draftLabel->text());
    }
    m_sent.clear();
    m_sentMenus->clear();
    for (const SentMenu &sent : shelf.sent) {
        m_sent.push_back(sent.menu);
        m_sentMenus->addItem(sent.sentAt.toLocalTime().toString(QStringLiteral("dd/MM ")) + sent.menu.nombre);
    }
    m_draftLine->setVisible(draft);
    m_sentLine->setVisible(!shelf.sent.empty());
    setVisible(draft || !shelf.sent.empty());
}

} // namespace menus
