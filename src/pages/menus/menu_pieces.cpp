#include "pages/menus/menu_pieces.h"

#include "utils/a11y.h"
#include "utils/widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace menus {

QFont pixelFont(int px)
{
    QFont f;
    f.setPixelSize(px);
    return f;
}

QLabel *smallLabel(const QString &text)
{
    // a dish is shown as typed, never read as markup; plain text also lays out several times faster
    auto *label = a11y::plainText(new QLabel);
    label->setText(text);
    label->setFont(pixelFont(kTextPx));
    return label;
}

void retire(QWidget *w)
{
    // hidden, it takes no room; its layout forgets it when it is freed
    a11y::retireHeard(w);
}

QLabel *styledLabel(int px, const QColor &color, bool bold, const QString &family)
{
    auto *label = a11y::plainText(new QLabel);
    QFont f = family.isEmpty() ? label->font() : QFont(family);
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    return label;
}

QHBoxLayout *bareRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

PieceButton *smallButton(const QString &text, std::function<void()> press)
{
    return Widgets().buttonMenu(makeOptions(
        {{QStringLiteral("textButton"), text}, {QStringLiteral("onPressed"), callback(std::move(press))}}));
}

} // namespace menus
