#pragma once
// Small helpers for the command line's output: plain lines, one JSON object per line,
// and a live status line on stderr when it is a terminal.
#include "core/latency_under_load.h"
#include "core/speed_series.h"
#include "measure/speed_phase.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace norvalin::cli {

void printLine(const QString &text);      // stdout, with a newline, flushed
void printError(const QString &text);     // stderr, with a newline
void printJson(const nlohmann::ordered_json &object); // stdout, compact, one line
bool stderrIsTerminal();
bool stdoutIsTerminal();

// A compact chart of rate over time for a terminal: rows of `height` characters from the
// top, one column per time step across `width` columns, download as 'D', upload as 'U',
// under a header line with the scale and above a time axis. Nothing for a run without a
// rate series.
QStringList rateChartLines(const SpeedSeries &series, int width = 60, int height = 8);
// Prints the chart to stdout when stdout is a terminal.
void printRateChart(const SpeedSeries &series);
// Rewrites the current stderr line (only on a terminal); clearLiveLine ends it.
void printLiveLine(const QString &text);
void clearLiveLine();

// The live line of a running speed test: the phase, the figure of that phase, the ping when
// withPing, and a bar of the whole run's fraction with its percent, e.g.
// "download    412.3 Mbit/s  [##########--------------]  42%".
QString liveTestLine(SpeedPhase phase, double fraction, double pingMs, double downloadMbps, double uploadMbps,
                     bool withPing);

// Shows a progress record of either engine on the live line; a run's last record (done or
// error) shows none.
template <typename Progress>
void printLiveProgress(const Progress &p, bool withPing)
{
    if (p.phase == SpeedPhase::done || p.phase == SpeedPhase::error) return;
    printLiveLine(liveTestLine(p.phase, p.fraction, p.pingMs, p.downloadMbps, p.uploadMbps, withPing));
}

} // namespace norvalin::cli
