#pragma once
// `--agree` of the commands that run the internet test: the notice, then the agreement
// put on record, before anything is sent.
#include <QString>
#include <qcoro/qcorotask.h>

namespace norvalin {
class SettingsService;
}

namespace norvalin::cli {

// Without an agreement on record: prints the notice for the service at `serviceHost`
// (on stderr beside JSON output, else on stdout) and records the agreement. False when it
// could not be recorded, after saying so under the command's name ("norvalin COMMAND: ...").
// Nothing happens when the agreement is already on record.
QCoro::Task<bool> recordInternetAgreement(QString command, SettingsService *settings, QString serviceHost, bool json);

} // namespace norvalin::cli
