#include "utils/placeholder.h"

#include "utils/icons.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

ScreenState *Placeholder::createState(const QVariantMap &) { return new PlaceholderState(m_title); }

QWidget *standardAppBar(const QString &title)
{
    return Widgets().appbar(makeOptions({
        {QStringLiteral("title"), title},
        {QStringLiteral("leadingWidth"), 80},
        {QStringLiteral("iconAppBar"), Icons::menu},
    }));
}

PlaceholderState::PlaceholderState(const QString &title)
{
    frame()->setAppBar(standardAppBar(title));
    frame()->setBody(new QWidget);
}
