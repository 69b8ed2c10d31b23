#pragma once
// One parameter cell: label and formatted value above a continuous slider
// over a closed range.
#include <QWidget>

class QLabel;
class QSlider;

class ParamSlider : public QWidget {
    Q_OBJECT

public:
    ParamSlider(const QString& label, double minimum, double maximum, const char* format,
                QWidget* parent = nullptr);

    // format with its "%.Nf" directive replaced by value in fixed point,
    // N decimals, a full stop as separator whatever the locale.
    static QString formatValue(const char* format, double value);

    double value() const { return m_value; }
    // Shows value without announcing it.
    void setValue(double value);
    QString valueText() const;
    QSlider* slider() const { return m_slider; }

signals:
    void valueChanged(double value);  // moved by the user

private:
    // The slider is integer; this many steps span the range.
    static constexpr int steps = 10000;

    double m_minimum = 0;
    double m_maximum = 1;
    const char* m_format = "";
    double m_value = 0;
    QLabel* m_valueLabel = nullptr;
    QSlider* m_slider = nullptr;
};
