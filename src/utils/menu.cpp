#include "utils/menu.h"

#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
QString entryName(const QString &route)
{
    return QStringLiteral("drawer_") + route;
}
} // namespace

QWidget *Menu::getDrawer(QWidget *context)
{
    static const std::pair<const char *, const char *> entries[] = {
        {"INICIO", "inicio"},   {"LOGIN", "login"},      {"REGISTRO", "registro"},
        {"USUARIO", "usuario"}, {"AÑADIR BAR", "bares"}, {"MIS BARES", "misbares"},
    };

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("drawer"));
    // heard as the focus enters it, in place of the screen under it
    a11y::titled(panel, QStringLiteral("Menú de navegación"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, MyColors::black);
    panel->setPalette(pal);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<QWidget> from(context);
    for (const auto &[label, route] : entries) {
        const QString routeName = QString::fromLatin1(route);
        column->addStretch(1);
        // the drawer stays open underneath: the new screen simply covers it
        auto *button = Widgets().buttonMenu(makeOptions({
            {QStringLiteral("textButton"), QString::fromUtf8(label)},
            {QStringLiteral("onPressed"), callback([from, routeName] {
                 if (Navigator *nav = from ? Navigator::of(from) : nullptr)
                     nav->pushNamed(routeName);
             })},
        }));
        button->setObjectName(entryName(routeName));
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return panel;
}

PieceButton *Menu::entry(const QWidget *drawer, const QString &route)
{
    return drawer->findChild<PieceButton *>(entryName(route));
}
