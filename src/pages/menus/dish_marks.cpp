#include "pages/menus/dish_marks.h"

#include "pages/menus/allergen_picker.h"

namespace menus {

DishMarks::DishMarks(QWidget *screen) : QObject(screen), m_screen(screen) {}

void DishMarks::open(int tipo, int plato, QAbstractButton *button, const QStringList &marks)
{
    if (!m_picker) {
        m_picker = new AllergenPicker(m_screen);
        connect(m_picker, &AllergenPicker::marksChanged, this,
                [this](const QStringList &now) { emit marked(m_tipo, m_plato, now); });
    }
    m_tipo = tipo;
    m_plato = plato;
    m_picker->openFor(button, button->accessibleName(), marks);
}

} // namespace menus
