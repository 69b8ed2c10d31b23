// Reads the user's saved voices from the window's preferences store for the
// Qt-free parts of Vantrel (the command line, the C library, the speech
// service module), which load this module only when they need those voices.
// Qt's own reader takes the store apart, so every quirk of its file format is
// read as the window wrote it; no application object is needed for that.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <cstdlib>
#include <cstring>

// The stored voices: a JSON object from name to voice, allocated with
// malloc for the caller to free; NULL when there are none or the entry is
// not what the window writes.
extern "C" __attribute__((visibility("default"))) char* vantrel_settings_saved_voices() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vantrel"),
                             QStringLiteral("vantrel"));
    const QVariant value = settings.value(QStringLiteral("customPresets"));
    if (value.typeId() != QMetaType::QByteArray) return nullptr;
    const QByteArray json = value.toByteArray();
    char* copy = static_cast<char*>(std::malloc(std::size_t(json.size()) + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, json.constData(), std::size_t(json.size()));
    copy[json.size()] = '\0';
    return copy;
}
