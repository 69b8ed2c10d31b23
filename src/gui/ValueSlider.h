#pragma once
// A continuous slider over a closed range of doubles, drawn by an integer
// QSlider. It tells assistive technology the value itself and the text shown
// for it ("110HZ"), not the slider's inner position.
#include <QSlider>

class QAccessibleInterface;

class ValueSlider : public QSlider {
    Q_OBJECT

public:
    ValueSlider(double minimum, double maximum, QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    QString valueText() const { return m_valueText; }
    // Shows value, described as text, without announcing it as moved.
    void showValue(double value, const QString& text);
    // Moves to value as the user would, announcing it.
    void moveTo(double value);
    double step() const { return (m_maximum - m_minimum) / 200; }

    // The accessible interface of a ValueSlider, for the application's
    // accessibility factory; nothing for other objects.
    static QAccessibleInterface* accessibleInterface(QObject* object);

signals:
    void moved(double value);  // by the user

private:
    // The integer slider has this many steps over the range.
    static constexpr int steps = 10000;
    int position(double value) const;

    double m_minimum = 0;
    double m_maximum = 1;
    double m_value = 0;
    QString m_valueText;
};
