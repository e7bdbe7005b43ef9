#include "cli/commands.h"
#include "cli/output.h"

namespace norvalin::cli {

QCoro::Task<int> exportCommand(QStringList)
{
    printError(QStringLiteral("norvalin: 'export' is not available in this build yet"));
    co_return kExitFailed;
}

} // namespace norvalin::cli
