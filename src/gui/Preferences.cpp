/*
 * Passes the window's text, parameters and presets to the preferences store as standard C++ types,
 * and stands in an earlier QSettings file while the store has no file of its own. Reading and
 * adopting test the same condition: once the store's file exists, the earlier one is ignored.
 * Reading leaves the store untouched; adopting hands it the earlier entries.
 */
#include "Preferences.h"

#include <QFile>
#include <QSettings>

using namespace vantrel;

namespace {

// The bytes stored under key; a value of another kind counts as absent.
std::string storedBytes(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    // The type is checked because toByteArray would also convert a string or a number.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray().toStdString() : std::string();
}

// The entries of the earlier settings file, each as far as it can be read.
PreferencesStore::Entries readEarlierSettings() {
    const QSettings settings(Preferences::earlierSettingsFile(), QSettings::IniFormat);
    PreferencesStore::Entries entries;
    const QVariant text = settings.value(QLatin1String(PreferencesStore::textKey));
    if (text.typeId() == QMetaType::QString) entries.text = text.toString().toStdString();
    entries.params = decodeParams(storedBytes(settings, QLatin1String(PreferencesStore::paramsKey)));
    // A map that cannot be decoded becomes an empty one, so the text and the parameters still come
    // through.
    entries.customPresets =
        decodePresetMap(storedBytes(settings, QLatin1String(PreferencesStore::customKey))).value_or(PresetMap{});
    return entries;
}

bool storeHasFile(const PreferencesStore& store) {
    return QFile::exists(QString::fromStdString(store.file().string()));
}

}  // namespace

Preferences::Preferences() = default;

QString Preferences::fileName() const { return QString::fromStdString(m_store.file().string()); }

// On Linux this is usually vantrel/vantrel.conf below the user's configuration folder, in INI
// syntax, which is why it can be opened as IniFormat.
QString Preferences::earlierSettingsFile() {
    // QSettings' own file for the organisation and application "vantrel".
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vantrel"),
                     QStringLiteral("vantrel"))
        .fileName();
}

PreferencesStore::Result Preferences::read() const {
    if (!storeHasFile(m_store) && QFile::exists(earlierSettingsFile())) return {readEarlierSettings(), {}};
    return m_store.read();
}

PreferencesStore::Result Preferences::setTextAndParams(const QString& text, const SynthParams& params) {
    return m_store.setTextAndParams(text.toStdString(), params);
}

PreferencesStore::Result Preferences::changeCustomPreset(const std::string& name,
                                                         const std::optional<SynthParams>& params) {
    return m_store.changeCustomPreset(name, params);
}

void Preferences::adoptEarlierSettings() {
    // Once the store has a file, a repeated call does nothing, so earlier entries cannot replace
    // newer ones.
    if (storeHasFile(m_store) || !QFile::exists(earlierSettingsFile())) return;
    m_store.adopt(readEarlierSettings());
}
