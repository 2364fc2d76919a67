#pragma once

#include "providers/menu_library.h"
#include "utils/widgets.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;

namespace menus {

class LanguageList;

// The language the bar's province suggests for its customers (Catalonia, the Balearic Islands and the
// Valencian Community: "ca"; Galicia: "gl"; the Basque Country and Navarre: "eu"); empty elsewhere.
// `provincia` is a province's name as the province table spells it.
QString suggestedLanguageFor(const QString &provincia);

// The languages a bar's printed menu adds to Spanish: one button that says those chosen and opens a
// list of check boxes, one for each of the six, two at most; and, above it, the language the bar's
// province suggests, which the owner may add or turn down once. Turning off the suggested language
// turns it down too.
class LanguageChoice : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageChoice(QWidget *parent = nullptr);

    // The bar's choice as kept, and the language its province suggests (empty for none). Once the owner
    // has changed the choice, theirs stands: only a language turned down that it leaves room for is
    // taken from `languages`, and the choice so completed is kept again (`changed`).
    void showChoice(const PageLanguages &languages, const QString &suggested);
    const PageLanguages &languages() const { return m_languages; }

    QCheckBox *box(const QString &code) const;
    // Says the languages chosen; opens the list of boxes.
    PieceButton *listButton() const { return m_listButton; }
    // The list of boxes; shown while open.
    QWidget *list() const;
    // Shown while the suggestion stands: not chosen, not turned down, and room for one more.
    QWidget *suggestionLine() const { return m_suggestionLine; }
    PieceButton *acceptButton() const { return m_accept; }
    PieceButton *declineButton() const { return m_decline; }

signals:
    // A change by the owner, by key, pointer, an assistive technology's action or code; to be kept
    // with the bar's menus.
    void changed(const PageLanguages &languages);

private:
    void toggled(const QString &code, bool on);
    void answerSuggestion(bool accepted);
    void showState();
    bool refuses(const QString &code) const;
    void refuse(const QString &code);

    // the boxes are being set to the choice shown: not a change by the owner
    bool m_showing = false;
    // the owner has changed the choice since the screen opened
    bool m_ownerChose = false;
    PageLanguages m_languages;
    QString m_suggested;
    QWidget *m_suggestionLine;
    QLabel *m_suggestionLabel;
    PieceButton *m_accept;
    PieceButton *m_decline;
    PieceButton *m_listButton;
    LanguageList *m_list;
    std::vector<std::pair<QString, QCheckBox *>> m_boxes;
};

} // namespace menus
