#pragma once
// A continuous slider over a closed range of doubles, drawn by an integer
// QSlider. It tells assistive technology the value itself and the text shown
// for it ("110HZ"), not the slider's inner position.
//
// The range is divided into a grid of equal steps. The keys move along the
// grid, from wherever a drag left the slider to the next grid point in
// their direction, and so does the mouse wheel; a drag or a click places it
// anywhere, a click on the groove jumping straight there.
#include <QSlider>

class QAccessibleInterface;

class ValueSlider : public QSlider {
    Q_OBJECT

public:
    // step: about the spacing of the grid; the range holds a whole number of
    // steps, the nearest to what it asks for.
    ValueSlider(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    QString valueText() const { return m_valueText; }
    // Shows value, described as text, without announcing it as moved.
    void showValue(double value, const QString& text);
    // Moves to value as the user would, announcing it.
    void moveTo(double value);
    double step() const { return (m_maximum - m_minimum) / m_gridSteps; }
    // A page is this many steps.
    static constexpr int stepsPerPage = 10;

    // The accessible interface of a ValueSlider, for the application's
    // accessibility factory; nothing for other objects.
    static QAccessibleInterface* accessibleInterface(QObject* object);

signals:
    void moved(double value);  // by the user

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The integer slider has at least this many positions over the range,
    // so a drag is as fine as the screen shows it.
    static constexpr int positions = 10000;
    int position(double value) const;
    void keepToGrid(int action);

    double m_minimum = 0;
    double m_maximum = 1;
    int m_gridSteps = 1;
    double m_value = 0;
    QString m_valueText;
    bool m_wheeling = false;  // the move under way is the wheel's
};
