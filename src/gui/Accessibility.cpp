#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <mutex>

#include "ElidedLabel.h"
#include "ValueSlider.h"

namespace Accessibility {

namespace {

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (QAccessibleInterface* slider = ValueSlider::accessibleInterface(object)) return slider;
    if (auto* label = qobject_cast<ElidedLabel*>(object)) return new QAccessibleWidget(label, QAccessible::StaticText);
    return nullptr;
}

}  // namespace

void install() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(factory); });
}

}  // namespace Accessibility
