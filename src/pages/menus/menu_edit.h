#pragma once

#include "utils/shaped_text.h"

#include <QLineEdit>

namespace menus {

// A one-line field whose hint is drawn grey at its own size (14 unless given), the typed text at 12
// (pixels).
class MenuEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MenuEdit(const QString &hint = {}, int hintPx = 14, QWidget *parent = nullptr);
    const QString &hint() const { return m_hint; }

    // Shows `text` unless it already does: a field never loses its cursor to an unchanged text.
    void showText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
    int m_hintPx;
    int m_hintWidth = -1;
    QString m_hintShown;
    ShapedText m_hintShaped;
};

} // namespace menus
