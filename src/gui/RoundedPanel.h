#pragma once
// A rounded, filled and outlined backdrop for the editor, the name field and
// the parameter grid.
#include <QColor>
#include <QWidget>

class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    RoundedPanel(qreal radius, QColor fill, QColor outline, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius = 0;
    QColor m_fill;
    QColor m_outline;
};
