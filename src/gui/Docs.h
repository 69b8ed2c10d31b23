#pragma once
// Locates the documents shipped with the application (the manual and the
// guide for AI assistants) by the end of their file names, and shows a file
// in the desktop's file manager.
#include <QString>
#include <functional>
#include <optional>

namespace Docs {

// The documents folder: "Docs" beside the executable in the build tree,
// <prefix>/share/vantrel/Docs when installed. Nothing without an application
// object. Whether the installed folder exists is not checked.
std::optional<QString> folder();

// The first entry of folder, in ascending code-point order of the names,
// whose name ends with suffix (case-sensitive), or nothing.
std::optional<QString> find(const QString& suffix, const std::optional<QString>& folder);

// Shows the file selected in the file manager (freedesktop FileManager1 over
// D-Bus), or opens its folder where no file manager answers. Returns at once;
// failed is called later if nothing could show it.
void reveal(const QString& path, std::function<void()> failed = {});

}  // namespace Docs
