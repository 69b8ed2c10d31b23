#pragma once
// A rounded, filled and outlined backdrop for the editor, the name field and
// the parameter grid. A panel around a text field can brighten its outline
// while the field has the keyboard focus.
#include <QColor>
#include <QWidget>

class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    RoundedPanel(qreal radius, QColor fill, QColor outline, QWidget* parent = nullptr);

    // The outline while focusField has the keyboard focus.
    void setFocusOutline(QWidget* focusField, QColor outline);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal m_radius = 0;
    QColor m_fill;
    QColor m_outline;
    QWidget* m_focusField = nullptr;
    QColor m_focusOutline;
};
