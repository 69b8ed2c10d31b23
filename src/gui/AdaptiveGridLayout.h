#pragma once
// A grid whose column count follows the width: as many equal columns as fit
// with each at least a minimum width; items fill it row by row.
#include <QLayout>
#include <QList>

class AdaptiveGridLayout : public QLayout {
public:
    AdaptiveGridLayout(int minColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    // Columns that fit in a width (margins excluded).
    static int columnCount(int width, int minColumnWidth, int columnSpacing);
    // Columns at the layout's current geometry.
    int columns() const;
    // The grid is never narrower than this many columns, and no taller than
    // they make it: its minimum size.
    void setMinimumColumns(int columns);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (margins excluded) and returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_minColumnWidth = 0;
    int m_columnSpacing = 0;
    int m_rowSpacing = 0;
    int m_minimumColumns = 1;
};
