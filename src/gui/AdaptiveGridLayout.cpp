/*
 * Places items row by row in equal columns, as many as the width allows. Measuring and placing
 * share arrange(): heightForWidth() runs it dry for the height, and setGeometry() runs it to move
 * the items. Both size hints go through heightForWidth() too, so the sizes reported follow the
 * same rules as the placement.
 */
#include "AdaptiveGridLayout.h"

#include <QWidget>
#include <algorithm>

AdaptiveGridLayout::AdaptiveGridLayout(int minColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent)
    : QLayout(parent), m_minColumnWidth(minColumnWidth), m_columnSpacing(columnSpacing), m_rowSpacing(rowSpacing) {}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

int AdaptiveGridLayout::columnCount(int width, int minColumnWidth, int columnSpacing) {
    // One spacing is added to the width because n columns have only n - 1 gaps. With a minimum of
    // 200 and a spacing of 10, a width of 620 gives 630 / 210 = 3 columns, and 619 gives 2.
    return std::max(1, (width + columnSpacing) / (minColumnWidth + columnSpacing));
}

int AdaptiveGridLayout::columns() const {
    return columnCount(contentsRect().width(), m_minColumnWidth, m_columnSpacing);
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int AdaptiveGridLayout::count() const { return static_cast<int>(m_items.size()); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    // Null past the end is what stops the destructor's loop.
    return (index >= 0 && index < m_items.size()) ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const { return Qt::Horizontal; }

int AdaptiveGridLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize AdaptiveGridLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    // The preferred width is that of three columns at their minimum.
    const int width = 3 * m_minColumnWidth + 2 * m_columnSpacing;
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

QSize AdaptiveGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    const int width = m_minimumColumns * m_minColumnWidth + (m_minimumColumns - 1) * m_columnSpacing;
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

void AdaptiveGridLayout::setMinimumColumns(int columns) {
    m_minimumColumns = std::max(1, columns);
    invalidate();
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
    const int columns = columnCount(rect.width(), m_minColumnWidth, m_columnSpacing);
    const double columnWidth = static_cast<double>(rect.width() - (columns - 1) * m_columnSpacing) / columns;
    int y = rect.y();
    for (int first = 0; first < count(); first += columns) {
        const int last = std::min(count(), first + columns);
        int rowHeight = 0;
        for (int i = first; i < last; ++i) rowHeight = std::max(rowHeight, m_items[i]->sizeHint().height());
        if (apply) {
            for (int i = first; i < last; ++i) {
                const int column = i - first;
                // Edges are cut to whole pixels from the exact position, so rounding does not add
                // up across a row. At width 640 with three columns and a spacing of 10, the first
                // spans 0 to 206 and the second 216 to 423.
                const int left = rect.x() + static_cast<int>(column * (columnWidth + m_columnSpacing));
                const int right = rect.x() + static_cast<int>(column * (columnWidth + m_columnSpacing) + columnWidth);
                m_items[i]->setGeometry(QRect(left, y, right - left, rowHeight));
            }
        }
        // The spacing goes between rows only, not after the last.
        y += rowHeight + (last < count() ? m_rowSpacing : 0);
    }
    return y - rect.y();
}
