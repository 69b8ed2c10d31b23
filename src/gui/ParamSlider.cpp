#include "ParamSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Theme.h"

ParamSlider::ParamSlider(const QString& label, double minimum, double maximum, const char* format,
                         QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_format(format) {
    setObjectName(label);
    auto* name = new QLabel(label);
    name->setFont(Theme::font(10, false, 2));
    Theme::setTextColor(name, Theme::phosphorDim());
    m_valueLabel = new QLabel;
    m_valueLabel->setObjectName("value");
    m_valueLabel->setFont(Theme::font(10));
    Theme::setTextColor(m_valueLabel, Theme::phosphor());
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(0, steps);
    m_slider->setPageStep(steps / 20);
    m_slider->setSingleStep(steps / 200);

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

    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        emit valueChanged(m_minimum + (m_maximum - m_minimum) * position / steps);
    });
    setValue(m_minimum);
}

QString ParamSlider::formatValue(const char* format, double value) {
    const char* directive = std::strstr(format, "%.");
    if (!directive) return QString::fromUtf8(format);
    const char* digits = directive + 2;
    int decimals = 0;
    const char* p = digits;
    while (*p >= '0' && *p <= '9') decimals = decimals * 10 + (*p++ - '0');
    if (*p != 'f') return QString::fromUtf8(format);
    char number[64];
    const auto result = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals);
    return QString::fromUtf8(format, directive - format) + QString::fromUtf8(number, result.ptr - number) +
           QString::fromUtf8(p + 1);
}

void ParamSlider::setValue(double value) {
    m_value = value;
    m_valueLabel->setText(valueText());
    const double fraction = (value - m_minimum) / (m_maximum - m_minimum);
    const int position = std::isfinite(fraction) ? static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * steps)) : 0;
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(position);
}

QString ParamSlider::valueText() const { return formatValue(m_format, m_value); }
