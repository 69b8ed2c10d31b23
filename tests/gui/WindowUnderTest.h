#pragma once
// One main window on a model that neither persists nor asks for updates,
// shown at its smallest size, its controls found by name.
#include <QComboBox>
#include <QString>

#include "ContentView.h"
#include "VoiceModel.h"

struct WindowUnderTest {
    VoiceModel model{false, false};
    ContentView view{&model};

    WindowUnderTest() {
        view.resize(ContentView::minimumWidth, 760);
        view.show();
    }

    template <typename T>
    T* child(const char* name) const {
        T* found = view.findChild<T*>(name);
        if (!found) qFatal("no child %s", name);
        return found;
    }
    QComboBox* presetMenu() const { return child<QComboBox>("presetMenu"); }
    void choose(const QString& entry) const { presetMenu()->setCurrentIndex(presetMenu()->findText(entry)); }
};
