#include "core/relative_time.h"

#include <QCoreApplication>

namespace norvalin {

QString relativeTime(const QDateTime &time, const QDateTime &now)
{
    const qint64 ms = time.msecsTo(now);
    const qint64 seconds = ms / 1000;
    //: How long ago something happened, under a minute.
    if (seconds < 60) return QCoreApplication::translate("RelativeTime", "just now");
    const qint64 minutes = seconds / 60;
    //: Short form: %1 minutes ago.
    if (minutes < 60) return QCoreApplication::translate("RelativeTime", "%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    //: Short form: %1 hours ago.
    if (hours < 24) return QCoreApplication::translate("RelativeTime", "%1h ago").arg(hours);
    const qint64 days = hours / 24;
    //: Short form: %1 days ago.
    if (days < 7) return QCoreApplication::translate("RelativeTime", "%1d ago").arg(days);
    //: Short form: %1 weeks ago.
    if (days < 35) return QCoreApplication::translate("RelativeTime", "%1w ago").arg(days / 7);
    //: Short form: %1 months ago.
    if (days < 365) return QCoreApplication::translate("RelativeTime", "%1mo ago").arg(days / 30);
    //: Short form: %1 years ago.
    return QCoreApplication::translate("RelativeTime", "%1y ago").arg(days / 365);
}

} // namespace norvalin
