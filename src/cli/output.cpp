#include "cli/output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace norvalin::cli {

namespace {
bool g_liveLineShown = false;
}

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printError(const QString &text)
{
    clearLiveLine();
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void printJson(const nlohmann::ordered_json &object)
{
    const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void printLiveLine(const QString &text)
{
    if (!stderrIsTerminal()) {
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fputs("\r\033[2K", stderr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    g_liveLineShown = true;
}

void clearLiveLine()
{
    if (g_liveLineShown) {
        std::fputs("\r\033[2K", stderr);
        std::fflush(stderr);
        g_liveLineShown = false;
    }
}

QString liveTestLine(SpeedPhase phase, double fraction, double pingMs, double downloadMbps, double uploadMbps,
                     bool withPing)
{
    constexpr int width = 24;
    const int filled = int(std::lround(std::clamp(fraction, 0.0, 1.0) * width));
    const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'));
    QString figure;
    switch (phase) {
    case SpeedPhase::ping: figure = QStringLiteral("%1 ms").arg(pingMs, 0, 'f', 2); break;
    case SpeedPhase::download: figure = QStringLiteral("%1 Mbit/s").arg(downloadMbps, 0, 'f', 1); break;
    default: figure = QStringLiteral("%1 Mbit/s").arg(uploadMbps, 0, 'f', 1); break;
    }
    const QString ping = withPing ? QStringLiteral("ping %1 ms  ").arg(pingMs, 0, 'f', 1) : QString();
    return QStringLiteral("%1  %2  %3[%4] %5%")
        .arg(speedPhaseName(phase), -8)
        .arg(figure, 14)
        .arg(ping, bar)
        .arg(int(fraction * 100), 3);
}

} // namespace norvalin::cli
