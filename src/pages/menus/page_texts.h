#pragma once

#include <QString>
#include <QStringList>

// The printed menu's fixed texts ("Precio", "IVA incluido", the allergens' names...) in Spanish and in
// the languages the bar chose for its customers. The translations are Qt Linguist catalogues
// (page_texts/menu_page_<code>.ts, compiled into the client), read through translators of the page's
// own: none is installed on the application, whose screens stay Spanish.
//
// A text to translate is marked where it is written, QT_TRANSLATE_NOOP("MenuPage", "IVA incluido"), so
// that the build can check every catalogue holds a finished translation of it.
namespace menus {

class PageTexts
{
public:
    // `languages`: the bar's chosen codes (languages::chosenOf keeps the known ones).
    explicit PageTexts(const QStringList &languages);

    const QStringList &languages() const { return m_languages; }

    // Loads the catalogues, once, on the UI thread: they are the application's. Called before a page is
    // laid out on another thread (a PDF written off the screen's thread); on the UI thread their first
    // use loads them.
    static void loadCatalogues();

    // `spanish` in the language `code`; Spanish itself for a code without a catalogue.
    static QString in(const QString &code, const char *spanish);
    // Spanish first, then each chosen language: {"IVA incluido", "IVA inclòs", "VAT included"}.
    QStringList all(const char *spanish) const;
    // The same, one after the other: "IVA incluido / IVA inclòs / VAT included".
    QString joined(const char *spanish) const;

    // "Incluye pan, bebida y postre" in the language `code` (empty: Spanish); `items` are
    // the Spanish words of includes::all().
    static QString includes(const QString &code, const QStringList &items);

private:
    QStringList m_languages;
};

} // namespace menus
