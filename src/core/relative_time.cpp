#include "core/relative_time.h"

#include <QCoreApplication>

namespace norvalin {
namespace {

QString relativeTimeWith(const QDateTime &time, const QDateTime &now, bool translated)
{
    const auto word = [translated](const char *source) {
        return translated ? QCoreApplication::translate("RelativeTime", source) : QString::fromUtf8(source);
    };
    const qint64 ms = time.msecsTo(now);
    const qint64 seconds = ms / 1000;
    //: How long ago something happened, under a minute.
    if (seconds < 60) return word(QT_TRANSLATE_NOOP("RelativeTime", "just now"));
    const qint64 minutes = seconds / 60;
    //: Short form: %1 minutes ago.
    if (minutes < 60) return word(QT_TRANSLATE_NOOP("RelativeTime", "%1m ago")).arg(minutes);
    const qint64 hours = minutes / 60;
    //: Short form: %1 hours ago.
    if (hours < 24) return word(QT_TRANSLATE_NOOP("RelativeTime", "%1h ago")).arg(hours);
    const qint64 days = hours / 24;
    //: Short form: %1 days ago.
    if (days < 7) return word(QT_TRANSLATE_NOOP("RelativeTime", "%1d ago")).arg(days);
    //: Short form: %1 weeks ago.
    if (days < 35) return word(QT_TRANSLATE_NOOP("RelativeTime", "%1w ago")).arg(days / 7);
    //: Short form: %1 months ago.
    if (days < 365) return word(QT_TRANSLATE_NOOP("RelativeTime", "%1mo ago")).arg(days / 30);
    //: Short form: %1 years ago.
    return word(QT_TRANSLATE_NOOP("RelativeTime", "%1y ago")).arg(days / 365);
}

} // namespace

QString relativeTime(const QDateTime &time, const QDateTime &now) { return relativeTimeWith(time, now, true); }

QString fixedRelativeTime(const QDateTime &time, const QDateTime &now) { return relativeTimeWith(time, now, false); }

} // namespace norvalin
