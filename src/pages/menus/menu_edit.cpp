#include "pages/menus/menu_edit.h"

#include "pages/menus/menu_pieces.h"
#include "utils/a11y.h"
#include "utils/colors.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace menus {

MenuEdit::MenuEdit(const QString &hint, int hintPx, QWidget *parent)
    : QLineEdit(parent), m_hint(hint), m_hintPx(hintPx)
{
    a11y::ownTextField(this);
    setFont(pixelFont(kTextPx));
    setMinimumHeight(32);
    // the toolkit would draw the hint at the text's size: it is drawn here instead
    setPlaceholderText(hint);
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, Qt::transparent);
    setPalette(pal);
    if (!hint.isEmpty())
        setAccessibleName(hint);
    setStyleSheet(QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid #79747E; "
                                 "background: transparent; padding: 4px 2px; } "
                                 "QLineEdit:focus { border-bottom: 2px solid %1; }")
                      .arg(kPrimaryColor.name()));
}

void MenuEdit::showText(const QString &text)
{
    if (this->text() != text)
        setText(text);
}

void MenuEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_hint.isEmpty() || !text().isEmpty())
        return;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    r.adjust(2, 0, -2, 0); // the line edit's own inner margin
    QPainter p(this);
    const QFont font = pixelFont(m_hintPx);
    // cut to the width once per width, not at every paint
    if (r.width() != m_hintWidth) {
        m_hintWidth = r.width();
        m_hintShown = QFontMetrics(font).elidedText(m_hint, Qt::ElideRight, r.width());
    }
    p.setPen(MyColors::grey);
    m_hintShaped.draw(p, r, Qt::AlignLeft | Qt::AlignVCenter, m_hintShown, font);
}

} // namespace menus
