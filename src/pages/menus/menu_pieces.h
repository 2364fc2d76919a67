#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QColor;
class QHBoxLayout;
class QLabel;
class QWidget;
class PieceButton;

// Small pieces the composer's rows and pop-ups are made of.
namespace menus {

// What the owner types is shown at this size (pixels).
inline constexpr int kTextPx = 12;

QFont pixelFont(int px);
// A label of kTextPx pixels for a dish's name or price: plain text, never markup.
QLabel *smallLabel(const QString &text);
// A label of `px` pixels for what the owner or the service wrote: never read as markup.
QLabel *styledLabel(int px, const QColor &color, bool bold, const QString &family = {});
// A row without margins.
QHBoxLayout *bareRow();
// The composer's small yellow button, `press` run when it is pressed.
PieceButton *smallButton(const QString &text, std::function<void()> press);

// Takes `w` off the screen at once and frees it once the press that may be running inside it is over.
void retire(QWidget *w);

} // namespace menus
