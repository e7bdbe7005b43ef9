#pragma once
// Short relative times: "just now", "5m ago", "3h ago", "2d ago", "4w ago", "11mo ago", "1y ago".
#include <QDateTime>
#include <QString>

namespace norvalin {

// Counted in whole units of the time between `time` and `now`; times in the future are
// "just now".
// In the user's language.
QString relativeTime(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());
// The same in fixed English, for machine output.
QString fixedRelativeTime(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());

} // namespace norvalin
