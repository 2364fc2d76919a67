#pragma once

#include "menu_model/menu.h"

#include <QSet>
#include <QWidget>

#include <functional>

class PieceButton;
class QLabel;
class QVBoxLayout;

namespace menus {
class MenuEdit;
}

namespace share {

// Where the menu goes beyond the printed page: the address where customers find it online (kept on
// this computer with the bar's page languages), the picture for phones, the door poster with its
// table cards, and the law's notices, which the composer asks for before the menu leaves. The field
// and the two buttons are placed by the screen; the row itself shows the notices and the address's
// refusal.
class ShareRow : public QWidget
{
    Q_OBJECT
public:
    struct Sources
    {
        std::function<const model::Menu &()> menu;
        std::function<QString()> bar;
        std::function<QStringList()> languages;
        QString provincia;
        // adds a language to the page; false when there is no room for it
        std::function<bool(const QString &code)> addLanguage;
    };
    ShareRow(QWidget *screen, Sources sources);

    // The address as kept for the bar; shown in its field.
    void showAddress(const QString &address);
    const QString &address() const { return m_address; }

    // The law's notices the menu now calls for, those dismissed for it aside: shown and spoken. Never
    // in the owner's way: what asked for them goes on.
    void review();
    // Another menu is in the composer: notices dismissed for the one before are due again.
    void forgetDismissed() { m_dismissed.clear(); }

    // "IMAGEN MÓVIL": the pictures written in the Pictures folder, the first on the clipboard.
    void makeImage();
    // "CARTEL Y TARJETAS": the poster and the cards in the print preview, whose print dialog prints
    // them or saves them as a PDF.
    void printPoster();

    menus::MenuEdit *addressField() const { return m_addressField; }
    QLabel *addressError() const { return m_addressError; }
    PieceButton *imageButton() const { return m_image; }
    PieceButton *posterButton() const { return m_poster; }
    QWidget *noticesPanel() const { return m_notices; }

signals:
    // A sentence for the screen's transient message.
    void told(const QString &message);
    // An address accepted from its field (empty: none), to keep with the bar.
    void addressChosen(const QString &address);

private:
    void leaveAddress();
    // shown while it has a notice or the address's refusal to show
    void showOwnLines();
    // the notices the menu calls for, said when `speak`
    void showNotices(bool speak);
    // after a notice's own button: the notices again, the focus on what follows
    void reviewKeepingFocus();
    // the poster needs an address: without one the owner is sent to its field
    bool hasAddress();

    QWidget *m_screen;
    Sources m_sources;
    QString m_address;
    QSet<int> m_dismissed;
    menus::MenuEdit *m_addressField = nullptr;
    QLabel *m_addressError = nullptr;
    PieceButton *m_image = nullptr;
    PieceButton *m_poster = nullptr;
    QWidget *m_notices = nullptr;
    QVBoxLayout *m_noticeList = nullptr;
};

} // namespace share
