#include "pages/menus/page_texts.h"

#include "menu_model/languages.h"

#include <QTranslator>

#include <map>
#include <memory>

namespace menus {

namespace {

constexpr const char *kContext = "MenuPage";

// One translator per language, loaded once: the PDF is written on a pool thread, and a loaded
// translator is only read. Never freed: the first may be made on a pool thread gone by exit, and
// a translator destroyed after the application corrupted the heap as the process ended.
const QTranslator *translatorFor(const QString &code)
{
    static const auto &translators = *new std::map<QString, std::unique_ptr<QTranslator>>([] {
        std::map<QString, std::unique_ptr<QTranslator>> loaded;
        for (const languages::Language &l : languages::all()) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(QStringLiteral(":/menu_page/menu_page_%1.qm").arg(l.code)))
                loaded.emplace(l.code, std::move(translator));
        }
        return loaded;
    }());
    const auto it = translators.find(code);
    return it == translators.end() ? nullptr : it->second.get();
}

const char *kAnd = QT_TRANSLATE_NOOP("MenuPage", "%1 y %2");
const char *kIncludes = QT_TRANSLATE_NOOP("MenuPage", "Incluye %1");

} // namespace

PageTexts::PageTexts(const QStringList &languages) : m_languages(languages::chosenOf(languages)) {}

QString PageTexts::in(const QString &code, const char *spanish)
{
    if (const QTranslator *translator = translatorFor(code)) {
        const QString text = translator->translate(kContext, spanish);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(spanish);
}

QStringList PageTexts::all(const char *spanish) const
{
    QStringList texts{QString::fromUtf8(spanish)};
    for (const QString &code : m_languages)
        texts << in(code, spanish);
    return texts;
}

QString PageTexts::joined(const char *spanish) const
{
    return all(spanish).join(QStringLiteral(" / "));
}

QString PageTexts::includes(const QString &code, const QStringList &items)
{
    QStringList words;
    for (const QString &item : items)
        words << in(code, item.toUtf8().constData());
    if (words.isEmpty())
        return {};
    QString list = words.takeLast();
    if (!words.isEmpty())
        list = in(code, kAnd).arg(words.join(QStringLiteral(", ")), list);
    // a language that puts the list first ("Ogia eta edaria barne") starts it with a capital
    QString sentence = in(code, kIncludes).arg(list);
    sentence.replace(0, 1, sentence.left(1).toUpper());
    return sentence;
}

} // namespace menus
