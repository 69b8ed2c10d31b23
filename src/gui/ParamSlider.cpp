/*
 * Builds a cell from a caption, a value text and a slider, and turns numbers into text by the
 * parameter's format. One parser of that format supplies both the decimals shown and the slider's
 * key step, so the two agree. setValue is the one place that changes the stored value, and it
 * refreshes the text and the slider together. A movement by the user is only passed on as
 * valueChanged: the text follows when a listener calls setValue.
 */
#include "ParamSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "SpokenNames.h"
#include "Theme.h"
#include "ValueSlider.h"

using namespace vantrel;

ParamSlider::ParamSlider(const ParamInfo& parameter, QWidget* parent) : QWidget(parent), m_format(parameter.format) {
    const QString label = QString::fromUtf8(parameter.label.data(), qsizetype(parameter.label.size()));
    setObjectName(label);
    auto* name = new QLabel(label);
    name->setFont(Theme::font(10, false, 2));
    Theme::setTextColor(name, Theme::phosphorDim());
    m_valueLabel = new QLabel;
    m_valueLabel->setObjectName("value");
    m_valueLabel->setFont(Theme::font(10));
    Theme::setTextColor(m_valueLabel, Theme::phosphor());
    // A key moves the value by the last digit its text shows.
    m_slider = new ValueSlider(parameter.slider.lo, parameter.slider.hi, resolution(parameter.format));
    m_slider->setAccessibleName(SpokenNames::parameter(parameter.key));
    name->setBuddy(m_slider);
    // The label, the value and the slider all tell what the parameter changes.
    setToolTip(QString::fromUtf8(parameter.description.data(), qsizetype(parameter.description.size())));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(m_valueLabel);
    // Installed on this widget, the column gives the labels and the slider, created without a
    // parent, their parent, so they are deleted with the cell.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(m_slider);

    connect(m_slider, &ValueSlider::moved, this, &ParamSlider::valueChanged);
    // Needs both the label and the slider to exist, so it comes last.
    setValue(parameter.slider.lo);
}

namespace {

// The "%.Nf" directive of a value format: where it starts, where it ends
// and N.
struct Directive {
    std::size_t begin, end;
    int decimals;
};

// Looks only at the first "%.". For "%.2f Hz" it gives begin 0, end 4 and 2 decimals; "%.f" counts
// as 0 decimals.
std::optional<Directive> findDirective(std::string_view format) {
    const std::size_t begin = format.find("%.");
    if (begin == std::string_view::npos) return std::nullopt;
    std::size_t p = begin + 2;
    int decimals = 0;
    // Reading stops once the number reaches 100, so it is at most 999 and cannot overflow; a
    // fourth digit then fails the test for 'f'.
    while (p < format.size() && format[p] >= '0' && format[p] <= '9' && decimals < 100)
        decimals = decimals * 10 + (format[p++] - '0');
    if (p == format.size() || format[p] != 'f') return std::nullopt;
    return Directive{begin, p + 1, decimals};
}

}  // namespace

QString ParamSlider::formatValue(std::string_view format, double value) {
    const auto directive = findDirective(format);
    if (!directive) return QString::fromUtf8(format.data(), qsizetype(format.size()));
    // The longest fixed-point double: a sign, 309 digits before the point,
    // the point and the decimals.
    std::string number(std::numeric_limits<double>::max_exponent10 + 3 + directive->decimals, '\0');
    const auto result = std::to_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed,
                                      directive->decimals);
    // to_chars writes no terminator, so the length comes from the returned pointer; an error
    // leaves the number empty.
    number.resize(result.ec == std::errc() ? std::size_t(result.ptr - number.data()) : 0);
    const std::string_view after = format.substr(directive->end);
    // With "%.2f Hz" and 1.5 this joins an empty start, "1.50" and " Hz".
    return QString::fromUtf8(format.data(), qsizetype(directive->begin)) + QString::fromStdString(number) +
           QString::fromUtf8(after.data(), qsizetype(after.size()));
}

double ParamSlider::resolution(std::string_view format) {
    const auto directive = findDirective(format);
    // A format without a directive gives 10 to the power 0, a step of 1, just as "%.0f" does.
    return std::pow(10.0, directive ? -directive->decimals : 0);
}

void ParamSlider::setValue(double value) {
    // Stored first, since valueText reads m_value.
    m_value = value;
    m_valueLabel->setText(valueText());
    m_slider->showValue(value, valueText());
}

QString ParamSlider::valueText() const { return formatValue(m_format, m_value); }
