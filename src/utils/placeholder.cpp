#include "utils/placeholder.h"

#include "utils/screen_frame.h"
#include "utils/widgets.h"

ScreenState *Placeholder::createState(const QVariantMap &) { return new PlaceholderState(m_title); }

PlaceholderState::PlaceholderState(const QString &title)
{
    frame()->setAppBar(standardAppBar(title));
    frame()->setBody(new QWidget);
}
