#pragma once
// A row of two halves, each a layout: side by side where the width holds
// both at their smallest, else the second below the first, so a narrow
// window keeps every control at its full size. Side by side it lays out as
// a horizontal box does.
#include <QBoxLayout>

class SplitRow : public QBoxLayout {
public:
    // Add the halves with addLayout; spacing lies between them either way.
    explicit SplitRow(int spacing);

    // Whether the halves lie side by side in a width.
    bool fitsSideBySide(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // As narrow as the wider half, and as tall as both stacked.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
};
