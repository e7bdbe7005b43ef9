#pragma once
// One coroutine per command; each gets the arguments after the command word and gives
// the process's exit code. They run on the application's one event loop.
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace norvalin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

QCoro::Task<int> serveCommand(QStringList args);
QCoro::Task<int> testCommand(QStringList args);
QCoro::Task<int> infoCommand(QStringList args);
QCoro::Task<int> settingsCommand(QStringList args);
QCoro::Task<int> historyCommand(QStringList args);
QCoro::Task<int> exportCommand(QStringList args);
QCoro::Task<int> discoverCommand(QStringList args);
QCoro::Task<int> internetCommand(QStringList args);
QCoro::Task<int> monitorCommand(QStringList args);
QCoro::Task<int> scanCommand(QStringList args);
QCoro::Task<int> pingCommand(QStringList args);

} // namespace norvalin::cli
