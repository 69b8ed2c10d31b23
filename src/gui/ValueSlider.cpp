#include "ValueSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QSignalBlocker>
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

ValueSlider::ValueSlider(double minimum, double maximum, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum) {
    setRange(0, steps);
    setPageStep(steps / 20);
    setSingleStep(steps / 200);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        m_value = m_minimum + (m_maximum - m_minimum) * position / steps;
        emit moved(m_value);
    });
}

int ValueSlider::position(double value) const {
    const double fraction = (value - m_minimum) / (m_maximum - m_minimum);
    return std::isfinite(fraction) ? int(std::lround(std::clamp(fraction, 0.0, 1.0) * steps)) : 0;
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
