#include "pages/menus/page_texts.h"

#include "menu_model/languages.h"

#include <QCoreApplication>
#include <QThread>
#include <QTranslator>

#include <atomic>
#include <map>

namespace menus {

namespace {

constexpr const char *kContext = "MenuPage";

// The page's catalogues, one translator per language. Like every translator they are the application's,
// made on its thread: a QObject made on a pool thread belongs to a thread that ends before it does. A
// page laid out on another thread only reads them, once loadCatalogues() has run.
struct Catalogues
{
    std::map<QString, const QTranslator *> byCode;
    std::atomic<bool> loaded{false};
};

Catalogues &catalogues()
{
    static Catalogues c;
    return c;
}

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

const QTranslator *translatorFor(const QString &code)
{
    const Catalogues &c = catalogues();
    if (!c.loaded.load(std::memory_order_acquire)) {
        Q_ASSERT_X(onApplicationThread(), "PageTexts", "loadCatalogues() before a page leaves the UI thread");
        if (!onApplicationThread())
            return nullptr;
        PageTexts::loadCatalogues();
    }
    const auto it = c.byCode.find(code);
    return it == c.byCode.end() ? nullptr : it->second;
}

const char *kAnd = QT_TRANSLATE_NOOP("MenuPage", "%1 y %2");
const char *kIncludes = QT_TRANSLATE_NOOP("MenuPage", "Incluye %1");

} // namespace

PageTexts::PageTexts(const QStringList &languages) : m_languages(languages::chosenOf(languages)) {}

void PageTexts::loadCatalogues()
{
    Catalogues &c = catalogues();
    if (c.loaded.load(std::memory_order_acquire))
        return;
    Q_ASSERT(onApplicationThread());
    for (const languages::Language &l : languages::all()) {
        auto *translator = new QTranslator(qApp);
        translator->setObjectName(QStringLiteral("menu_page_%1").arg(l.code));
        if (translator->load(QStringLiteral(":/menu_page/menu_page_%1.qm").arg(l.code)))
            c.byCode.emplace(l.code, translator);
        else
            delete translator;
    }
    c.loaded.store(true, std::memory_order_release);
}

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
