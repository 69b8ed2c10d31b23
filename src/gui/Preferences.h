#pragma once
// The window's side of the user's preferences store (PreferencesStore): the
// last text, the last voice and the saved voices.
//
// Earlier versions kept them in a Qt settings file (vantrel/vantrel.conf in
// the configuration folder). While the store has no file of its own, that
// file is read in its place, and adoptEarlierSettings() copies it over once;
// the old file itself is never changed, so nothing in it is lost.
#include <QString>

#include "PreferencesStore.h"

class Preferences {
public:
    Preferences();

    // The store's file, which other processes replace when they change it.
    QString fileName() const;

    // What a problem names is the store's file, for the user to look at.
    vantrel::PreferencesStore::Result read() const;
    vantrel::PreferencesStore::Result setTextAndParams(const QString& text, const vantrel::SynthParams& params);
    // Returns the saved voices as the store then holds them, other
    // processes' included.
    vantrel::PreferencesStore::Result changeCustomPreset(const std::string& name,
                                                         const std::optional<vantrel::SynthParams>& params);

    // Copies the earlier settings file into the store when the store has no
    // file yet; the one thing a window does at its first start.
    void adoptEarlierSettings();

    // Where earlier versions kept the preferences.
    static QString earlierSettingsFile();

private:
    vantrel::PreferencesStore m_store;
};
