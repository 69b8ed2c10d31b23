#include "Snapshot.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <string>

#include "ContentView.h"
#include "Engine.h"
#include "GuiRequest.h"
#include "OutputFile.h"
#include "Presets.h"
#include "PrintablePath.h"
#include "SpeechService.h"
#include "Theme.h"
#include "Unicode.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

constexpr int settleMs = 600;

void printLine(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

}  // namespace

namespace Snapshot {

int run(const GuiRequest& request) {
    SynthParams voice;
    if (request.preset) {
        const SynthParams* stock = Presets::findStockAnyCase(*request.preset);
        if (!stock) {
            printLine(stdout, Presets::unknownPresetLine(*request.preset));
            return 1;
        }
        voice = *stock;
    }
    // A PNG written to standard output stands alone there: no summary, and
    // errors go to standard error.
    const std::string& path = request.snapshotPath;
    std::FILE* messages = OutputFile::namesStandardOutput(path) ? stderr : stdout;
    const auto fail = [messages](const std::string& message) {
        printLine(messages, "error: " + message);
        return 1;
    };

    // Nothing of Qt's own may reach the terminal, and no display is needed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char* argv[] = {request.programName, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantrel");
    Theme::installStyle();

    VoiceModel model(false, false);
    model.setParams(voice);
    if (request.text) model.setText(QString::fromStdString(*request.text));
    if (model.readoutPending()) model.updatePhonemes();  // the picture shows it
    // The screen shows what SPEAK would play: of a text of many hours, the first.
    Engine engine;
    model.setLastBuffer(SpeechService::renderWhole(engine, model.text(), model.params(), Engine::TooLong::cut).samples);

    ContentView view(&model);
    // The menu shows the voice, as if chosen there.
    if (request.preset) view.setPresetSelection(QString::fromStdString(Unicode::toUpper(*request.preset)));
    view.setFixedSize(size);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    const QImage image = settleAndGrab(view);
    if (image.isNull()) return fail("could not create bitmap");

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return fail("could not encode png");

    OutputFile file(path);
    file.write(png.constData(), std::size_t(png.size()));
    if (!file.commit()) {
        // A reader that went away ends the run quietly.
        if (messages == stderr && file.error() == EPIPE) return 1;
        return fail(printablePath(path) + ": " + file.errorText());
    }
    if (messages == stdout)
        printLine(stdout, "wrote " + printablePath(path) + " (" + std::to_string(image.width()) + "x" +
                              std::to_string(image.height()) + ")");
    return 0;
}

QImage settleAndGrab(QWidget& view) {
    QEventLoop settle;
    QTimer::singleShot(settleMs, &settle, &QEventLoop::quit);
    settle.exec();
    QImage image = view.grab(view.rect()).toImage();
    // An open drop-down list is a window of its own, drawn where it lies.
    for (QWidget* popup : QApplication::topLevelWidgets()) {
        if (popup == &view || !popup->isVisible() || !(popup->windowFlags() & Qt::Popup)) continue;
        QPainter painter(&image);
        painter.drawPixmap(view.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    return image;
}

}  // namespace Snapshot
