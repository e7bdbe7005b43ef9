#include "cli/output.h"
#include "core/formatting.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace norvalin::cli {

namespace {
bool g_liveLineShown = false;

// The screens keep a figure and its unit together with a no-break space; a terminal line
// does not wrap words, and scripts that read it look for a plain one.
QByteArray terminalBytes(QString text) { return text.replace(QChar::Nbsp, QLatin1Char(' ')).toUtf8(); }
} // namespace

void printLine(const QString &text)
{
    const QByteArray bytes = terminalBytes(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printError(const QString &text)
{
    clearLiveLine();
    const QByteArray bytes = terminalBytes(text);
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
    const QByteArray bytes = terminalBytes(text);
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
    const QLocale locale = figureLocale();
    QString figure;
    QString name;
    switch (phase) {
    case SpeedPhase::ping:
        figure = QCoreApplication::translate("CliOutput", "%1 ms").arg(locale.toString(pingMs, 'f', 2));
        //: The phase of a running test, on its live line (at most 8 characters fit)
        name = QCoreApplication::translate("CliOutput", "ping");
        break;
    case SpeedPhase::download:
        figure = QCoreApplication::translate("CliOutput", "%1 Mbit/s").arg(locale.toString(downloadMbps, 'f', 1));
        //: The phase of a running test, on its live line (at most 8 characters fit)
        name = QCoreApplication::translate("CliOutput", "download");
        break;
    default:
        figure = QCoreApplication::translate("CliOutput", "%1 Mbit/s").arg(locale.toString(uploadMbps, 'f', 1));
        //: The phase of a running test, on its live line (at most 8 characters fit)
        name = QCoreApplication::translate("CliOutput", "upload");
        break;
    }
    const QString ping = withPing
        ? QCoreApplication::translate("CliOutput", "ping %1 ms").arg(locale.toString(pingMs, 'f', 1)) + QStringLiteral("  ")
        : QString();
    return QStringLiteral("%1  %2  %3[%4] %5%")
        .arg(name, -8)
        .arg(figure, 14)
        .arg(ping, bar)
        .arg(int(fraction * 100), 3);
}

} // namespace norvalin::cli

namespace norvalin::cli {

bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

namespace {

// The rate of each of `columns` equal slices of [from, to): the mean of the points that
// overlap the slice, each weighted by how much of it its step covers. A point stands for the
// step that ends at its time, however long (a late tick makes a long one), so no slice
// inside the series is left empty; a slice outside it is not finite.
QList<double> columnRates(const RateSeries &series, qint64 from, qint64 to, int columns)
{
    QList<double> sum(columns, 0.0);
    QList<double> weight(columns, 0.0);
    const double slice = double(std::max<qint64>(to - from, 1)) / columns;
    double before = double(series.start.count());
    for (const RatePoint &p : series.points) {
        const double after = double(p.at.count());
        const int first = std::clamp(int(std::floor((before - double(from)) / slice)), 0, columns - 1);
        const int last = std::clamp(int(std::floor((after - double(from)) / slice)), 0, columns - 1);
        for (int c = first; c <= last; ++c) {
            const double c0 = double(from) + c * slice;
            const double overlap = std::min(after, c0 + slice) - std::max(before, c0);
            if (overlap <= 0) continue;
            sum[c] += p.mbps * overlap;
            weight[c] += overlap;
        }
        before = after;
    }
    QList<double> out(columns, std::nan(""));
    for (int c = 0; c < columns; ++c) {
        // A slice the series only grazes keeps the look of the gap between the phases.
        if (weight[c] >= slice * 0.25) out[c] = sum[c] / weight[c];
    }
    return out;
}

} // namespace

QStringList rateChartLines(const SpeedSeries &series, int width, int height)
{
    if (series.download.isEmpty() && series.upload.isEmpty()) {
        return {};
    }
    width = std::max(width, 10);
    height = std::max(height, 2);
    const qint64 from = series.download.isEmpty() ? series.upload.start.count() : series.download.start.count();
    const qint64 to = std::max(series.download.end(), series.upload.end()).count();
    const double peak = std::max(series.download.peakMbps(), series.upload.peakMbps());
    const double top = peak > 0 ? peak : 1.0;
    QList<QString> rows(height, QString(width, QLatin1Char(' ')));
    auto plot = [&](const RateSeries &rate, QChar mark) {
        const QList<double> values = columnRates(rate, from, to, width);
        for (int c = 0; c < width; ++c) {
            if (!std::isfinite(values[c])) continue;
            // Row 0 is the top; a rate above zero fills at least the bottom row.
            const int filled = std::clamp(int(std::ceil(values[c] / top * height)), values[c] > 0 ? 1 : 0, height);
            for (int r = height - filled; r < height; ++r) rows[r][c] = mark;
        }
    };
    plot(series.download, QLatin1Char('D'));
    plot(series.upload, QLatin1Char('U'));
    const double seconds = double(to - from) / 1000.0;
    QStringList lines;
    //: Heading of the chart drawn with letters: D marks download, U upload
    lines << QCoreApplication::translate("CliOutput", "Rate over time (D download, U upload), top %1 Mbit/s")
                 .arg(localeNumber(top, 1));
    for (const QString &row : rows) lines << QStringLiteral("|") + row;
    lines << QStringLiteral("+") + QString(width, QLatin1Char('-'));
    const QString start = QCoreApplication::translate("CliOutput", "%1 s").arg(0);
    const QString end = QCoreApplication::translate("CliOutput", "%1 s").arg(localeNumber(seconds, 1));
    lines << QStringLiteral(" ") + start + QString(std::max(1, width - int(start.size() + end.size())), QLatin1Char(' ')) + end;
    return lines;
}

void printRateChart(const SpeedSeries &series)
{
    if (!stdoutIsTerminal()) return;
    const QStringList lines = rateChartLines(series);
    if (lines.isEmpty()) return;
    printLine(QString());
    for (const QString &line : lines) printLine(line);
}

} // namespace norvalin::cli
