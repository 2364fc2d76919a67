#pragma once

// Typing and clicking as a person does, on a widget of the window under test.
#include <QAbstractButton>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Types `text` key by key; characters beyond ASCII go as text-only key events.
inline void type(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClicks(w, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), {});
    }
}

// Replaces a field's whole text by typing over it.
inline void retype(QWidget *w, const QString &text)
{
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    type(w, text);
}

inline void click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace testsupport
