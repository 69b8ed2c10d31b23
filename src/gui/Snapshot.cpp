#include "Snapshot.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "ContentView.h"
#include "G2P.h"
#include "Synth.h"
#include "Theme.h"
#include "VoiceModel.h"

namespace {

constexpr int settleMs = 600;

int fail(const std::string& message) {
    CommandLine::printLine("error: " + message);
    return 1;
}

// Writes bytes to path, replacing a file that is there; returns the system's
// reason on failure. Unbuffered, so a failed write reports that reason; a
// file this call created is removed again, so no partial image is left where
// there was none.
std::optional<std::string> writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    const bool created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!created && file.exists()) file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (!file.isOpen()) return file.errorString().toStdString();
    // A short write says nothing of why; the next one fails with the reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) break;
        done += n;
    }
    std::optional<std::string> failure;
    if (done < bytes.size()) failure = file.errorString().toStdString();
    file.close();  // forgets the write's error, and may report one of its own
    if (!failure && file.error() != QFileDevice::NoError) failure = file.errorString().toStdString();
    if (failure && created) file.remove();
    return failure;
}

}  // namespace

namespace Snapshot {

int run(char* argv0) {
    // Nothing of Qt's own may reach the terminal, and no display is needed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantrel");
    Theme::installStyle();

    VoiceModel model(false, false);
    model.setParams(CommandLine::paramsFromFlags());
    if (const auto text = CommandLine::flagValue("--text")) model.setText(QString::fromStdString(*text));
    if (model.readoutPending()) model.updatePhonemes();  // the picture shows it
    model.setLastBuffer(Synth::render(G2P::convert(model.text().toStdString()), model.params()));

    ContentView view(&model);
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

    const std::string path = *CommandLine::flagValue("--snapshot");
    if (const auto error = writeFile(QString::fromStdString(path), png)) return fail(*error);

    CommandLine::printLine("wrote " + path + " (" + std::to_string(image.width()) + "x" +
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
