#include "monitor/monitor_copy.h"

#include "core/friendly_errors.h"
#include "internet/internet_consent.h"
#include "monitor/engine_runner.h"
#include "monitor/monitor_scheduler.h"
#include "monitor/regression.h"

#include <QCoreApplication>
#include <cmath>

namespace norvalin {

namespace {

constexpr char kContext[] = "MonitorCopy";

const Wording kForPerson(kContext, Reader::person);

QString hoursText(qint64 hours)
{
    return kForPerson.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "%n hours"), "%n hour", int(hours));
}

QString minutesText(qint64 minutes)
{
    return kForPerson.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "%n minutes"), "%n minute", int(minutes));
}

} // namespace

QString monitorIntervalLabel(std::chrono::milliseconds interval)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(interval).count();
    if (seconds < 60) return kForPerson.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "%n seconds"), "%n second", int(seconds));
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return minutesText(minutes);
    if (minutes % 60 == 0) return hoursText(minutes / 60);
    //: An interval of hours and minutes: %1 is e.g. "1 hour", %2 e.g. "30 minutes".
    return QCoreApplication::translate("MonitorCopy", "%1 %2").arg(hoursText(minutes / 60), minutesText(minutes % 60));
}

QString monitorProgressLine(const MonitorAssessment &a, Reader reader)
{
    const Wording w(kContext, reader);
    const RegressionSettings &s = kRegressionSettings;
    if (a.failedRuns > 0) {
        return w.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "The last %n runs couldn't complete."),
                         "The last run couldn't complete.", a.failedRuns);
    }
    if (a.runsBelow > 0 && a.baselineMbps) {
        const QString baseline = w.decimal(*a.baselineMbps, 1);
        if (a.runsBelow > s.runsInARow) {
            //: %1 is the baseline download speed.
            return w.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "%n runs in a row below the %1 Mbps baseline."),
                             "%n run in a row below the %1 Mbps baseline.", a.runsBelow)
                .arg(baseline);
        }
        //: %1 runs so far out of %n needed in a row; %2 is the baseline download speed.
        return w.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "%1 of %n runs in a row below the %2 Mbps baseline."),
                         "%1 of %n run in a row below the %2 Mbps baseline.", s.runsInARow)
            .arg(a.runsBelow)
            .arg(baseline);
    }
    if (a.runsUntilReady > 0) {
        return w.counted(
            QT_TRANSLATE_N_NOOP("MonitorCopy", "Building a baseline — %n more runs before a regression can be flagged."),
            "Building a baseline — %n more run before a regression can be flagged.", a.runsUntilReady);
    }
    if (!a.baselineMbps) return w.text(QT_TRANSLATE_NOOP("MonitorCopy", "Building a baseline."));
    //: %1 is the baseline download speed; %n the number of runs it is the median of.
    return w.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "Baseline %1 Mbps, from the last %n runs."),
                     "Baseline %1 Mbps, from the last run.", a.baselineRuns)
        .arg(w.decimal(*a.baselineMbps, 1));
}

std::optional<QString> monitorMissedRunsNotice(int count)
{
    if (count < 1) return std::nullopt;
    return kForPerson.counted(
        QT_TRANSLATE_N_NOOP("MonitorCopy", "Monitoring was paused, so %n runs did not happen. The series has a gap."),
        "Monitoring was paused, so %n run did not happen. The series has a gap.", count);
}

QString monitorRuleSentence()
{
    const RegressionSettings &s = kRegressionSettings;
    const long percent = std::lround((1 - s.dropFactor) * 100);
    //: %1 runs in a row, %2 percent, %3 runs, %4 a time such as "6 hours".
    return QCoreApplication::translate("MonitorCopy",
                                       "Norvalin raises an alert only after %1 runs in a row come in more than %2% "
                                       "below the median of the runs before them. A single slow run never raises one. "
                                       "It needs %3 runs before an alert is possible at all, and after raising one it "
                                       "stays quiet for %4.")
        .arg(s.runsInARow)
        .arg(percent)
        .arg(s.runsBeforeAlert())
        .arg(hoursText(std::chrono::duration_cast<std::chrono::hours>(s.cooldown).count()));
}

QString monitorDataUseLine(const MonitorTarget &target, std::chrono::milliseconds interval,
                           std::optional<double> downloadMbps, std::optional<double> uploadMbps)
{
    if (target.kind == MonitorTargetKind::lanPeer) {
        return QCoreApplication::translate("MonitorCopy", "This test stays on your own network — the traffic never "
                                                          "leaves it and costs you nothing in data.");
    }
    if (!downloadMbps || !uploadMbps) {
        return QCoreApplication::translate("MonitorCopy",
                                           "Each run moves real data to and from Cloudflare, in both directions, for "
                                           "about ten seconds each way. Run one and Norvalin will estimate the daily "
                                           "total from your own speed.");
    }
    const qint64 perRun = estimatedRunBytes(*downloadMbps, *uploadMbps);
    const qint64 perDay = estimatedDailyBytes(perRun, interval);
    //: %1 and %2 are amounts of data, e.g. "150 MB" and "3.6 GB".
    return QCoreApplication::translate("MonitorCopy",
                                       "About %1 per run at your measured speed — roughly %2 a day at this interval. "
                                       "That is real data on a metered connection.")
        .arg(formatBytes(perRun), formatBytes(perDay));
}

QString monitorFailureText(const MonitorSample &sample)
{
    if (sample.failure) return friendlyErrorMessage(sample.failure);
    if (!sample.error || *sample.error == kMonitorTestFailedText) {
        return QCoreApplication::translate(kContext, kMonitorTestFailedSource);
    }
    if (*sample.error == kMonitorStoppedText) return QCoreApplication::translate(kContext, kMonitorStoppedSource);
    if (*sample.error == kMonitorSleptText) return QCoreApplication::translate(kContext, kMonitorSleptSource);
    if (*sample.error == kNoConsentText) return internetNoConsentMessage();
    return *sample.error;
}

QString monitorTargetName(const MonitorTarget &target, Reader reader)
{
    if (target.kind == MonitorTargetKind::lanPeer) return target.detail();
    return Wording(kContext, reader).text(kInternetTargetSource);
}

QString monitorAlertTitle(const MonitorAlert &alert, Reader reader)
{
    //: A desktop notification's title; %1 is what is monitored, e.g. "Internet speed test" or "192.168.1.20:52520".
    return Wording(kContext, reader)
        .text(QT_TRANSLATE_NOOP("MonitorCopy", "Norvalin: %1 has slowed"))
        .arg(monitorTargetName(alert.target, reader));
}

QString monitorAlertBody(const MonitorAlert &alert, Reader reader)
{
    const Wording w(kContext, reader);
    //: %1 the latest download speed, %2 the baseline, %3 the drop in percent.
    return w.counted(QT_TRANSLATE_N_NOOP("MonitorCopy", "%n runs in a row at %1 Mbps or below, against a baseline of "
                                                        "%2 Mbps — about %3% down."),
                     "%n run in a row at %1 Mbps or below, against a baseline of %2 Mbps — about %3% down.",
                     alert.runsBelow)
        .arg(w.decimal(alert.latestMbps, 1), w.decimal(alert.baselineMbps, 1))
        .arg(std::lround(alert.dropPercent()));
}

} // namespace norvalin
