#pragma once
// What assistive technology sees of the window's own widgets: the value
// sliders with their parameter values and value texts, the readout as
// static text, and the save sheet as a dialog. Qt's accessibility takes them from factories it asks first.
namespace Accessibility {

// Registers the factory once per process; later calls do nothing.
void install();

}  // namespace Accessibility
