#include "Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString textKey = QStringLiteral("lastText");
const QString paramsKey = QStringLiteral("lastParams");
const QString customKey = QStringLiteral("customPresets");

// Long enough for any other process's read-modify-write; a lock that is
// still held then belongs to a hung process and is not waited for longer.
constexpr int lockWaitMs = 5000;

// The stored bytes under key; a value of another kind counts as absent.
std::string storedBytes(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray().toStdString() : std::string();
}

}  // namespace

Preferences::Preferences() = default;

std::optional<QString> Preferences::text() const {
    const QVariant text = m_settings.value(textKey);
    if (text.typeId() != QMetaType::QString) return std::nullopt;
    return text.toString();
}

std::optional<SynthParams> Preferences::params() const { return decodeParams(storedBytes(m_settings, paramsKey)); }

PresetMap Preferences::customPresets() const {
    return decodePresetMap(storedBytes(m_settings, customKey)).value_or(PresetMap{});
}

// Both entries go out in one sync: QSettings replaces the file through a
// temporary one, and merges the keys other processes wrote meanwhile.
void Preferences::setTextAndParams(const QString& text, const SynthParams& params) {
    createFileIfMissing();
    m_settings.setValue(textKey, text);
    m_settings.setValue(paramsKey, QByteArray::fromStdString(encodeParams(params)));
    m_settings.sync();
}

PresetMap Preferences::changeCustomPreset(const std::string& name, const std::optional<SynthParams>& params) {
    createFileIfMissing();
    // QSettings merges whole keys; the saved voices are one key, so their
    // read-modify-write is serialised here. Qt's own lock guards only its
    // write.
    QLockFile lock(m_settings.fileName() + QStringLiteral(".voices.lock"));
    lock.tryLock(lockWaitMs);
    m_settings.sync();  // reads what other processes stored
    PresetMap presets = customPresets();
    if (params)
        presets[name] = *params;
    else
        presets.erase(name);
    m_settings.setValue(customKey, QByteArray::fromStdString(encodePresetMap(presets)));
    m_settings.sync();
    return presets;
}

void Preferences::createFileIfMissing() {
    const QByteArray path = QFile::encodeName(m_settings.fileName());
    QDir().mkpath(QFileInfo(m_settings.fileName()).path());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}
