/*
 * Registers one factory with Qt that picks an accessible interface by the type of the object it is
 * given.
 */
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <mutex>

#include "ElidedLabel.h"
#include "SaveSheet.h"
#include "ValueSlider.h"

namespace Accessibility {

namespace {

// Null means the object is none of these, and leaves Qt to look elsewhere for its interface.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (QAccessibleInterface* slider = ValueSlider::accessibleInterface(object)) return slider;
    if (auto* label = qobject_cast<ElidedLabel*>(object)) return new QAccessibleWidget(label, QAccessible::StaticText);
    if (auto* sheet = qobject_cast<SaveSheet*>(object)) return new QAccessibleWidget(sheet, QAccessible::Dialog);
    return nullptr;
}

}  // namespace

void install() {
    // Guards the registration even when threads race to the first call.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(factory); });
}

}  // namespace Accessibility
