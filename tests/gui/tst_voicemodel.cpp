// The voice model against a real preferences file in a private config folder.
// "Restarts" are separate processes: this program run with --child.
#include <sys/stat.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "AudioPlayer.h"
#include "ContentView.h"
#include "ElidedLabel.h"
#include "LiveRendering.h"
#include "Presets.h"
#include "Synth.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

const QString storeFile = QStringLiteral("vantrel/preferences.json");
// Where earlier versions kept the same entries, as Qt settings.
const QString earlierFile = QStringLiteral("vantrel/vantrel.conf");

SynthParams edited() {
    SynthParams p;
    p.pitch = 200;
    p.flange = 0.25;
    p.harmony = "minor";
    return p;
}

// Child modes. "edit TEXT": a persisting model takes TEXT, the edited voice
// and a saved voice "robot", then the process is killed on the spot.
// "dump": prints what a fresh model loads, as one JSON object.
// "change NAME...": a persisting model loads the store, says "ready" and
// waits for a line; then it saves the voice of each NAME (pitch = its index
// + 100), or deletes it when NAME begins with "-", and says "done".
int runChild(const QStringList& args) {
    if (args.value(0) == QLatin1String("change")) {
        VoiceModel model(false, true);
        QTextStream out(stdout);
        out << "ready" << Qt::endl;
        QTextStream(stdin).readLine();
        for (qsizetype i = 1; i < args.size(); ++i) {
            if (args[i].startsWith(u'-')) {
                model.deleteCustomPreset(args[i].mid(1));
                continue;
            }
            SynthParams voice;
            voice.pitch = double(100 + i);
            model.setParams(voice);
            model.saveCustomPreset(args[i]);
        }
        out << "done" << Qt::endl;
        return 0;
    }
    if (args.value(0) == QLatin1String("edit")) {
        VoiceModel model(false, true);
        model.setText(args.value(1));
        model.setParams(edited());
        model.saveCustomPreset(QStringLiteral("robot"));
        std::raise(SIGKILL);
    }
    VoiceModel model(false, false);
    const nlohmann::json dump = {{"text", model.text().toStdString()},
                                 {"params", encodeParams(model.params())},
                                 {"custom", encodePresetMap(model.customPresets())}};
    std::puts(dump.dump().c_str());
    return 0;
}

// A store file with the text "Hi." and the given params JSON.
QByteArray storeWithParams(const QByteArray& json) { return "{\"lastText\": \"Hi.\", \"lastParams\": " + json + "}"; }

struct Loaded {
    QString text;
    SynthParams params;
    PresetMap custom;
};

Loaded loadInChild() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("dump")});
    child.waitForFinished();
    const auto dump = nlohmann::json::parse(child.readAllStandardOutput().toStdString());
    return {QString::fromStdString(dump["text"].get<std::string>()), *decodeParams(dump["params"].get<std::string>()),
            *decodePresetMap(dump["custom"].get<std::string>())};
}

// A process of "change" mode, started and waiting until it has loaded the store.
std::unique_ptr<QProcess> startChanging(const QStringList& names) {
    auto child = std::make_unique<QProcess>();
    child->start(QCoreApplication::applicationFilePath(),
                 QStringList{QStringLiteral("--child"), QStringLiteral("change")} + names);
    while (!child->canReadLine() && child->waitForReadyRead(10000)) {
    }
    if (child->readLine() != "ready\n") qFatal("a child did not load the store");
    return child;
}

void letFinish(QProcess& child) {
    child.write("go\n");
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAll(), QByteArray("done\n"));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Speaks or exports and waits for the outcome, the event loop running.
void finishRendering(VoiceModel& model) { QTRY_VERIFY_WITH_TIMEOUT(!model.rendering(), 120000); }

void editInChild(const QString& text) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("edit"), text});
    child.waitForFinished();
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

}  // namespace

class tst_VoiceModel : public QObject {
    Q_OBJECT

public:
    explicit tst_VoiceModel(const QString& configDir)
        : m_store(QDir(configDir).filePath(storeFile)), m_earlier(QDir(configDir).filePath(earlierFile)) {}

private:
    QString m_store;
    QString m_earlier;

    void writeStore(const QByteArray& json) const {
        QVERIFY(QDir().mkpath(QFileInfo(m_store).path()));
        QFile file(m_store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // The entries as earlier versions stored them, with Qt settings.
    static void writeEarlierSettings(const QList<std::pair<QString, QVariant>>& entries) {
        QSettings settings(QStringLiteral("vantrel"), QStringLiteral("vantrel"));
        for (const auto& [key, value] : entries) settings.setValue(key, value);
        settings.sync();
    }

private slots:
    void init() {
        QDir folder(QFileInfo(m_store).path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            QFileInfo(folder.filePath(name)).isDir() ? QDir(folder.filePath(name)).removeRecursively()
                                                     : folder.remove(name);
    }

    void firstStartUsesDefaultsAndWritesNothing() {
        VoiceModel model(false, true);
        QCOMPARE(model.text(), VoiceModel::defaultText);
        QVERIFY(model.params() == SynthParams{});
        QVERIFY(model.customPresets().empty());
        QCOMPARE(model.phonemeReadout(),
                 QStringLiteral("G R IY T IH NG Z  //  HH Y UW M AX N  //  AY AE M V AE N T R EH L"
                                "  //  AX K AA M P AX L IY T L IY S IH N TH EH Z AY Z D V OY S"));
        QVERIFY(model.lastBuffer().empty());
        QVERIFY(!model.updateAvailable());
        QVERIFY(!QFile::exists(m_store));
    }

    void editsSurviveAKill_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Hello there.");
        QTest::newRow("ini specials") << QStringLiteral("a, b; \"c\" = [d] \\e\nsecond line");
        QTest::newRow("looks like a stored value") << QStringLiteral("@ByteArray(x) @Variant(y)");
        QTest::newRow("unicode and blanks") << QStringLiteral("  Grüße, 世界 👋  ");
        QTest::newRow("empty") << QString();
    }
    void editsSurviveAKill() {
        QFETCH(QString, text);
        editInChild(text);
        const Loaded loaded = loadInChild();
        QCOMPARE(loaded.text, text);
        QVERIFY(loaded.params == edited());
        QCOMPARE(loaded.custom.size(), std::size_t(1));
        QVERIFY(loaded.custom.at("ROBOT") == edited());
    }

    void writesReplaceTheWholeFile() {
        VoiceModel model(false, true);
        model.setText(QStringLiteral("one"));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(m_store).constData(), &before), 0);
        model.setText(QStringLiteral("two"));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(m_store).constData(), &after), 0);
        QVERIFY(before.st_ino != after.st_ino);  // renamed into place, not rewritten
        QCOMPARE(QFileInfo(m_store).dir().entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("preferences.json"), QStringLiteral("preferences.json.lock")}));
    }

    void undecodableEntriesFallBackUntilOverwritten() {
        writeStore(
            "{\"lastText\": 5, \"lastParams\": \"{\\\"pitch\\\": \", \"customPresets\": {\"X\": {\"pitch\": "
            "\"high\"}}}");
        SynthParams changed;
        changed.speed = 1.5;
        {
            VoiceModel model(false, true);
            QCOMPARE(model.text(), VoiceModel::defaultText);
            QVERIFY(model.params() == SynthParams{});
            QVERIFY(model.customPresets().empty());
            model.setParams(changed);
        }
        const Loaded loaded = loadInChild();
        QVERIFY(loaded.params == changed);
        QCOMPARE(loaded.text, VoiceModel::defaultText);
    }

    void outOfRangeParamsStillLoad() {
        writeStore("{\"lastParams\": {\"speed\": 0, \"drive\": 0, \"pitch\": -5}}");
        VoiceModel model(false, false);
        QCOMPARE(model.params().speed, 0.0);
        QCOMPARE(model.params().pitch, -5.0);
        model.speak();  // the synthesiser guards the values
        finishRendering(model);
        QVERIFY(!model.lastBuffer().empty());
    }

    // A store damaged on disk: the model and its window come up on what can
    // still be read, and the next change writes a sound file. A file that
    // is no store at all is said to be so, and kept beside the new one.
    void damagedStoreIsRepairedByTheNextChange_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("custom");
        QTest::addColumn<bool>("keptAside");

        QByteArray garbage(4096, 0);
        QRandomGenerator random(7);
        for (char& byte : garbage) byte = char(random.bounded(256));
        QTest::newRow("binary garbage") << garbage << VoiceModel::defaultText << 110.0 << 0 << true;

        // A whole store, cut off in the middle of its params.
        editInChild(QStringLiteral("Hello there."));
        QFile whole(m_store);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QTest::newRow("cut inside a line")
            << bytes.left(bytes.indexOf("lastParams") + 30) << VoiceModel::defaultText << 110.0 << 0 << true;

        QTest::newRow("huge, zero and negative values")
            << storeWithParams(
                   "{\"pitch\": 1e308, \"speed\": 0, \"glide\": -1e308, \"vibRate\": -5, "
                   "\"drive\": 0, \"ringHz\": 1e308, \"flange\": -1}")
            << QStringLiteral("Hi.") << 1e308 << 0 << false;
        // JSON has neither: an overflowing number and a string stand in.
        QTest::newRow("infinity") << storeWithParams("{\"pitch\": 1e999, \"speed\": 2}") << VoiceModel::defaultText
                                  << 110.0 << 0 << true;
        QTest::newRow("NaN") << storeWithParams("{\"pitch\": \"NaN\", \"speed\": 2}") << QStringLiteral("Hi.") << 110.0
                             << 0 << false;
    }
    void damagedStoreIsRepairedByTheNextChange() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(double, pitch);
        QFETCH(int, custom);
        QFETCH(bool, keptAside);
        writeStore(file);

        VoiceModel model(false, true);
        QSignalSpy failures(&model, &VoiceModel::failed);
        QCOMPARE(model.text(), text);
        QCOMPARE(model.params().pitch, pitch);
        QCOMPARE(int(model.customPresets().size()), custom);
        ContentView view(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.findChild<QPlainTextEdit*>()->toPlainText(), text);
        model.speak();
        finishRendering(model);
        const std::vector<float> spoken = model.lastBuffer().toVector();
        QVERIFY(!spoken.empty());
        QVERIFY(std::all_of(spoken.begin(), spoken.end(), [](float s) { return std::isfinite(s); }));
        QVERIFY(!view.grab().isNull());
        QCOMPARE(failures.count(), keptAside ? 1 : 0);
        if (keptAside) QVERIFY(failures.at(0).at(0).toString().contains(m_store));

        SynthParams changed;
        changed.pitch = 150;
        model.setParams(changed);
        const Loaded loaded = loadInChild();  // the store as the next start reads it
        QCOMPARE(loaded.text, text);
        QVERIFY(loaded.params == changed);
        QCOMPARE(int(loaded.custom.size()), custom);
        QCOMPARE(readFile(m_store + QStringLiteral(".damaged")), keptAside ? file : QByteArray());
        if (keptAside) QVERIFY(failures.constLast().at(0).toString().contains(QStringLiteral(".damaged")));
    }

    // The Qt settings file of earlier versions is read while the store has
    // no file, taken over by the first window that persists, and never
    // changed: taken over once, it is not read again.
    void earlierSettingsAreTakenOverOnce() {
        writeEarlierSettings({{QStringLiteral("lastText"), QStringLiteral("from before, with \"quotes\"")},
                              {QStringLiteral("lastParams"), QByteArray(encodeParams(edited()).c_str())},
                              {QStringLiteral("customPresets"), QByteArray("{\"OLD\": {\"pitch\": 60}}")}});
        const QByteArray earlier = readFile(m_earlier);
        QVERIFY(!earlier.isEmpty());
        {
            VoiceModel model(false, false);
            QCOMPARE(model.text(), QStringLiteral("from before, with \"quotes\""));
            QVERIFY(!QFile::exists(m_store));
        }
        {
            VoiceModel model(false, true);
            QCOMPARE(model.text(), QStringLiteral("from before, with \"quotes\""));
            QVERIFY(model.params() == edited());
            QCOMPARE(model.customPresets().size(), std::size_t(1));
            QCOMPARE(model.customPresets().at("OLD").pitch, 60.0);
            QVERIFY(QFile::exists(m_store));
            model.saveCustomPreset(QStringLiteral("new"));
        }
        QCOMPARE(readFile(m_earlier), earlier);
        writeEarlierSettings({{QStringLiteral("lastText"), QStringLiteral("changed later")}});
        const Loaded loaded = loadInChild();
        QCOMPARE(loaded.text, QStringLiteral("from before, with \"quotes\""));
        QCOMPARE(loaded.custom.size(), std::size_t(2));
        VoiceModel again(false, true);
        QCOMPARE(again.text(), QStringLiteral("from before, with \"quotes\""));
    }

    // A voice saved in another window reaches this one's menu at once, and
    // so does every later one: the store's file is replaced each time.
    void voicesSavedElsewhereAppearAtOnce() {
        VoiceModel model(false, true);
        ContentView view(&model);
        auto* menu = view.findChild<QComboBox*>(QStringLiteral("presetMenu"));
        for (const QString& name : {QStringLiteral("elsewhere"), QStringLiteral("later")}) {
            const auto other = startChanging({name});
            letFinish(*other);
            QTRY_VERIFY_WITH_TIMEOUT(model.customPresets().count(name.toUpper().toStdString()), 10000);
            QVERIFY(menu->findText(QStringLiteral("\u2605 ") + name.toUpper()) >= 0);
        }
        const auto other = startChanging({QStringLiteral("-ELSEWHERE")});
        letFinish(*other);
        QTRY_VERIFY_WITH_TIMEOUT(!model.customPresets().count("ELSEWHERE"), 10000);
        QCOMPARE(menu->findText(QStringLiteral("\u2605 ELSEWHERE")), -1);
    }

    // Without a sound server SPEAK still renders the whole text, unpaced,
    // and the screen has all of it; the footer says why nothing is heard.
    void speakWithoutASoundServer() {
        VoiceModel model(false, false);
        ContentView view(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QString text = QStringLiteral("Hello there. ").repeated(20);  // longer than the rendering runs ahead
        model.setText(text);
        QSignalSpy unheard(&model, &VoiceModel::unheard);
        model.speak();
        finishRendering(model);
        QCOMPARE(unheard.count(), 1);
        QCOMPARE(unheard[0].first().toString(), QStringLiteral("NO SOUND: NO SOUND SERVER TO PLAY ON"));
        QVERIFY(model.lastBuffer().finished());
        QVERIFY(model.lastBuffer().toVector() == liveRendering(text, model.params()));
        auto* notice = view.findChild<ElidedLabel*>("notice");
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), unheard[0].first().toString());
    }

    void modelWithoutPersistenceNeverWrites() {
        editInChild(QStringLiteral("stored"));
        QFile file(m_store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        const QDateTime modified = QFileInfo(m_store).lastModified();

        VoiceModel model(false, false);
        QCOMPARE(model.text(), QStringLiteral("stored"));
        QVERIFY(model.params() == edited());
        QCOMPARE(model.customPresets().size(), std::size_t(1));
        model.setText(QStringLiteral("changed"));
        model.setParams(SynthParams{});
        model.saveCustomPreset(QStringLiteral("another"));
        model.deleteCustomPreset(QStringLiteral("ROBOT"));

        file.seek(0);
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QFileInfo(m_store).lastModified(), modified);
    }

    void readoutJoinsClauses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readout");
        QTest::newRow("two clauses") << "Hello, world."
                                     << "HH EH L OW  //  W ER L D";
        QTest::newRow("word gaps dropped") << "I am"
                                           << "AY AE M";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("punctuation only") << "?!, ..."
                                          << "";
    }
    void readoutJoinsClauses() {
        QFETCH(QString, text);
        QFETCH(QString, readout);
        VoiceModel model(false, false);
        QSignalSpy textChanges(&model, &VoiceModel::textChanged);
        QSignalSpy readoutChanges(&model, &VoiceModel::phonemeReadoutChanged);
        model.setText(text);
        QCOMPARE(model.phonemeReadout(), readout);
        QCOMPARE(textChanges.count(), 1);
        QCOMPARE(readoutChanges.count(), 1);
    }

    // A long text is transcribed off the keystroke: the readout follows,
    // and the last of a burst of edits is what it shows. It holds the start
    // of the transcription, as much as any screen can show.
    void longTextReadoutFollows() {
        QString text;
        while (text.size() <= VoiceModel::inlineReadoutLimit) text += QStringLiteral("Hello, world. ");
        QStringList clauses;
        for (qsizetype i = 0; i < text.size() / 14; ++i) clauses << QStringLiteral("HH EH L OW  //  W ER L D");
        const QString expected = clauses.join(QStringLiteral("  //  "));
        QVERIFY(expected.size() > VoiceModel::readoutLength);
        VoiceModel model(false, false);
        model.setText(text);
        QVERIFY(model.readoutPending());
        model.setText(QStringLiteral("I am. ") + text);  // while the first runs
        QTRY_VERIFY(!model.readoutPending());
        QVERIFY(model.phonemeReadout() == (QStringLiteral("AY AE M  //  ") + expected).left(VoiceModel::readoutLength));

        model.setText(QStringLiteral("I am"));  // short again: at once
        QCOMPARE(model.phonemeReadout(), QStringLiteral("AY AE M"));
    }

    // However long the text, the readout is its start: texts read in
    // prefixes of the whole, and a word without end.
    void readoutOfAHugeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");  // the readout repeats it
        QTest::newRow("4 MB of clauses") << QStringLiteral("Hello, world. ").repeated(300'000)
                                         << QStringLiteral("HH EH L OW  //  W ER L D  //  ");
        QTest::newRow("one line of 4 MB")
            << QStringLiteral("hello world ").repeated(350'000) << QStringLiteral("HH EH L OW W ER L D ");
        QTest::newRow("one word of 4 MB") << QString(4'000'000, QLatin1Char('x')) << QStringLiteral("EH K S ");
    }
    void readoutOfAHugeText() {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        VoiceModel model(false, false);
        model.setText(text);
        QTRY_VERIFY_WITH_TIMEOUT(!model.readoutPending(), 60000);
        const QString readout = model.phonemeReadout();
        QCOMPARE(readout.size(), VoiceModel::readoutLength);
        QVERIFY(readout == unit.repeated(VoiceModel::readoutLength / unit.size() + 1).left(VoiceModel::readoutLength));
    }

    // Edits of a long text reach the store once typing pauses, and at the
    // latest when the model goes.
    void longTextEditsAreStored() {
        const QString text(VoiceModel::inlineReadoutLimit + 10, QLatin1Char('a'));
        {
            VoiceModel model(false, true);
            model.setText(text);
            QTRY_VERIFY(loadInChild().text == text);
            model.setText(text + QStringLiteral("b"));
        }
        QVERIFY(loadInChild().text == text + QStringLiteral("b"));
    }

    void exportWritesCurrentTextAndKeepsLastBuffer() {
        QTemporaryDir out;
        VoiceModel model(false, false);
        // The save dialog opens in the music folder at first, else at home.
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        QCOMPARE(model.exportFolder(), QFileInfo(music).isDir() ? music : QDir::homePath());
        model.setText(QStringLiteral("first words"));
        model.speak();
        finishRendering(model);
        const std::vector<float> spoken = model.lastBuffer().toVector();
        QVERIFY(!spoken.empty());

        // The text and voice of a reference file made by an independent
        // implementation. The work is done off this thread: the call
        // returns before the file is there.
        model.setText(QStringLiteral("Greetings, human. I am Vantrel, a completely synthesized voice."));
        model.setParams(*Presets::findStock("DEEP THOUGHT"));
        const QString path = out.filePath(QStringLiteral("out.wav"));
        model.chooseSavePath = [&] { return path; };
        model.exportWav();
        QVERIFY(model.rendering());
        finishRendering(model);

        const QByteArray expected = readFile(QStringLiteral(VANTREL_GOLDEN_DIR "/greetings-deep-thought.wav"));
        QVERIFY(expected.size() > 44);
        QVERIFY(readFile(path) == expected);  // no QCOMPARE: a mismatch would print half a megabyte
        QVERIFY(model.lastBuffer().toVector() == spoken);
        // Then where the last file went.
        QCOMPARE(model.exportFolder(), QFileInfo(path).absolutePath());

        // Cancelled: nothing is written and nothing said. A place that cannot
        // be written: nothing is written, and the user is told where and why.
        QSignalSpy failures(&model, &VoiceModel::failed);
        model.chooseSavePath = [] { return QString(); };
        model.exportWav();
        QVERIFY(!model.rendering());
        QCOMPARE(failures.count(), 0);
        const QString missing = out.filePath(QStringLiteral("missing/out.wav"));
        model.chooseSavePath = [&] { return missing; };
        model.exportWav();
        finishRendering(model);
        model.chooseSavePath = [] { return QStringLiteral("/dev/full"); };
        model.exportWav();
        finishRendering(model);
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("out.wav")});
        QCOMPARE(failures.count(), 2);
        QCOMPARE(failures[0].first().toString(), "EXPORT WAV FAILED: " + missing + ": No such file or directory");
        QCOMPARE(failures[1].first().toString(),
                 QStringLiteral("EXPORT WAV FAILED: /dev/full: No space left on device"));
    }

    // An export replaced by a SPEAK, or stopped, before its file is written
    // writes nothing and says so; the SPEAK goes ahead.
    void replacedExportWritesNothingAndSaysSo() {
        QTemporaryDir out;
        VoiceModel model(false, false);
        QString text;
        while (text.size() < 20'000) text += QStringLiteral("The quick brown fox jumps over a lazy dog. ");
        model.setText(text);
        QSignalSpy failures(&model, &VoiceModel::failed);
        QSignalSpy buffers(&model, &VoiceModel::lastBufferChanged);
        const QString first = out.filePath(QStringLiteral("first.wav"));
        const QString second = out.filePath(QStringLiteral("second.wav"));
        model.chooseSavePath = [&] { return first; };
        model.exportWav();
        model.setText(QStringLiteral("Hello."));
        model.speak();
        finishRendering(model);
        QCOMPARE(buffers.count(), 2);  // the SPEAK's samples, then all of them
        model.setText(text);
        model.chooseSavePath = [&] { return second; };
        model.exportWav();
        model.stop();
        QTRY_COMPARE(failures.count(), 2);
        QCOMPARE(failures[0].first().toString(), "EXPORT WAV CANCELLED: " + first);
        QCOMPARE(failures[1].first().toString(), "EXPORT WAV CANCELLED: " + second);
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(buffers.count(), 2);
    }

    // Far more text than one rendering may hold (about twenty hours): SPEAK
    // plays the first hour and says that it does; EXPORT WAV writes nothing
    // and says why. The text itself is stored whole.
    void hugeTextSpeaksItsFirstHour() {
        QString text;
        while (text.size() < 1'000'000) text += QStringLiteral("The quick brown fox jumps over a lazy dog. ");
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("long.wav"));
        {
            VoiceModel model(false, true);
            QSignalSpy failures(&model, &VoiceModel::failed);
            QSignalSpy buffers(&model, &VoiceModel::lastBufferChanged);
            model.setText(text);
            model.chooseSavePath = [&] { return path; };
            model.exportWav();
            finishRendering(model);
            QCOMPARE(failures.count(), 1);
            QCOMPARE(failures[0].first().toString(),
                     QStringLiteral("THE TEXT IS TOO LONG: ONE RENDERING HOLDS AT MOST 60 MINUTES OF AUDIO"));
            QCOMPARE(buffers.count(), 0);

            model.speak();
            finishRendering(model);
            QCOMPARE(failures.count(), 2);
            QCOMPARE(failures[1].first().toString(),
                     QStringLiteral("THE TEXT IS TOO LONG: SPEAKING ONLY THE FIRST 60 MINUTES OF AUDIO"));
            QCOMPARE(buffers.count(), 2);
            QCOMPARE(model.lastBuffer().size(), std::size_t(60 * 60 * 44100));
        }
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(loadInChild().text == text);  // no QCOMPARE: a mismatch would print a megabyte
    }

    void savableName_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");  // null: not savable
        QTest::newRow("trimmed, upper-cased") << " \t deep voice \n"
                                              << "DEEP VOICE";
        QTest::newRow("full case mapping") << "straße"
                                           << "STRASSE";
        QTest::newRow("blanks only") << "  \n " << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("stock name") << "classic" << QString();
        QTest::newRow("stock name, mixed case") << "Deep Thought" << QString();
        // Names a user could take for another voice's.
        QTest::newRow("stock name with inner blank change") << "deep  thought" << QString();
        QTest::newRow("stock name without its blank") << "DeepThought" << QString();
        QTest::newRow("saved name with a blank more") << "ro bot" << QString();
        QTest::newRow("saved name itself: replaces it") << "robot"
                                                        << "ROBOT";
        QTest::newRow("the menu's star") << "\u2605 mine" << QString();
        QTest::newRow("forty characters") << QString(40, QChar('x')) << QString(40, QChar('X'));
        QTest::newRow("forty-one characters") << QString(41, QChar('x')) << QString();
        QTest::newRow("forty characters beyond the BMP")
            << QString("\U0001F600").repeated(40) << QString("\U0001F600").repeated(40);
    }
    void savableName() {
        QFETCH(QString, raw);
        QFETCH(QString, name);
        VoiceModel model(false, false);
        model.saveCustomPreset(QStringLiteral("robot"));
        QCOMPARE(model.savableName(raw).value_or(QString()), name);
        QCOMPARE(model.checkName(raw).refusal.isEmpty(), !name.isNull());
    }

    void customPresetsSaveReplaceAndDelete() {
        VoiceModel model(false, true);
        QSignalSpy changes(&model, &VoiceModel::customPresetsChanged);
        model.setParams(edited());
        QCOMPARE(model.saveCustomPreset(QStringLiteral("robot")), QStringLiteral("ROBOT"));
        SynthParams other;
        other.pitch = 90;
        model.setParams(other);
        QCOMPARE(model.saveCustomPreset(QStringLiteral("Robot")), QStringLiteral("ROBOT"));
        QCOMPARE(model.customPresets().size(), std::size_t(1));
        QVERIFY(model.paramsForPreset(QStringLiteral("ROBOT")) == other);
        QVERIFY(!model.saveCustomPreset(QStringLiteral("sprite")));
        QCOMPARE(changes.count(), 2);

        model.deleteCustomPreset(QStringLiteral("ROBOT"));
        QVERIFY(model.customPresets().empty());
        QVERIFY(!model.paramsForPreset(QStringLiteral("ROBOT")));
        QVERIFY(loadInChild().custom.empty());
    }

    void deletingAnUnknownNameStillWrites() {
        VoiceModel model(false, true);
        QVERIFY(!QFile::exists(m_store));
        model.deleteCustomPreset(QStringLiteral("NOPE"));
        QVERIFY(QFile::exists(m_store));
        QVERIFY(loadInChild().custom.empty());
    }

    void stockPresetsWinLookups() {
        writeStore("{\"customPresets\": {\"CLASSIC\": {\"pitch\": 300}, \"classic\": {\"pitch\": 250}}}");
        VoiceModel model(false, false);
        QVERIFY(model.paramsForPreset(QStringLiteral("CLASSIC")) == SynthParams{});
        QCOMPARE(model.paramsForPreset(QStringLiteral("classic"))->pitch, 250.0);
        QCOMPARE(model.paramsForPreset(QStringLiteral("DEEP THOUGHT"))->pitch, 72.0);
        QVERIFY(!model.paramsForPreset(QStringLiteral("Deep Thought")));
        QCOMPARE(model.paramsForCustomPreset(QStringLiteral("CLASSIC"))->pitch, 300.0);
        QVERIFY(!model.paramsForCustomPreset(QStringLiteral("DEEP THOUGHT")));
    }

    // A saved voice under a stock name (a hand-edited store, or a stock
    // voice added later): its own menu entry gives its own values.
    void savedVoiceUnderAStockNameIsReachable() {
        writeStore("{\"customPresets\": {\"CLASSIC\": {\"pitch\": 300}}}");
        VoiceModel model(false, false);
        ContentView view(&model);
        auto* menu = view.findChild<QComboBox*>(QStringLiteral("presetMenu"));
        auto* remove = view.findChild<QWidget*>(QStringLiteral("delete"));
        view.show();
        menu->setCurrentIndex(menu->findText(QStringLiteral("\u2605 CLASSIC")));
        QCOMPARE(model.params().pitch, 300.0);
        QCOMPARE(menu->currentText(), QStringLiteral("\u2605 CLASSIC"));
        QVERIFY(remove->isVisible());
        menu->setCurrentIndex(menu->findText(QStringLiteral("CLASSIC")));
        QVERIFY(model.params() == SynthParams{});
        QCOMPARE(menu->currentText(), QStringLiteral("CLASSIC"));
        QVERIFY(!remove->isVisible());
        menu->setCurrentIndex(menu->findText(QStringLiteral("\u2605 CLASSIC")));
        QCOMPARE(model.params().pitch, 300.0);
    }

    void storeIsReadableByItsOwnerOnly() {
        const mode_t oldMask = ::umask(022);
        {
            VoiceModel model(false, true);
            model.setText(QStringLiteral("private words"));
        }
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(m_store).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        // A mode the user chose stays through every kind of write.
        QVERIFY(::chmod(QFile::encodeName(m_store).constData(), 0640) == 0);
        {
            VoiceModel model(false, true);
            model.setText(QStringLiteral("more words"));
            model.saveCustomPreset(QStringLiteral("mine"));
        }
        QCOMPARE(::stat(QFile::encodeName(m_store).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0640));
        ::umask(oldMask);
    }

    // Windows in two processes, each loaded before the other saved: neither
    // loses the other's voices, and a deletion takes only its own name.
    void twoProcessesKeepEachOthersVoices() {
        writeStore("{\"customPresets\": {\"OLD\": {\"pitch\": 90}, \"GONE\": {}}}");
        const auto first = startChanging({QStringLiteral("aaa")});
        const auto second = startChanging({QStringLiteral("bbb")});
        const auto third = startChanging({QStringLiteral("-GONE")});
        letFinish(*first);
        letFinish(*third);
        letFinish(*second);
        const PresetMap custom = loadInChild().custom;
        QCOMPARE(custom.size(), std::size_t(3));
        QCOMPARE(custom.at("AAA").pitch, 101.0);
        QCOMPARE(custom.at("BBB").pitch, 101.0);
        QCOMPARE(custom.at("OLD").pitch, 90.0);
    }

    void concurrentSavesAllArrive() {
        std::vector<std::unique_ptr<QProcess>> children;
        QStringList all;
        for (const char* prefix : {"a", "b", "c", "d"}) {
            QStringList names;
            for (int k = 0; k < 6; ++k) names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k);
            all << names;
            children.push_back(startChanging(names));
        }
        for (auto& child : children) child->write("go\n");
        for (auto& child : children) letFinish(*child);
        const PresetMap custom = loadInChild().custom;
        QCOMPARE(int(custom.size()), int(all.size()));
        for (const QString& name : all) QVERIFY2(custom.count(name.toUpper().toStdString()), qPrintable(name));
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(app.arguments().mid(2));
    }
    // The config folder must be in place before anything asks QSettings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    Theme::installStyle();
    tst_VoiceModel test(config.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_voicemodel.moc"
