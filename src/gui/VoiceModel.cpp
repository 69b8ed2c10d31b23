#include "VoiceModel.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <string_view>

#include "AudioPlayer.h"
#include "G2P.h"
#include "Synth.h"
#include "Unicode.h"
#include "UpdateCheck.h"
#include "WavWriter.h"

namespace {

QString askForWavPath() {
    QFileDialog dialog(QApplication::activeWindow(), QObject::tr("Export WAV"));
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

VoiceModel::VoiceModel(bool checkForUpdates, bool persists, QObject* parent,
                       const QUrl& updateUrl)
    : QObject(parent),
      chooseSavePath(askForWavPath),
      m_player(new AudioPlayer(this)),
      m_persists(persists),
      m_readoutWorker(new QThreadPool(this)),
      m_storeLongText(new QTimer(this)) {
    m_readoutWorker->setMaxThreadCount(1);
    m_storeLongText->setSingleShot(true);
    m_storeLongText->setInterval(longTextStoreDelayMs);
    connect(m_storeLongText, &QTimer::timeout, this, &VoiceModel::persist);
    m_text = m_preferences.text().value_or(defaultText);
    if (const auto params = m_preferences.params()) m_params = *params;
    m_customPresets = m_preferences.customPresets();
    updatePhonemes();
    if (checkForUpdates) checkUpdate(updateUrl);
}

// A transcription still running posts its result to this model; it has to
// be done before the model's pending events are dropped.
VoiceModel::~VoiceModel() {
    m_readoutWorker->waitForDone();
    if (m_storeLongText->isActive()) persist();
}

const std::vector<Preset>& VoiceModel::presets() { return Presets::stock(); }

QString VoiceModel::siteHost() { return QStringLiteral(VANTREL_SITE_HOST); }

QUrl VoiceModel::updateURL() {
    return QUrl(QStringLiteral("https://%1/updates/vantrel.json").arg(siteHost()));
}

QUrl VoiceModel::pageURL() { return QUrl(QStringLiteral("https://%1/apps/vantrel/").arg(siteHost())); }

std::optional<QString> VoiceModel::savableName(const QString& raw) {
    const std::string name = Unicode::toUpper(Unicode::trim(raw.toStdString()));
    if (name.empty() || Presets::findStock(name)) return std::nullopt;
    return QString::fromStdString(name);
}

bool VoiceModel::isVersion(const QString& a, const QString& newerThan) {
    return UpdateCheck::isVersion(a, newerThan);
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

void VoiceModel::setLastBuffer(std::vector<float> samples) {
    m_lastBuffer = std::make_shared<const std::vector<float>>(std::move(samples));
    emit lastBufferChanged();
}

void VoiceModel::setUpdateAvailable(const QUrl& url) {
    m_updateAvailable = url;
    emit updateAvailableChanged();
}

std::optional<std::vector<PhonemeClause>> VoiceModel::renderableClauses() {
    std::vector<PhonemeClause> clauses = G2P::convert(m_text.toStdString());
    if (Synth::plannedLength(clauses, m_params) <= Synth::maxSamples) return clauses;
    emit failed(QStringLiteral("THE TEXT IS TOO LONG: ONE RENDERING HOLDS AT MOST %1 MINUTES OF AUDIO")
                    .arg(Synth::maxSamples / Synth::sampleRate / 60));
    return std::nullopt;
}

void VoiceModel::speak() {
    const auto clauses = renderableClauses();
    if (!clauses) return;
    setLastBuffer(Synth::render(*clauses, m_params));
    m_player->play(m_lastBuffer);
}

void VoiceModel::exportWav() {
    const QString path = chooseSavePath ? chooseSavePath() : QString();
    if (path.isEmpty()) return;
    const auto clauses = renderableClauses();
    if (!clauses) return;
    const WavWriter::Result written =
        WavWriter::write(Synth::render(*clauses, m_params), QFile::encodeName(path).toStdString());
    if (!written.ok) emit failed("EXPORT WAV FAILED: " + path + ": " + QString::fromStdString(written.error));
}

// Built as one string, not a list of small ones: a long text has tens of
// millions of symbols.
QString VoiceModel::readoutFor(const QString& text) {
    std::string readout;
    std::string symbols;
    for (const PhonemeClause& clause : G2P::convert(text.toStdString())) {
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
    if (m_persists) m_preferences.setTextAndParams(m_text, m_params);
}

// A persisting model takes the saved voices back as the store then holds
// them, with what other windows saved meanwhile.
void VoiceModel::changeCustomPreset(const std::string& name, const std::optional<SynthParams>& params) {
    if (m_persists) {
        m_customPresets = m_preferences.changeCustomPreset(name, params);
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

void VoiceModel::checkUpdate(const QUrl& url) {
    UpdateCheck::start(url, QStringLiteral(VANTREL_VERSION), pageURL(), this,
                       [this](const QUrl& target) { setUpdateAvailable(target); });
}
