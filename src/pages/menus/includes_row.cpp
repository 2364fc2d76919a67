#include "pages/menus/includes_row.h"

#include "menu_model/includes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>

namespace menus {

IncludesRow::IncludesRow(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto *label = new QLabel(QStringLiteral("El precio incluye:"));
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    row->addWidget(label);
    for (const QString &item : includes::all()) {
        auto *box = new QCheckBox(item);
        box->setFont(f);
        // heard apart from the row's label: "Incluye pan, casilla de verificación, no marcada"
        box->setAccessibleName(QStringLiteral("Incluye ") + item);
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_showing)
                emit tickedChanged(ticked());
        });
        row->addWidget(box);
        m_boxes.push_back(box);
    }
    row->addStretch(1);
}

void IncludesRow::showTicked(const QStringList &items)
{
    const QScopedValueRollback showing(m_showing, true);
    for (QCheckBox *box : m_boxes)
        if (const bool on = items.contains(box->text()); box->isChecked() != on)
            box->setChecked(on);
}

QStringList IncludesRow::ticked() const
{
    QStringList out;
    for (const QCheckBox *box : m_boxes)
        if (box->isChecked())
            out << box->text();
    return out;
}

} // namespace menus
