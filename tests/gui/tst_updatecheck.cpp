// The update check: the manifest rules, and the whole check against an HTTP
// server on the loopback interface run by this test.
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "UpdateCheck.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

// The fallback target handed to UpdateCheck where a test builds or calls it directly; checks
// started through VoiceModel are expected to fall back on VoiceModel::pageURL() instead.
const QUrl page(QStringLiteral("https://vantrel.example/apps/vantrel/"));

// Answers every request for the manifest in one of four ways.
class ManifestServer : public QObject {
public:
    // Endless and huge share stream() and differ in the announced length: huge sends a
    // Content-Length and stops there, endless sends none, so the client cannot tell beforehand how
    // much will come.
    enum class Mode { answer, silent, endless, huge };
    static constexpr qint64 hugeBytes = 100 * 1024 * 1024;

    Mode mode = Mode::answer;
    QByteArray status = "200 OK";
    QByteArray body;
    // Goes up once the blank line that ends the request's headers has arrived, so a test can wait
    // on it to know the client is now waiting for an answer.
    int requests = 0;
    // Connections that ended without respond() having run. The silent and streaming modes never
    // end one themselves, so there a count of 1 means the client hung up.
    int closedByClient = 0;
    qint64 streamed = 0;  // bytes of the endless or huge body handed to the network

    ManifestServer() {
        // With no port given the system picks a free one, so url() has an address only after this
        // call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/updates/vantrel.json").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;

    void serve(QTcpSocket* socket) {
        // The socket would otherwise belong to m_server; here it lives until it is deleted with
        // this object.
        socket->setParent(this);
        // A request may arrive in several pieces, so the bytes are gathered across readyRead
        // signals. The lambda shares ownership of the buffer, which therefore lasts as long as the
        // connection to the signal.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n")) return;
            ++requests;
            if (mode == Mode::answer)
                respond(socket);
            else if (mode == Mode::silent)
                return;  // holds the answer back
            else
                stream(socket, mode == Mode::huge ? hugeBytes : -1);
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (socket->property("answered").isNull()) ++closedByClient;
        });
    }

    void respond(QTcpSocket* socket) {
        // Set before anything is sent or closed, because the disconnected handler reads it to tell
        // this server's own close from the client's.
        socket->setProperty("answered", true);
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes have been written, so the body is not cut short.
        socket->disconnectFromHost();
    }

    // A body of the given length, or without end when it is negative, sent
    // in pieces as fast as the client takes them.
    void stream(QTcpSocket* socket, qint64 length) {
        // An HTTP/1.1 body with neither a length nor chunked encoding runs until the connection
        // closes, which is what makes the endless one endless.
        const QByteArray announced =
            length < 0 ? QByteArray() : "Content-Length: " + QByteArray::number(length) + "\r\n";
        // The opening of a manifest with a newer version and a string left open, so the letters
        // that follow only lengthen that string.
        const QByteArray start = "{\"version\": \"9.0\", \"x\": \"";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + announced + "\r\n" + start);
        streamed = start.size();
        // A child of the socket, so it cannot outlive it; it is also stopped on disconnect, so
        // nothing is written to a closed connection.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, length] {
            // Holding back while 256 KiB wait unsent keeps this side's buffer small and makes
            // streamed follow what the client really takes. A length of -1 never equals streamed,
            // so the endless body goes on.
            if (socket->bytesToWrite() >= 256 * 1024 || streamed == length) return;
            // The last piece is cut to fit. The opening is 25 bytes, so if each write is taken
            // whole, the 104857600 bytes of the huge body need 6399 full pieces and one of 16359.
            const qint64 piece = length < 0 ? 16 * 1024 : std::min<qint64>(16 * 1024, length - streamed);
            streamed += socket->write(QByteArray(piece, 'a'));
        });
        connect(socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
        timer->start(1);
    }
};

// The model's check is over once it has released its network manager.
bool checkFinished(const VoiceModel& model) {
    // A model without a check gives false, so a check that was never made fails the wait instead
    // of passing for a finished one.
    const auto* check = model.findChild<UpdateCheck*>();
    return check && check->isFinished() && model.findChildren<QNetworkAccessManager*>().isEmpty();
}

}  // namespace

// The tests climb from the pure functions, fed by tables, to whole checks over loopback. Server
// and client share one thread, so nothing moves between them until a QTRY macro runs the event
// loop; a plain comparison straight after start() would see no traffic.
class tst_UpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void isVersion_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << "1.3.1"
                               << "1.3.0" << true;
        // Both sides count as 1.3.0, and equal is not newer.
        QTest::newRow("missing part is 0") << "1.3"
                                           << "1.3.0" << false;
        QTest::newRow("extra part") << "1.3.0.1"
                                    << "1.3.0" << true;
        // As text "10" sorts before "3"; as numbers 10 is above 3.
        QTest::newRow("numeric, not textual") << "1.10.0"
                                              << "1.3.0" << true;
        QTest::newRow("older") << "1.2.9"
                               << "1.3.0" << false;
        QTest::newRow("major only") << "2"
                                    << "1.3.0" << true;
        // The parts are 1 and 4, and 4 is above 3. Were the empty part read as 0, the version
        // would be 1.0.4 and older.
        QTest::newRow("empty part dropped") << "1..4"
                                            << "1.3.0" << true;
        QTest::newRow("leading v counts as 0") << "v2.0"
                                               << "1.3.0" << false;
        // The part "4beta" is no number and becomes 0, so 1.0 is compared with 1.3.0.
        QTest::newRow("beta suffix counts as 0") << "1.4beta"
                                                 << "1.3.0" << false;
        // "+4" is read as 4; taken as 0 it would give false.
        QTest::newRow("plus sign") << "1.+4"
                                   << "1.3.0" << true;
        QTest::newRow("negative") << "1.-4"
                                  << "1.3.0" << false;
        // Twenty nines do not fit in 64 bits. The part becomes 0 rather than the largest number,
        // which would have been newer.
        QTest::newRow("past 64 bits counts as 0") << "99999999999999999999"
                                                  << "1.3.0" << false;
        QTest::newRow("equal") << "1.3.0"
                               << "1.3.0" << false;
        QTest::newRow("both empty") << ""
                                    << "" << false;
    }
    void isVersion() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(UpdateCheck::isVersion(a, b), newer);
    }

    void evaluate_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QUrl>("target");  // empty: nothing announced
        const QUrl none;
        QTest::newRow("newer, no url") << QByteArray("{\"version\": \"1.4.0\"}") << page;
        QTest::newRow("newer, https url")
            << QByteArray("{\"version\": \"1.4.0\", \"url\": \"https://example.org/get?v=1.4\"}")
            << QUrl(QStringLiteral("https://example.org/get?v=1.4"));
        QTest::newRow("newer, http url") << QByteArray("{\"version\": \"1.4\", \"url\": \"http://example.org/\"}")
                                         << QUrl(QStringLiteral("http://example.org/"));
        QTest::newRow("other members") << QByteArray("{\"notes\": \"faster\", \"version\": \"2.0\"}") << page;
        QTest::newRow("equal") << QByteArray("{\"version\": \"1.3.0\"}") << none;
        QTest::newRow("older") << QByteArray("{\"version\": \"1.2.99\", \"url\": \"https://example.org/\"}") << none;
        QTest::newRow("no version") << QByteArray("{\"url\": \"https://example.org/\"}") << none;
        // The version alone would be announced, but one member that is not a string voids the
        // whole manifest, even a member the check has no use for.
        QTest::newRow("numeric member") << QByteArray("{\"version\": \"1.4.0\", \"build\": 7}") << none;
        QTest::newRow("null member") << QByteArray("{\"version\": \"1.4.0\", \"url\": null}") << none;
        QTest::newRow("numeric version") << QByteArray("{\"version\": 2}") << none;
        QTest::newRow("nested object") << QByteArray("{\"version\": \"1.4.0\", \"x\": {}}") << none;
        QTest::newRow("array") << QByteArray("[{\"version\": \"1.4.0\"}]") << none;
        QTest::newRow("bare string") << QByteArray("\"1.4.0\"") << none;
        QTest::newRow("not JSON") << QByteArray("<html>1.4.0</html>") << none;
        QTest::newRow("truncated") << QByteArray("{\"version\": \"1.4.0\"") << none;
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("invalid UTF-8") << QByteArray("{\"version\": \"1.4.0\", \"x\": \"\xff\"}") << none;
        // A string that is no usable web address does not void the manifest, as a null does: the
        // update is still announced, with the fallback page as its target.
        const char* unsafe[] = {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.org/v.zip", "/download",
                                "//example.org/get",   "https:///no-host",   "https://exa mple.org/",   ""};
        for (const char* url : unsafe) {
            QTest::newRow(qPrintable(QStringLiteral("url %1").arg(QString::fromUtf8(url))))
                << QByteArray("{\"version\": \"1.4.0\", \"url\": \"") + url + "\"}" << page;
        }
    }
    void evaluate() {
        QFETCH(QByteArray, body);
        QFETCH(QUrl, target);
        // No result becomes an empty QUrl here, which matches the rows that expect none.
        QCOMPARE(UpdateCheck::evaluate(body, QStringLiteral("1.3.0"), page).value_or(QUrl()), target);
    }

    void checkAtCreation_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QUrl>("target");
        QTest::newRow("newer") << QByteArray("200 OK") << QByteArray("{\"version\": \"1.4.0\"}")
                               << VoiceModel::pageURL();
        QTest::newRow("newer, url") << QByteArray("200 OK")
                                    << QByteArray("{\"version\": \"1.4.0\", \"url\": \"https://example.org/v\"}")
                                    << QUrl(QStringLiteral("https://example.org/v"));
        QTest::newRow("unsafe url") << QByteArray("200 OK")
                                    << QByteArray("{\"version\": \"1.4.0\", \"url\": \"javascript:x()\"}")
                                    << VoiceModel::pageURL();
        // The body decides, not the status: a 404 carrying a newer version is announced like any
        // other answer.
        QTest::newRow("status not examined")
            << QByteArray("404 Not Found") << QByteArray("{\"version\": \"1.4.0\"}") << VoiceModel::pageURL();
        QTest::newRow("equal") << QByteArray("200 OK") << QByteArray("{\"version\": \"1.3.0\"}") << QUrl();
        QTest::newRow("older") << QByteArray("200 OK") << QByteArray("{\"version\": \"1.2\"}") << QUrl();
        QTest::newRow("numeric member") << QByteArray("200 OK") << QByteArray("{\"version\": \"1.4.0\", \"size\": 1}")
                                        << QUrl();
        QTest::newRow("not JSON") << QByteArray("200 OK") << QByteArray("Service Unavailable") << QUrl();
    }
    void checkAtCreation() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QUrl, target);
        ManifestServer server;
        server.status = status;
        server.body = body;
        // Creating the model starts the check, so the server's status and body must be set by now.
        VoiceModel model(true, false, nullptr, server.url());
        // Attached in time although the check has started, since the answer can only arrive once
        // the wait below runs the event loop.
        QSignalSpy announced(&model, &VoiceModel::updateAvailableChanged);
        QTRY_VERIFY(checkFinished(model));
        QCOMPARE(server.requests, 1);
        QCOMPARE(model.updateAvailable().value_or(QUrl()), target);
        QCOMPARE(announced.count(), target.isEmpty() ? 0 : 1);
    }

    void noServer() {
        QTcpServer closed;
        // Listening and closing again yields a port that was free a moment ago, where a connection
        // should be refused.
        closed.listen(QHostAddress::LocalHost);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/updates/vantrel.json").arg(closed.serverPort()));
        closed.close();
        VoiceModel model(true, false, nullptr, url);
        QTRY_VERIFY(checkFinished(model));
        QVERIFY(!model.updateAvailable());
    }

    void silentServerIsGivenUp() {
        ManifestServer server;
        server.mode = ManifestServer::Mode::silent;
        UpdateCheck check(server.url(), QStringLiteral("1.3.0"), page, nullptr, 300);
        QSignalSpy found(&check, &UpdateCheck::found);
        check.start();
        // The server never closes this connection, so only the check giving up can bring the count
        // to 1.
        QTRY_COMPARE_WITH_TIMEOUT(server.closedByClient, 1, 5000);
        QTRY_VERIFY(check.isFinished());
        QCOMPARE(found.count(), 0);
    }

    void oversizedBodyIsCutOff_data() {
        QTest::addColumn<ManifestServer::Mode>("mode");
        QTest::newRow("endless") << ManifestServer::Mode::endless;
        QTest::newRow("100 MB") << ManifestServer::Mode::huge;
    }
    void oversizedBodyIsCutOff() {
        QFETCH(ManifestServer::Mode, mode);
        ManifestServer server;
        server.mode = mode;
        UpdateCheck check(server.url(), QStringLiteral("1.3.0"), page);
        QSignalSpy found(&check, &UpdateCheck::found);
        check.start();
        QTRY_COMPARE_WITH_TIMEOUT(server.closedByClient, 1, 5000);
        QTRY_VERIFY(check.isFinished());
        QCOMPARE(found.count(), 0);
        // Given up after the first pieces, long before the body could have
        // piled up in memory.
        QVERIFY2(server.streamed < 16 * 1024 * 1024, qPrintable(QString::number(server.streamed)));
    }

    // The model goes while the server holds its answer back: the transfer
    // goes with it.
    void modelGoneBeforeTheAnswer() {
        ManifestServer server;
        server.mode = ManifestServer::Mode::silent;
        server.body = "{\"version\": \"1.4.0\"}";
        auto model = std::make_unique<VoiceModel>(true, false, nullptr, server.url());
        // The request must have reached the server first; a model destroyed earlier might leave no
        // connection whose closing could be counted.
        QTRY_COMPARE(server.requests, 1);
        model.reset();
        QTRY_COMPARE(server.closedByClient, 1);
    }
};

// Runs on a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
