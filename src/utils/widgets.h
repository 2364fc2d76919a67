#pragma once

#include "utils/shaped_text.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantMap>

#include <functional>
#include <memory>

class QLabel;

// A button's press reaches its screen through the `onPressed` entry of its options map.
using Callback = std::function<void()>;
Q_DECLARE_METATYPE(Callback)

// The options map a shared piece is built from. Pieces keep the shared map, so a caller that
// changes `onPressed` after building changes what the next press does.
using Options = std::shared_ptr<QVariantMap>;
Options makeOptions(std::initializer_list<std::pair<QString, QVariant>> entries);
QVariant callback(Callback fn);

// A rounded, filled push button painted the same on every platform style.
class PieceButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QColor background;
        QColor overlay; // press and hover highlight
        QColor border;  // invalid: no border
        int radius = 0;
        QSize minimum;
        QMargins padding;
    };
    PieceButton(Options options, Look look, QWidget *parent = nullptr);

    // Runs the `onPressed` found in the options map at this moment; nothing when there is none.
    void press();
    const Options &options() const { return m_options; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPixmap shape() const;

    Options m_options;
    Look m_look;
    ShapedText m_shaped;
};

// Builds the app bar and the three kinds of button from options maps.
class Widgets
{
public:
    // keys: title (text), leadingWidth (number, optional), iconAppBar (icon glyph)
    QWidget *appbar(const Options &options) const;
    // keys: textButton, onPressed
    PieceButton *buttonPage(const Options &options) const;
    PieceButton *buttonMenu(const Options &options) const;
    PieceButton *btnRaya(const Options &options) const;
};

// Default width of an app bar's leading slot when the caller gives none.
inline constexpr int kDefaultLeadingWidth = 56;

// The app bar every screen but the home screen carries: its title, an 80-wide leading slot and the
// menu icon that opens the drawer.
QWidget *standardAppBar(const QString &title);
