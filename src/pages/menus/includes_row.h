#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QCheckBox;

namespace menus {

// "Incluye:" and a check box for each thing a menu's price may include (pan, bebida, postre, café).
class IncludesRow : public QWidget
{
    Q_OBJECT
public:
    explicit IncludesRow(QWidget *parent = nullptr);

    // Checks the boxes of `items`, unchecks the others; says nothing to the owner.
    void showTicked(const QStringList &items);
    QStringList ticked() const;
    QCheckBox *box(int k) const { return m_boxes.at(size_t(k)); }
    int boxCount() const { return int(m_boxes.size()); }

signals:
    // A box checked or unchecked by the owner (a key, the pointer, a screen reader's Toggle action or
    // code), with every item now ticked.
    void tickedChanged(const QStringList &items);

private:
    std::vector<QCheckBox *> m_boxes;
    // the boxes are being set to a menu's ticks: not a change by the owner
    bool m_showing = false;
};

} // namespace menus
