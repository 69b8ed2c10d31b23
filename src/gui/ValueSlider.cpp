#include "ValueSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The slider as assistive technology sees it: named after its label, its
// value the parameter's own, read out as shown.
class AccessibleValueSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleValueSlider(ValueSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The bus has no place for a value's text but the description.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || t == QAccessible::Description) return slider()->valueText();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override { slider()->moveTo(value.toDouble()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->step(); }

private:
    ValueSlider* slider() const { return static_cast<ValueSlider*>(widget()); }
};

}  // namespace

ValueSlider::ValueSlider(double minimum, double maximum, double step, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum) {
    const double steps = (maximum - minimum) / step;
    m_gridSteps = std::isfinite(steps) ? int(std::clamp(std::lround(steps), 1L, long(positions))) : 1;
    // Each grid step is a whole number of positions, so the grid points are
    // positions too.
    const int perStep = (positions + m_gridSteps - 1) / m_gridSteps;
    setRange(0, m_gridSteps * perStep);
    setSingleStep(perStep);
    setPageStep(stepsPerPage * perStep);
    connect(this, &QAbstractSlider::actionTriggered, this, &ValueSlider::keepToGrid);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        m_value = m_minimum + (m_maximum - m_minimum) * position / QSlider::maximum();
        emit moved(m_value);
    });
}

int ValueSlider::position(double value) const {
    const double fraction = (value - m_minimum) / (m_maximum - m_minimum);
    return std::isfinite(fraction) ? int(std::lround(std::clamp(fraction, 0.0, 1.0) * QSlider::maximum())) : 0;
}

// Called with the slider already moved by the action's step and before the
// move is applied: a step that started between two grid points goes only
// as far as the next grid point in its direction, and a move shorter than a
// step (a touchpad's bit of a wheel notch) as far as that point too.
void ValueSlider::keepToGrid(int action) {
    // The wheel moves by whole steps too, but as a plain move.
    const bool stepped = action == SliderSingleStepAdd || action == SliderSingleStepSub ||
                         action == SliderPageStepAdd || action == SliderPageStepSub ||
                         (action == SliderMove && m_wheeling);
    const int from = QSlider::value(), target = sliderPosition();
    if (!stepped || target == from) return;
    const int grid = singleStep();
    setSliderPosition(target > from ? std::max(target / grid, from / grid + 1) * grid
                                    : std::min((target + grid - 1) / grid, (from + grid - 1) / grid - 1) * grid);
}

// A click beside the handle puts the handle's centre under the pointer and
// goes on as a drag from there, where the platform would step a page.
void ValueSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QPoint at = event->position().toPoint();
        if (!handle.contains(at)) {
            const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            setSliderPosition(QStyle::sliderValueFromPosition(QSlider::minimum(), QSlider::maximum(),
                                                              at.x() - groove.x() - handle.width() / 2,
                                                              groove.width() - handle.width()));
        }
    }
    QSlider::mousePressEvent(event);
}

void ValueSlider::wheelEvent(QWheelEvent* event) {
    m_wheeling = true;
    QSlider::wheelEvent(event);
    m_wheeling = false;
}

void ValueSlider::showValue(double value, const QString& text) {
    m_value = value;
    const bool textChanged = text != m_valueText;
    m_valueText = text;
    {
        const QSignalBlocker blocker(this);
        setValue(position(value));
    }
    if (textChanged && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

void ValueSlider::moveTo(double value) { setValue(position(value)); }

QAccessibleInterface* ValueSlider::accessibleInterface(QObject* object) {
    auto* slider = qobject_cast<ValueSlider*>(object);
    return slider ? new AccessibleValueSlider(slider) : nullptr;
}
