#pragma once

#include "menu_model/menu.h"
#include "utils/json.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// A menu that the service answered, as it was sent.
struct SentMenu
{
    model::Menu menu;
    QDateTime sentAt;  // when the reply arrived
    QString fecha;     // the `fecha` it carried: "" for the PDF by mail, the date for a publication
    quint64 orden = 0; // where its write stands among the file's changes (see MenuLibrary)
};

// The languages a bar's printed menu adds to Spanish, as the owner chose them (codes, in the order
// chosen), and the one suggested from the bar's province that the owner turned down.
struct PageLanguages
{
    QStringList chosen;
    QString declined;

    bool operator==(const PageLanguages &) const = default;
};

// What this computer keeps of one bar's menus.
struct MenuShelf
{
    std::optional<model::Menu> draft; // the composer's menu as it last stood
    QDateTime draftSavedAt;
    quint64 draftOrden = 0;
    quint64 orden = 0;          // the file's count of changes
    std::vector<SentMenu> sent; // newest first, at most MenuLibrary::kMaxSent, no two of the same content
    PageLanguages languages;
    QString menuAddress; // where customers find the menu online, for its QR; never sent

    // The draft, when it holds something the last sent menu does not: worth offering back.
    bool offersDraft() const;
};

// The library's one thread and what it keeps between operations; the process's one is AppServices'.
class LibraryWorker
{
public:
    LibraryWorker();
    // finish(), then the thread ends
    ~LibraryWorker();

    // Waits for every operation asked so far. A change waiting to be tried again is tried now, once
    // more, and one still not written is given up with a console line naming its bar; the console
    // lines of the library are all written before it returns.
    void finish();

    class Impl;
    Impl &impl() { return *d; }

private:
    std::unique_ptr<Impl> d;
};

// The menus kept for one bar: a JSON file in the application's data folder, named from the bar's
// `_id` and never from anything else. Files are replaced whole (a crash leaves the old one), and file
// and folder are the owner's only. Every operation runs on one background thread in the order it was
// asked for, so a read sees every write asked before it, and nothing here blocks the screen.
// Another client running at the same time may keep menus of the same bar: each change reads the file
// again and writes it while holding a lock file beside it, so neither loses what the other kept.
// Changes are ordered by a count kept in the file and raised under that lock, never by the clock, which
// may be set back: the times are only what the owner is shown.
class MenuLibrary
{
public:
    static constexpr size_t kMaxSent = 10;

    // `idBar` as the menu record carries it; null (no bar) gives the composer's own file.
    explicit MenuLibrary(const Json &idBar);
    const QString &path() const { return m_path; }

    // Where every library file lives: <AppDataLocation>/menus.
    static QString folder();
    // The file name for `idBar`: only [0-9A-Za-z_-] and %XX escapes, never a path.
    static QString fileName(const Json &idBar);

    // The shelf as stored. A file read whole that is not a library is renamed with ".bad" (one
    // console line) and reads as an empty shelf; one that cannot be opened or read stays as it is and
    // reads as an empty shelf this time.
    QFuture<MenuShelf> read() const;
    // The draft becomes `menu`, shown as saved at `savedAt`, unless the file holds a later one: one
    // written by another client after this save was first tried, or a later save of this client's
    // (one console line when another client's draft is kept). A change whose file cannot be read or
    // written is tried again a few times, seconds apart.
    void saveDraft(model::Menu menu, QDateTime savedAt) const;
    // `menu` goes first in the sent menus; an earlier one of the same content leaves, the 11th drops off.
    void addSent(model::Menu menu, QDateTime sentAt) const;
    // Adds the menu of a service call to the sent menus once a reply arrives (of any status; not when
    // the call fails), whether or not the screen that sent it is still open; passes the result on.
    // A menu with nothing in it is not kept.
    QFuture<Json> keepWhenAnswered(QFuture<Json> pending, model::Menu menu) const;
    // The bar's page languages become `languages`; the menus stay as they are.
    void setLanguages(PageLanguages languages) const;
    // The bar's menu address becomes `address` (empty: none); the rest stays as it is.
    void setMenuAddress(QString address) const;

private:
    QString m_path;
    QString m_bar; // the bar as console lines name it
};

// `sent` first, an earlier copy of its content removed, the list cut to kMaxSent.
void addSentMenu(MenuShelf &shelf, SentMenu sent);
