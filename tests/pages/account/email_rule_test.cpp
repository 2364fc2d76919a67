#include "pages/login/validate_email.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

const QRegularExpression &pcre()
{
    static const QRegularExpression re(QString::fromLatin1(kEmailPattern));
    return re;
}

TEST(EmailRule, Cases)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"ana@bar.es", true},
        {"Escríbeme a ana@bar.es, gracias", true},
        {"ana@bar.es.", true},
        {"ANA.ab@bar.es", true},     // capitals before the last local character
        {"anA@bar.es", false},       // a capital just before "@"
        {"ana@Bar.es", false},       // domain starting with a capital
        {"ana@bAr.es", false},
        {"ana@bar", false},          // one label only
        {"ana@-bar.es", false},
        {"ana.@bar.es", false},
        {"a..b@bar.es", true},       // "b@bar.es" matches
        {"año@bar.es", true},        // "o@bar.es" matches
        {"\"ana.b\"@bar.es", true},  // quoted local part
        {"\"a\\\"b\"@bar.es", true}, // escaped quote inside
        {"\"ana b\"@bar.es", false}, // a blank is not allowed in quotes
        {"ana@[192.168.0.1]", true}, // IPv4 literal
        {"ana@[192.168.0.256]", false},
        {"ana@[1.2.3]", false},
        {"ana@[1.2.3.tag:x\\]y]", true},
        {"ana@[1.2.3.tag:]", false},
        {"", false},
        {"   ", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(validateEmail(text), c.valid ? QString() : QStringLiteral("Escribe un email válido"));
        const QRegularExpressionMatch m = pcre().match(text);
        ASSERT_TRUE(m.isValid());
        EXPECT_EQ(m.hasMatch(), c.valid) << "the table disagrees with PCRE2";
    }
}

// Random texts built from the pieces the expression cares about, compared with PCRE2 wherever
// PCRE2 gives a sound answer.
TEST(EmailRule, AgreesWithPcre2)
{
    const QStringList pieces = {
        "a", "z", "0", "9", "1", "2", "5", "25", "255", "199", "-", ".", "@", "@", "[", "]", "\"", "\\", ":",
        "A", "Z", " ", "!", "~", "{", "ñ", "\x01", "\x7f", "\n", "\t", "b.c", "x@y.z", "[1.2.3.", "ab-c", "#%",
    };
    std::mt19937 rng(20240611);
    int matches = 0, compared = 0;
    for (int i = 0; i < 40000; ++i) {
        QString text;
        const int n = int(rng() % 14) + 1;
        for (int k = 0; k < n; ++k)
            text += pieces[int(rng() % pieces.size())];
        const QRegularExpressionMatch m = pcre().match(text);
        if (!m.isValid())
            continue;
        ++compared;
        matches += m.hasMatch();
        ASSERT_EQ(containsEmail(text), m.hasMatch()) << text.toStdString();
    }
    // both answers must be well represented for the comparison to mean anything
    EXPECT_GT(compared, 39000);
    EXPECT_GT(matches, 4000);
    EXPECT_LT(matches, compared - 4000);

    // long texts, still short enough for PCRE2
    for (const QString &unit : {QStringLiteral("a."), QStringLiteral("a.@"), QStringLiteral("\\"), QStringLiteral("1.")}) {
        for (const QString &tail : {QStringLiteral("@b.c"), QStringLiteral("@b"), QStringLiteral("]"),
                                    QStringLiteral("a@[1.1.1.1x:\\]")}) {
            const QString text = QStringLiteral("a@[1.2.3.t:") + unit.repeated(1500) + tail;
            const QRegularExpressionMatch m = pcre().match(text);
            if (m.isValid()) {
                EXPECT_EQ(containsEmail(text), m.hasMatch()) << (unit + tail).toStdString();
            }
        }
    }
}

// Where PCRE2 gives up (exponential backslash runs in a tag, quadratic dot-atom runs) its error
// reads as "no match"; the rule still finds the address after them, at the field's full length.
TEST(EmailRule, LongTextsAtTheFieldLimit)
{
    constexpr int kLimit = 32767; // a line edit's maximum length
    const QString address = QStringLiteral(" ana@bar.es");
    const QString tag = QStringLiteral("a@[1.1.1.1a:") + QString(60, u'\\');
    QString backslashes = tag + address;
    while (backslashes.size() < kLimit)
        backslashes.prepend(tag);
    backslashes = backslashes.right(kLimit);
    EXPECT_FALSE(pcre().match(backslashes).isValid()) << "PCRE2 got sound: the fixture no longer shows the fault";
    EXPECT_EQ(validateEmail(backslashes), QString());

    QString chain;
    while (chain.size() < kLimit - 1)
        chain += QStringLiteral("a.");
    chain.truncate(kLimit - 1);
    EXPECT_EQ(validateEmail(chain + u'@'), QStringLiteral("Escribe un email válido"));
    chain.truncate(kLimit - 6);
    EXPECT_EQ(validateEmail(chain + QStringLiteral("a@b.c")), QString());
}

} // namespace
