#pragma once
// One parameter cell: label and formatted value above a continuous slider
// over a closed range, as the parameter table describes them. The label
// names the slider for assistive technology; the tooltip says what the
// parameter changes.
#include <QWidget>
#include <string>
#include <string_view>

#include "VoiceParameters.h"

class QLabel;
class ValueSlider;

class ParamSlider : public QWidget {
    Q_OBJECT

public:
    explicit ParamSlider(const vantrel::ParamInfo& parameter, QWidget* parent = nullptr);

    // format with its "%.Nf" directive replaced by value in fixed point,
    // N decimals, a full stop as separator whatever the locale; every finite
    // double, however large, is written out in full.
    static QString formatValue(std::string_view format, double value);
    // The smallest change of a value that format shows: 0.01 for "%.2f".
    static double resolution(std::string_view format);

    double value() const { return m_value; }
    // Shows value without announcing it.
    void setValue(double value);
    QString valueText() const;
    ValueSlider* slider() const { return m_slider; }

signals:
    void valueChanged(double value);  // moved by the user

private:
    std::string m_format;
    double m_value = 0;
    QLabel* m_valueLabel = nullptr;
    ValueSlider* m_slider = nullptr;
};
