#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractScrollArea;

// A column of many rows inside a scrolling body that builds a row's widgets only once the row comes
// near the part in view, or the keyboard reaches the row beside it. It keeps the full height of all
// its rows, so the body scrolls over the whole list; a row not built yet counts as high as the rows
// built so far. Built rows stay, in reading order for the keyboard.
class LazyColumn : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(int row)>;

    LazyColumn(int spacing, Builder build, QWidget *parent = nullptr);

    // Drops every built row and starts over with `count` rows; those in view are built at once.
    void reset(int count);
    int count() const { return int(m_rows.size()); }
    // The widget of `row`, or nullptr while it is not built.
    QWidget *row(int row) const { return m_rows.at(size_t(row)); }
    // After a row's content changed: takes its new height.
    void rowChanged(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildInView();
    void build(int row);
    void chainFocus(int row);
    void place(int from);
    int heightOf(QWidget *row) const;
    int rowAt(int y) const;
    void onFocus(QWidget *now);
    QAbstractScrollArea *scrollArea();

    int m_spacing;
    Builder m_build;
    std::vector<QWidget *> m_rows;
    std::vector<int> m_heights;
    std::vector<int> m_tops; // m_tops[i]: where row i starts; one more for the end
    int m_estimate = 0;      // height of a row not built yet
    int m_minWidth = 0;
    QSize m_lastHint;
    bool m_building = false;
    QHash<QWidget *, int> m_rowOf;
    QPointer<QAbstractScrollArea> m_area;
};
