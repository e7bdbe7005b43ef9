// Result posts meant to exhaust the server: JSON nested without end, a body far over the
// result's size limit, a length of 10 GB declared and never sent. Each is answered with
// an error of its own, nothing is stored, and the server goes on serving.
#include "server/norvalin_server.h"
#include "support/async.h"
#include "support/curl_runner.h"

#include <QTemporaryDir>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <qcoro/qcoroabstractsocket.h>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

int portBase()
{
    // Its own range: the other server tests of this executable use 10000 and 16000 up.
    static const int base = 4000 + int(::getpid() % 1000) * 6;
    return base;
}

QString url(int port, const char *path) { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QLatin1String(path)); }

const QByteArray kValid = R"({"device_name":"Phone","dl_mbps":1,"ul_mbps":2,"ping_ms":3,"jitter_ms":4})";

// A raw exchange: what the server answers to these bytes before it closes or goes quiet.
QCoro::Task<QByteArray> exchange(int port, QByteArray request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!co_await qCoro(socket).waitForConnected(5s)) co_return QByteArray();
    socket.write(request);
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") || socket.bytesAvailable() > 0) {
        if (socket.bytesAvailable() == 0 && !co_await qCoro(socket).waitForReadyRead(5s)) break;
        answer += socket.readAll();
    }
    co_return answer;
}

} // namespace

TEST(HostileResultPost, BoundedAnswersAndTheServerGoesOn)
{
    std::vector<TestResultRecord> results;
    ProtocolHandlers handlers;
    handlers.identitySource = [] { return ServerIdentity{QStringLiteral("Desk"), {}, {}, LinkInfo::unknownLink()}; };
    handlers.onResult = [&](const TestResultRecord &r) { results.push_back(r); };
    NorvalinServer server(std::move(handlers));
    server.firstPort = portBase();
    server.lastPort = portBase() + 5;
    const int port = runTask(server.start());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QByteArray body;
        int status;
        QByteArray reply;
    };
    const QByteArray deepName = "{\"device_name\":" + QByteArray(30000, '[') + QByteArray(30000, ']') + "," +
                                kValid.mid(kValid.indexOf("\"dl_mbps\""));
    const Case cases[] = {
        {"100,000 [ over the size limit", QByteArray(100000, '['), 413, "request body too large"},
        {"60,000 [ under it", QByteArray(60000, '['), 400, R"({"error":"invalid json"})"},
        {"60,000 levels of arrays, closed", QByteArray(30000, '[') + QByteArray(30000, ']'), 400, R"({"error":"invalid json"})"},
        {"a device name nested 30,000 deep", deepName, 400, R"({"error":"invalid device_name"})"},
        {"a body of 10 MiB", "{\"device_name\":\"" + QByteArray(10 << 20, 'x') + "\"}", 413, "request body too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("body"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.body);
        out.close();
        const CurlResult posted = runTask(runCurl({QStringLiteral("--data-binary"), QLatin1Char('@') + file, url(port, "api/result")}, 20s));
        EXPECT_EQ(posted.status, c.status) << posted.stderrText.toStdString();
        EXPECT_EQ(posted.body, c.reply);
    }

    // A length of 10 GB declared, nothing sent: answered at once, not waited for.
    const QByteArray declared = runTask(exchange(port, "POST /api/result HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000000\r\n\r\n"));
    EXPECT_TRUE(declared.startsWith("HTTP/1.1 413")) << declared.left(200).toStdString();

    EXPECT_TRUE(results.empty());
    const CurlResult info = runTask(runCurl({url(port, "api/info")}));
    EXPECT_EQ(info.status, 200);
    const CurlResult accepted = runTask(runCurl({QStringLiteral("--data-binary"), QString::fromLatin1(kValid), url(port, "api/result")}));
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(results.size(), 1u);
    runTask(server.stop());
}
