#include "cli/commands.h"
#include "cli/output.h"

namespace norvalin::cli {

QCoro::Task<int> historyCommand(QStringList)
{
    printError(QStringLiteral("norvalin: 'history' is not available in this build yet"));
    co_return kExitFailed;
}

} // namespace norvalin::cli
