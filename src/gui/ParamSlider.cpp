#include "ParamSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Theme.h"
#include "ValueSlider.h"

ParamSlider::ParamSlider(const QString& label, double minimum, double maximum, const char* format,
                         QWidget* parent)
    : QWidget(parent), m_format(format) {
    setObjectName(label);
    auto* name = new QLabel(label);
    name->setFont(Theme::font(10, false, 2));
    Theme::setTextColor(name, Theme::phosphorDim());
    m_valueLabel = new QLabel;
    m_valueLabel->setObjectName("value");
    m_valueLabel->setFont(Theme::font(10));
    Theme::setTextColor(m_valueLabel, Theme::phosphor());
    m_slider = new ValueSlider(minimum, maximum);
    m_slider->setAccessibleName(label);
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
    setValue(minimum);
}

QString ParamSlider::formatValue(const char* format, double value) {
    const char* directive = std::strstr(format, "%.");
    if (!directive) return QString::fromUtf8(format);
    const char* digits = directive + 2;
    int decimals = 0;
    const char* p = digits;
    while (*p >= '0' && *p <= '9' && decimals < 100) decimals = decimals * 10 + (*p++ - '0');
    if (*p != 'f') return QString::fromUtf8(format);
    // The longest fixed-point double: a sign, 309 digits before the point,
    // the point and the decimals.
    std::string number(std::numeric_limits<double>::max_exponent10 + 3 + decimals, '\0');
    const auto result = std::to_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::fixed, decimals);
    number.resize(result.ec == std::errc() ? std::size_t(result.ptr - number.data()) : 0);
    return QString::fromUtf8(format, directive - format) + QString::fromStdString(number) +
           QString::fromUtf8(p + 1);
}

void ParamSlider::setValue(double value) {
    m_value = value;
    m_valueLabel->setText(valueText());
    m_slider->showValue(value, valueText());
}

QString ParamSlider::valueText() const { return formatValue(m_format, m_value); }
