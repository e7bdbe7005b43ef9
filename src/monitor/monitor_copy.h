#pragma once
// The wording of monitoring, shared by the monitor screen and `norvalin monitor`.
#include "internet/reader_copy.h"
#include "monitor/monitor_types.h"

#include <QString>
#include <chrono>
#include <optional>

namespace norvalin {

// "1 minute", "15 minutes", "1 hour", "1 hour 30 minutes", "3 hours"; seconds below a minute.
QString monitorIntervalLabel(std::chrono::milliseconds interval);
// Where the session stands: failed runs, a streak below, the baseline being built or ready.
// The progress line and the alert's title and body go into `norvalin monitor --json` too:
// Reader::json gives them in the fixed English there.
QString monitorProgressLine(const MonitorAssessment &assessment, Reader reader = Reader::person);
// The notice about runs missed while paused; none below 1.
std::optional<QString> monitorMissedRunsNotice(int count);
// When an alert is raised, in one paragraph.
QString monitorRuleSentence();
// What a run costs in data at this interval, from the newest measured speeds when known.
QString monitorDataUseLine(const MonitorTarget &target, std::chrono::milliseconds interval,
                           std::optional<double> downloadMbps, std::optional<double> uploadMbps);
// Why a failed run failed, for people: the engine's failure worded by its codes, or the
// run's own text ("Test failed" without one), in the user's language when it is one of ours.
QString monitorFailureText(const MonitorSample &sample);
// What is watched, for people: "Internet speed test" or the LAN peer's "{host}:{port}".
// MonitorTarget::label() is the fixed form for metrics, history and JSON.
QString monitorTargetName(const MonitorTarget &target, Reader reader = Reader::person);
// "Norvalin: {what} has slowed".
QString monitorAlertTitle(const MonitorAlert &alert, Reader reader = Reader::person);
// The streak, the latest rate, the baseline and the drop.
QString monitorAlertBody(const MonitorAlert &alert, Reader reader = Reader::person);

} // namespace norvalin
