#pragma once
// The user's preferences store (QSettings: ~/.config/vantrel/vantrel.conf)
// with its three entries: the last text, the last voice and the saved
// voices, in the form every earlier version wrote.
//
// Reading: an entry that is absent or cannot be read counts as absent, so
// the caller's defaults stand in for a damaged one. Writing: each write
// replaces the file as a whole (a crash leaves the old store or the new
// one); the file is created readable by its owner only, and an existing
// file keeps its mode. Saved voices change one name at a time, applied to
// what the store holds at that moment under a lock, so processes sharing
// the store never drop each other's voices.
#include <QSettings>
#include <QString>
#include <optional>
#include <string>

#include "SynthParams.h"

class Preferences {
public:
    Preferences();

    std::optional<QString> text() const;
    std::optional<SynthParams> params() const;
    // None when the entry is absent or damaged.
    PresetMap customPresets() const;

    void setTextAndParams(const QString& text, const SynthParams& params);
    // Saves params under name, or with none deletes name (the entry is
    // rewritten even when name was not there); returns the saved voices as
    // the store then holds them, other processes' included.
    PresetMap changeCustomPreset(const std::string& name, const std::optional<SynthParams>& params);

private:
    void createFileIfMissing();

    QSettings m_settings{QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vantrel"),
                         QStringLiteral("vantrel")};
};
