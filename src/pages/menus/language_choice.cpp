#include "pages/menus/language_choice.h"

#include "menu_model/languages.h"
#include "pages/menus/anchored_popup.h"
#include "pages/menus/menu_pieces.h"
#include "providers/getstates_provider.h"
#include "utils/a11y.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace menus {

QString suggestedLanguageFor(const QString &provincia)
{
    // by the INE code, which does not change with how a name is spelt
    const std::string_view code = provinciaPorNombre(toStd(provincia)).co_provincia();
    static const struct
    {
        std::string_view provinces[4];
        const char *language;
    } regions[] = {
        {{"08", "17", "25", "43"}, "ca"}, // Catalonia
        {{"07"}, "ca"},                   // the Balearic Islands
        {{"03", "12", "46"}, "ca"},       // the Valencian Community
        {{"15", "27", "32", "36"}, "gl"}, // Galicia
        {{"01", "20", "48"}, "eu"},       // the Basque Country
        {{"31"}, "eu"},                   // Navarre
    };
    if (code.empty())
        return {};
    for (const auto &region : regions)
        for (std::string_view p : region.provinces)
            if (p == code)
                return QString::fromLatin1(region.language);
    return {};
}

namespace {

QFont smallFont(const QWidget *w)
{
    QFont f = w->font();
    f.setPixelSize(12);
    return f;
}

const QString kListName = QStringLiteral("Carta también en (dos como máximo):");

// A language's box that refuses to be ticked past the limit, so that it never flickers on and off
// (a screen reader said both). A screen reader's Toggle action, which bypasses this, is undone by
// the choice.
class LanguageBox : public QCheckBox
{
public:
    LanguageBox(const QString &text, std::function<bool()> refused, std::function<void()> refuse)
        : QCheckBox(text), m_refused(std::move(refused)), m_refuse(std::move(refuse))
    {}

protected:
    void nextCheckState() override
    {
        if (!isChecked() && m_refused()) {
            m_refuse();
            return;
        }
        QCheckBox::nextCheckState();
    }

private:
    std::function<bool()> m_refused;
    std::function<void()> m_refuse;
};

} // namespace

// The pop-up list of the six languages, below the button; arrows move between the boxes.
class LanguageList : public AnchoredPopup
{
public:
    explicit LanguageList(QWidget *parent) : AnchoredPopup(parent), m_panel(new QWidget(this))
    {
        setAutoFillBackground(true);
        // a reader says the named panel the focus enters, not the pop-up window itself
        a11y::titled(m_panel, kListName);
        auto *frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(m_panel);
        m_column = new QVBoxLayout(m_panel);
        m_column->setContentsMargins(6, 4, 6, 4);
        m_column->setSpacing(2);
    }
    void add(QCheckBox *box)
    {
        box->setParent(m_panel);
        m_column->addWidget(box);
        m_boxes << box;
    }
    void openBelow(QAbstractButton *button)
    {
        showBelow(button, kListName, {});
        m_boxes.first()->setFocus(Qt::PopupFocusReason);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const auto at = m_boxes.indexOf(qobject_cast<QCheckBox *>(focusWidget()));
        if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && at >= 0) {
            const auto next = at + (e->key() == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < m_boxes.size())
                m_boxes[next]->setFocus(Qt::OtherFocusReason);
            return;
        }
        AnchoredPopup::keyPressEvent(e);
    }

private:
    QWidget *m_panel;
    QVBoxLayout *m_column;
    QList<QCheckBox *> m_boxes;
};

LanguageChoice::LanguageChoice(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(2);

    m_suggestionLine = new QWidget;
    auto *suggestion = new QHBoxLayout(m_suggestionLine);
    suggestion->setContentsMargins(0, 0, 0, 0);
    m_suggestionLabel = a11y::plainText(new QLabel);
    m_suggestionLabel->setFont(smallFont(m_suggestionLabel));
    m_suggestionLabel->setWordWrap(true);
    m_accept = smallButton(QStringLiteral("AÑADIR"), [this] { answerSuggestion(true); });
    m_decline = smallButton(QStringLiteral("NO, GRACIAS"), [this] { answerSuggestion(false); });
    suggestion->addWidget(m_suggestionLabel, 1);
    suggestion->addWidget(m_accept);
    suggestion->addWidget(m_decline);
    m_suggestionLine->hide();
    column->addWidget(m_suggestionLine);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(kListName);
    label->setFont(smallFont(label));
    row->addWidget(label);
    m_list = new LanguageList(this);
    m_listButton = smallButton(QStringLiteral("Solo español"), [this] { m_list->openBelow(m_listButton); });
    row->addWidget(m_listButton);
    for (const languages::Language &l : languages::all()) {
        auto *box = new LanguageBox(
            l.name, [this, code = l.code] { return refuses(code); }, [this, code = l.code] { refuse(code); });
        box->setFont(smallFont(box));
        box->setAccessibleName(QStringLiteral("Carta también en ") + l.name);
        // every way of changing a box comes here: a key, the pointer, a screen reader's Toggle action
        connect(box, &QCheckBox::toggled, this, [this, code = l.code](bool on) {
            if (!m_showing)
                toggled(code, on);
        });
        m_list->add(box);
        m_boxes.emplace_back(l.code, box);
    }
    row->addStretch(1);
    column->addLayout(row);
}

QCheckBox *LanguageChoice::box(const QString &code) const
{
    for (const auto &[c, box] : m_boxes)
        if (c == code)
            return box;
    return nullptr;
}

void LanguageChoice::showChoice(const PageLanguages &languages, const QString &suggested)
{
    m_suggested = suggested;
    if (!m_ownerChose) {
        m_languages = {languages::chosenOf(languages.chosen), languages.declined};
        showState();
        return;
    }
    // the owner ticked before the kept choice arrived, which was read before the tick: the screen
    // keeps what the owner sees and did, and the file gets it back with the kept decline
    const bool takeDecline = m_languages.declined.isEmpty() && !languages.declined.isEmpty() &&
                             !m_languages.chosen.contains(languages.declined);
    if (takeDecline)
        m_languages.declined = languages.declined;
    showState();
    if (takeDecline)
        emit changed(m_languages);
}

QWidget *LanguageChoice::list() const
{
    return m_list;
}

bool LanguageChoice::refuses(const QString &code) const
{
    return !m_languages.chosen.contains(code) && m_languages.chosen.size() >= languages::kMaxChosen;
}

void LanguageChoice::refuse(const QString &code)
{
    a11y::say(this, QStringLiteral("Dos idiomas como máximo: quita uno antes de añadir ") +
                        languages::nameOf(code));
}

void LanguageChoice::toggled(const QString &code, bool on)
{
    QStringList chosen = m_languages.chosen;
    if (on && chosen.size() >= languages::kMaxChosen) {
        // the box goes back as it was, and the owner hears why, once
        const QScopedValueRollback showing(m_showing, true);
        box(code)->setChecked(false);
        refuse(code);
        return;
    }
    if (on)
        chosen << code;
    else
        chosen.removeAll(code);
    m_languages.chosen = chosen;
    m_ownerChose = true;
    // the suggested language turned off is turned down: it is not offered again
    if (!on && code == m_suggested)
        m_languages.declined = code;
    const bool hadFocus = m_suggestionLine->isAncestorOf(focusWidget());
    showState();
    if (hadFocus && m_suggestionLine->isHidden())
        m_listButton->setFocus(Qt::OtherFocusReason);
    emit changed(m_languages);
}

void LanguageChoice::answerSuggestion(bool accepted)
{
    const QString code = m_suggested;
    if (code.isEmpty())
        return;
    if (accepted && !m_languages.chosen.contains(code) && m_languages.chosen.size() < languages::kMaxChosen)
        m_languages.chosen << code;
    else if (!accepted)
        m_languages.declined = code;
    m_ownerChose = true;
    showState();
    // the line goes: the focus goes to the languages' button, which says those now chosen
    m_listButton->setFocus(Qt::OtherFocusReason);
    emit changed(m_languages);
}

void LanguageChoice::showState()
{
    const QScopedValueRollback showing(m_showing, true);
    for (const auto &[code, box] : m_boxes)
        if (const bool on = m_languages.chosen.contains(code); box->isChecked() != on)
            box->setChecked(on);
    const bool offer = !m_suggested.isEmpty() && !m_languages.chosen.contains(m_suggested) &&
                       m_languages.declined != m_suggested &&
                       m_languages.chosen.size() < languages::kMaxChosen;
    if (offer) {
        const QString name = languages::nameOf(m_suggested);
        m_suggestionLabel->setText(
            QStringLiteral("En la provincia del bar, la carta suele estar también en ") + name +
            QLatin1Char('.'));
        a11y::setName(m_accept, QStringLiteral("Añadir ") + name + QStringLiteral(" a la carta"));
        a11y::setName(m_decline, QStringLiteral("No añadir ") + name);
        m_accept->setAccessibleDescription(m_suggestionLabel->text());
        m_decline->setAccessibleDescription(m_suggestionLabel->text());
    }
    if (m_suggestionLine->isHidden() == offer)
        m_suggestionLine->setVisible(offer);
    QStringList names;
    for (const QString &code : m_languages.chosen)
        names << languages::nameOf(code);
    const QString shown = names.isEmpty() ? QStringLiteral("Solo español") : names.join(QStringLiteral(", "));
    if (m_listButton->text() != shown)
        m_listButton->setText(shown);
    a11y::setName(m_listButton, kListName + u' ' + shown);
}

} // namespace menus
