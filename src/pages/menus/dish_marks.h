#pragma once

#include <QObject>
#include <QStringList>

class QAbstractButton;
class QWidget;

namespace menus {

class AllergenPicker;

// The allergen list of the composer: one checkable list, opened for one dish at a time beside its
// button, that reports each change for that dish.
class DishMarks : public QObject
{
    Q_OBJECT
public:
    explicit DishMarks(QWidget *screen);

    // Opens the list for dish `plato` of dish type `tipo`, with `marks` checked.
    void open(int tipo, int plato, QAbstractButton *button, const QStringList &marks);
    // Null until the list is first opened.
    AllergenPicker *picker() const { return m_picker; }

signals:
    // Every check or uncheck, with all the marks the dish now has.
    void marked(int tipo, int plato, const QStringList &marks);

private:
    QWidget *m_screen;
    AllergenPicker *m_picker = nullptr;
    int m_tipo = -1;
    int m_plato = -1;
};

} // namespace menus
