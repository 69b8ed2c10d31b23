#pragma once
// Widget tests run without a display, with preferences in a folder of their
// own and without reaching any sound server.
#include <QTemporaryDir>
#include <QtGlobal>

struct GuiTestEnvironment {
    QTemporaryDir config;

    GuiTestEnvironment() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", config.path().toUtf8());
        qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-test");
    }
};
