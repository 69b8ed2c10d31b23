#include "VoiceModel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <string_view>

#include "AudioPlayer.h"
#include "G2P.h"
#include "TextPrefix.h"
#include "Unicode.h"
#include "UpdateCheck.h"

using namespace vantrel;

namespace {

// A long text is transcribed for the readout in prefixes of at first this
// many bytes, doubled until the readout is full; past the last of them it
// is not read (a text whose first megabyte says so little is no speech).
constexpr std::size_t firstReadoutPrefix = std::size_t(64) << 10;
constexpr std::size_t lastReadoutPrefix = std::size_t(1) << 20;

QString askForWavPath(const QString& folder) {
    QFileDialog dialog(QApplication::activeWindow(), QObject::tr("Export WAV"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QObject::tr("WAV files (*.wav)"));
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.selectFile(QStringLiteral("vantrel.wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

const QString VoiceModel::defaultText =
    QStringLiteral("Greetings, human. I am Vantrel, a completely synthesized voice.");

VoiceModel::VoiceModel(bool checkForUpdates, bool persists, QObject* parent, const QUrl& updateUrl)
    : QObject(parent),
      chooseSavePath([this] { return askForWavPath(exportFolder()); }),
      m_player(new AudioPlayer(this)),
      m_speech(new SpeechService(this)),
      m_persists(persists),
      m_readoutWorker(new QThreadPool(this)),
      m_storeLongText(new QTimer(this)) {
    m_readoutWorker->setMaxThreadCount(1);
    m_storeLongText->setSingleShot(true);
    m_storeLongText->setInterval(longTextStoreDelayMs);
    connect(m_storeLongText, &QTimer::timeout, this, &VoiceModel::persist);
    connect(m_speech, &SpeechService::spoken, this, &VoiceModel::lastBufferChanged);
    connect(m_player, &AudioPlayer::unheard, this, &VoiceModel::unheard);
    connect(m_player, &AudioPlayer::isPlayingChanged, this, &VoiceModel::activityChanged);
    connect(m_speech, &SpeechService::busyChanged, this, &VoiceModel::activityChanged);
    connect(m_speech, &SpeechService::failed, this, &VoiceModel::failed);
    connect(m_speech, &SpeechService::wrote, this, [this](const QString& path) {
        m_lastExport = path;
        emit exported(path);
    });
    connect(m_speech, &SpeechService::progressChanged, this, &VoiceModel::renderProgressChanged);
    if (m_persists) m_preferences.adoptEarlierSettings();
    const PreferencesStore::Result stored = m_preferences.read();
    m_text = stored.entries.text ? QString::fromStdString(*stored.entries.text) : defaultText;
    if (stored.entries.params) m_params = *stored.entries.params;
    m_customPresets = stored.entries.customPresets;
    // Said once the window that shows it is connected.
    if (!stored.problem.empty())
        QMetaObject::invokeMethod(
            this, [this, problem = stored.problem] { noteStoreProblem(problem); }, Qt::QueuedConnection);
    if (m_persists) watchStore();
    updatePhonemes();
    if (checkForUpdates) {
        m_updateCheck = new UpdateCheck(updateUrl, QStringLiteral(VANTREL_VERSION), pageURL(), this);
        connect(m_updateCheck, &UpdateCheck::found, this, &VoiceModel::setUpdateAvailable);
        m_updateCheck->start();
    }
}

// A transcription still running posts its result to this model; it has to
// be done before the model's pending events are dropped.
VoiceModel::~VoiceModel() {
    m_readoutWorker->waitForDone();
    if (m_storeLongText->isActive()) persist();
}

const std::vector<Preset>& VoiceModel::presets() { return Presets::stock(); }

QString VoiceModel::siteHost() { return QStringLiteral(VANTREL_SITE_HOST); }

QUrl VoiceModel::updateURL() { return QUrl(QStringLiteral("https://%1/updates/vantrel.json").arg(siteHost())); }

QUrl VoiceModel::pageURL() { return QUrl(QStringLiteral("https://%1/apps/vantrel/").arg(siteHost())); }

namespace {

// What is left of a name when spaces and case do not count.
QString nameKey(const QString& name) {
    QString key;
    for (const QChar c : name)
        if (!c.isSpace()) key += c;
    return QString::fromStdString(Unicode::toUpper(key.toStdString()));
}

}  // namespace

VoiceModel::TypedName VoiceModel::checkName(const QString& raw) const {
    const QString name = QString::fromStdString(Unicode::toUpper(Unicode::trim(raw.toStdString())));
    if (name.isEmpty()) return {std::nullopt, QStringLiteral("NAME IT, THEN PRESS SAVE")};
    if (Presets::findStock(name.toStdString())) return {std::nullopt, QStringLiteral("A STOCK VOICE HAS THAT NAME")};
    if (name.startsWith(QChar(0x2605))) return {std::nullopt, QStringLiteral("A NAME CANNOT START WITH \u2605")};
    if (name.toUcs4().size() > longestName)
        return {std::nullopt, QStringLiteral("AT MOST %1 CHARACTERS").arg(longestName)};
    const QString key = nameKey(name);
    for (const Preset& preset : presets()) {
        const QString stock = QString::fromStdString(preset.name);
        if (nameKey(stock) == key) return {std::nullopt, "TOO LIKE THE STOCK VOICE " + stock};
    }
    for (const auto& entry : m_customPresets) {
        const QString saved = QString::fromStdString(entry.first);
        if (saved != name && nameKey(saved) == key) return {std::nullopt, "TOO LIKE YOUR VOICE " + saved};
    }
    return {name, {}};
}

void VoiceModel::setText(const QString& text) {
    m_text = text;
    emit textChanged();
    refreshReadout();
    if (m_text.size() <= inlineReadoutLimit) {
        m_storeLongText->stop();
        persist();
    } else {
        m_storeLongText->start();
    }
}

void VoiceModel::setParams(const SynthParams& params) {
    m_params = params;
    emit paramsChanged();
    m_storeLongText->stop();  // the text goes with the voice
    persist();
}

void VoiceModel::setLastBuffer(const std::vector<float>& samples) {
    m_lastBuffer = SpokenSamples::finishedWith(samples);
    emit lastBufferChanged();
}

void VoiceModel::setUpdateAvailable(const QUrl& url) {
    m_updateAvailable = url;
    emit updateAvailableChanged();
}

bool VoiceModel::stoppable() const { return m_player->isPlaying() || rendering(); }

void VoiceModel::speak() {
    m_lastBuffer = m_speech->speak(m_text, m_params);
    emit lastBufferChanged();
    m_player->play(m_lastBuffer);
}

// What was rendered stays, finished where it stands.
void VoiceModel::stop() {
    m_speech->stop();
    m_player->stop();
}

QString VoiceModel::exportFolder() const {
    if (!m_lastExport.isEmpty()) return QFileInfo(m_lastExport).absolutePath();
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

// The text and voice as they are once a file is chosen.
void VoiceModel::exportWav() {
    const QString path = chooseSavePath ? chooseSavePath() : QString();
    if (!path.isEmpty()) m_speech->exportWav(m_text, m_params, path);
}

namespace {

// Built as one string, not a list of small ones: a long text has tens of
// millions of symbols.
std::string readoutOf(const std::vector<PhonemeClause>& clauses) {
    std::string readout;
    std::string symbols;
    for (const PhonemeClause& clause : clauses) {
        symbols.clear();
        for (const std::string& symbol : clause.phonemes) {
            if (symbol == "_") continue;
            if (!symbols.empty()) symbols += ' ';
            symbols += symbol;
        }
        if (symbols.empty()) continue;
        if (!readout.empty()) readout += "  //  ";
        readout += symbols;
    }
    return readout;
}

}  // namespace

// A prefix is cut far beyond what the readout shows of it, so what it shows
// is what the whole text gives. No prefix reaches past the first characters
// of the text (each is a byte at least), and only those are converted.
QString VoiceModel::readoutFor(const QString& text) {
    const std::string utf8 = text.left(qsizetype(lastReadoutPrefix + TextPrefix::longestWord + 4)).toStdString();
    std::string readout;
    for (std::size_t size = firstReadoutPrefix;; size *= 2) {
        const std::size_t end = TextPrefix::end(utf8, size);
        readout = readoutOf(G2P::convert(std::string_view(utf8).substr(0, end)));
        if (end == utf8.size() || readout.size() > std::size_t(readoutLength) || size >= lastReadoutPrefix) break;
    }
    if (readout.size() > std::size_t(readoutLength)) {
        std::size_t cut = std::size_t(readoutLength);
        while (cut > 0 && (static_cast<unsigned char>(readout[cut]) & 0xC0) == 0x80) --cut;
        readout.resize(cut);
    }
    return QString::fromStdString(readout);
}

void VoiceModel::updatePhonemes() { setPhonemeReadout(readoutFor(m_text)); }

void VoiceModel::setPhonemeReadout(QString readout) {
    m_phonemeReadout = std::move(readout);
    emit phonemeReadoutChanged();
}

// A running transcription looks at the text again when it is done, so edits
// made meanwhile queue no further work.
void VoiceModel::refreshReadout() {
    if (m_readoutRunning) return;
    if (m_text.size() <= inlineReadoutLimit) return updatePhonemes();
    m_readoutRunning = true;
    m_readoutWorker->start([this, text = m_text] {
        QString readout = readoutFor(text);
        QMetaObject::invokeMethod(
            this,
            [this, text, readout = std::move(readout)]() mutable {
                m_readoutRunning = false;
                setPhonemeReadout(std::move(readout));
                if (text != m_text) refreshReadout();
            },
            Qt::QueuedConnection);
    });
}

void VoiceModel::persist() {
    if (m_persists) noteStoreProblem(m_preferences.setTextAndParams(m_text, m_params).problem);
}

void VoiceModel::noteStoreProblem(const std::string& problem) {
    if (problem != m_storeProblem && !problem.empty())
        emit failed(tr("The preferences: %1.").arg(QString::fromStdString(problem)));
    m_storeProblem = problem;
}

// Other processes replace the file (a rename in its folder) or, by hand,
// write into it; a replaced file is watched again under its name.
void VoiceModel::watchStore() {
    const QString file = m_preferences.fileName();
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).path())) return;
    m_storeWatcher = new QFileSystemWatcher(this);
    m_storeWatcher->addPath(QFileInfo(file).path());
    if (QFile::exists(file)) m_storeWatcher->addPath(file);
    connect(m_storeWatcher, &QFileSystemWatcher::directoryChanged, this, &VoiceModel::reloadCustomPresets);
    connect(m_storeWatcher, &QFileSystemWatcher::fileChanged, this, &VoiceModel::reloadCustomPresets);
}

void VoiceModel::reloadCustomPresets() {
    const QString file = m_preferences.fileName();
    if (!m_storeWatcher->files().contains(file) && QFile::exists(file)) m_storeWatcher->addPath(file);
    const PreferencesStore::Result stored = m_preferences.read();
    if (!stored.problem.empty() || stored.entries.customPresets == m_customPresets) return;
    m_customPresets = stored.entries.customPresets;
    emit customPresetsChanged();
}

// A persisting model takes the saved voices back as the store then holds
// them, with what other windows saved meanwhile.
void VoiceModel::changeCustomPreset(const std::string& name, const std::optional<SynthParams>& params) {
    if (m_persists) {
        const PreferencesStore::Result stored = m_preferences.changeCustomPreset(name, params);
        m_customPresets = stored.entries.customPresets;
        noteStoreProblem(stored.problem);
    } else if (params) {
        m_customPresets[name] = *params;
    } else {
        m_customPresets.erase(name);
    }
    emit customPresetsChanged();
}

std::optional<SynthParams> VoiceModel::paramsForPreset(const QString& name) const {
    if (const SynthParams* stock = Presets::findStock(name.toStdString())) return *stock;
    return paramsForCustomPreset(name);
}

std::optional<SynthParams> VoiceModel::paramsForCustomPreset(const QString& name) const {
    if (const auto custom = m_customPresets.find(name.toStdString()); custom != m_customPresets.end())
        return custom->second;
    return std::nullopt;
}

std::optional<QString> VoiceModel::saveCustomPreset(const QString& typed) {
    const auto name = savableName(typed);
    if (!name) return std::nullopt;
    changeCustomPreset(name->toStdString(), m_params);
    return name;
}

void VoiceModel::deleteCustomPreset(const QString& name) { changeCustomPreset(name.toStdString(), std::nullopt); }
