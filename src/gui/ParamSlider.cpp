#include "ParamSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "SpokenNames.h"
#include "Theme.h"
#include "ValueSlider.h"

using namespace vantrel;

ParamSlider::ParamSlider(const ParamInfo& parameter, QWidget* parent)
    : QWidget(parent), m_format(parameter.format) {
    const QString label = QString::fromUtf8(parameter.label.data(), qsizetype(parameter.label.size()));
    setObjectName(label);
    auto* name = new QLabel(label);
    name->setFont(Theme::font(10, false, 2));
    Theme::setTextColor(name, Theme::phosphorDim());
    m_valueLabel = new QLabel;
    m_valueLabel->setObjectName("value");
    m_valueLabel->setFont(Theme::font(10));
    Theme::setTextColor(m_valueLabel, Theme::phosphor());
    m_slider = new ValueSlider(parameter.slider.lo, parameter.slider.hi);
    m_slider->setAccessibleName(SpokenNames::parameter(parameter.key));
    name->setBuddy(m_slider);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(m_valueLabel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(m_slider);

    connect(m_slider, &ValueSlider::moved, this, &ParamSlider::valueChanged);
    setValue(parameter.slider.lo);
}

QString ParamSlider::formatValue(std::string_view format, double value) {
    const auto whole = [&] { return QString::fromUtf8(format.data(), qsizetype(format.size())); };
    const std::size_t directive = format.find("%.");
    if (directive == std::string_view::npos) return whole();
    std::size_t p = directive + 2;
    int decimals = 0;
    while (p < format.size() && format[p] >= '0' && format[p] <= '9' && decimals < 100)
        decimals = decimals * 10 + (format[p++] - '0');
    if (p == format.size() || format[p] != 'f') return whole();
    // The longest fixed-point double: a sign, 309 digits before the point,
    // the point and the decimals.
    std::string number(std::numeric_limits<double>::max_exponent10 + 3 + decimals, '\0');
    const auto result = std::to_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::fixed, decimals);
    number.resize(result.ec == std::errc() ? std::size_t(result.ptr - number.data()) : 0);
    const std::string_view after = format.substr(p + 1);
    return QString::fromUtf8(format.data(), qsizetype(directive)) + QString::fromStdString(number) +
           QString::fromUtf8(after.data(), qsizetype(after.size()));
}

void ParamSlider::setValue(double value) {
    m_value = value;
    m_valueLabel->setText(valueText());
    m_slider->showValue(value, valueText());
}

QString ParamSlider::valueText() const { return formatValue(m_format, m_value); }
