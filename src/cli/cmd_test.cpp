// `norvalin test HOST[:PORT] [--json]`: one LAN test against a measurement server with
// the engine's default settings. Measures only; nothing is stored or posted.
#include "cli/commands.h"
#include "cli/output.h"
#include "client/test_runner.h"
#include "platform/termination_signals.h"

#include <QUrl>
#include <qcoro/qcorotimer.h>

namespace norvalin::cli {

namespace {

constexpr int kDefaultPort = 52520;
constexpr auto kWindDownLimit = std::chrono::seconds(10);

struct Target {
    QString host;
    int port = kDefaultPort;
    QString baseUrl;
};

QString usageText() { return QStringLiteral("usage: norvalin test HOST[:PORT] [--json]"); }

// "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 address.
std::optional<Target> parseTarget(const QString &text)
{
    Target target;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        target.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
            portText = rest.mid(1);
            if (portText.isEmpty()) return std::nullopt;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        target.host = text.left(colon);
        portText = text.mid(colon + 1);
        if (portText.isEmpty()) return std::nullopt;
    } else {
        target.host = text; // a name, an IPv4 address, or an IPv6 address without a port
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        target.port = portText.toInt(&ok);
        if (!ok || target.port < 1 || target.port > 65535) return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(target.host, QUrl::StrictMode);
    url.setPort(target.port);
    if (target.host.isEmpty() || !url.isValid() || url.host().isEmpty()) return std::nullopt;
    target.host = url.host();
    target.baseUrl = url.toString(QUrl::FullyEncoded);
    return target;
}

QString liveLine(const TestProgress &p)
{
    constexpr int width = 24;
    const int filled = int(std::lround(std::clamp(p.fraction, 0.0, 1.0) * width));
    const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'));
    QString figure;
    switch (p.phase) {
    case TestPhase::ping: figure = QStringLiteral("%1 ms").arg(p.pingMs, 0, 'f', 2); break;
    case TestPhase::download: figure = QStringLiteral("%1 Mbit/s").arg(p.downloadMbps, 0, 'f', 1); break;
    default: figure = QStringLiteral("%1 Mbit/s").arg(p.uploadMbps, 0, 'f', 1); break;
    }
    return QStringLiteral("%1  %2  [%3] %4%")
        .arg(testPhaseName(p.phase), -8)
        .arg(figure, 14)
        .arg(bar)
        .arg(int(p.fraction * 100), 3);
}

} // namespace

QCoro::Task<int> testCommand(QStringList args)
{
    bool json = false;
    std::optional<Target> target;
    int positional = 0;
    for (const QString &arg : args) {
        if (arg == QStringLiteral("--json")) {
            json = true;
        } else if (arg.startsWith(QLatin1Char('-')) || ++positional > 1) {
            printError(usageText());
            co_return kExitUsage;
        } else {
            target = parseTarget(arg.trimmed());
            if (!target) {
                printError(QStringLiteral("norvalin test: not a host or host:port: '%1'").arg(arg));
                printError(usageText());
                co_return kExitUsage;
            }
        }
    }
    if (!target) {
        printError(usageText());
        co_return kExitUsage;
    }

    SpeedTestRunner runner(target->baseUrl);
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::received, &signals, [&runner] { runner.cancel(); });

    std::optional<TestProgress> final;
    TestPhase lastPhase = TestPhase::ping;
    {
        auto sequence = runner.run();
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
            const TestProgress &p = *it;
            if (p.phase == TestPhase::done || p.phase == TestPhase::error) {
                final = p;
                break;
            }
            lastPhase = p.phase;
            if (!runner.isCancelled()) {
                printLiveLine(liveLine(p));
            }
        }
    }
    clearLiveLine();
    // Let the workers of a stopped phase close their connections before the process ends.
    for (auto waited = std::chrono::milliseconds(0); runner.hasActiveWork() && waited < kWindDownLimit;
         waited += std::chrono::milliseconds(20)) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }

    if (!final) {
        // Cancelled (Ctrl-C): the sequence ended without a result.
        if (json) {
            printJson({{"error", "cancelled"}, {"failed_phase", testPhaseName(lastPhase).toStdString()}});
        }
        printError(QStringLiteral("norvalin test: cancelled"));
        co_return kExitFailed;
    }
    if (final->phase == TestPhase::error) {
        const QString text = final->error.value_or(QStringLiteral("unknown failure"));
        const QString phase = testPhaseName(final->failedPhase.value_or(TestPhase::ping));
        if (json) {
            printJson({{"error", text.toStdString()}, {"failed_phase", phase.toStdString()}});
        }
        printError(text);
        co_return kExitFailed;
    }
    if (json) {
        nlohmann::ordered_json out;
        out["download_mbps"] = final->downloadMbps;
        out["upload_mbps"] = final->uploadMbps;
        out["ping_ms"] = final->pingMs;
        out["jitter_ms"] = final->jitterMs;
        out["server"] = {{"host", target->host.toStdString()}, {"port", target->port}};
        printJson(out);
    } else {
        printLine(QStringLiteral("Download  %1 Mbit/s").arg(final->downloadMbps, 0, 'f', 1));
        printLine(QStringLiteral("Upload    %1 Mbit/s").arg(final->uploadMbps, 0, 'f', 1));
        printLine(QStringLiteral("Ping      %1 ms").arg(final->pingMs, 0, 'f', 2));
        printLine(QStringLiteral("Jitter    %1 ms").arg(final->jitterMs, 0, 'f', 2));
    }
    co_return kExitOk;
}

} // namespace norvalin::cli
