#pragma once
// The wording of monitoring, shared by the monitor screen and `norvalin monitor`.
#include "monitor/monitor_types.h"

#include <QString>
#include <chrono>
#include <optional>

namespace norvalin {

// "1 minute", "15 minutes", "1 hour", "1 hour 30 minutes", "3 hours"; seconds below a minute.
QString monitorIntervalLabel(std::chrono::milliseconds interval);
// Where the session stands: failed runs, a streak below, the baseline being built or ready.
QString monitorProgressLine(const MonitorAssessment &assessment);
// The notice about runs missed while paused; none below 1.
std::optional<QString> monitorMissedRunsNotice(int count);
// When an alert is raised, in one paragraph.
QString monitorRuleSentence();
// What a run costs in data at this interval, from the newest measured speeds when known.
QString monitorDataUseLine(const MonitorTarget &target, std::chrono::milliseconds interval,
                           std::optional<double> downloadMbps, std::optional<double> uploadMbps);
// Why a failed run failed, for the page: the engine's failure worded by its codes, or the
// run's own text ("Test failed" without one).
QString monitorFailureText(const MonitorSample &sample);
// "Norvalin: {what} has slowed".
QString monitorAlertTitle(const MonitorAlert &alert);
// The streak, the latest rate, the baseline and the drop.
QString monitorAlertBody(const MonitorAlert &alert);

} // namespace norvalin
