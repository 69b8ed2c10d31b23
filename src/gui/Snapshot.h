#pragma once
// --snapshot: draws the main window, filled with a rendered utterance, into
// a PNG file without showing anything and without touching the preferences.
#include <QImage>
#include <QSize>

class QWidget;
struct GuiRequest;

namespace Snapshot {

// The size the window is drawn at.
constexpr QSize size(1240, 880);

// Returns the exit status.
int run(const GuiRequest& request);

// Lets a shown widget finish its first updates and drawing (0.6 s of the
// event loop), then draws it, popups over it included, into an image.
QImage settleAndGrab(QWidget& view);

}  // namespace Snapshot
