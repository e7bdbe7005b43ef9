#include "cli/commands.h"
#include "cli/output.h"

namespace norvalin::cli {

QCoro::Task<int> settingsCommand(QStringList)
{
    printError(QStringLiteral("norvalin: 'settings' is not available in this build yet"));
    co_return kExitFailed;
}

} // namespace norvalin::cli
