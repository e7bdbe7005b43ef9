#include "cli/commands.h"
#include "cli/output.h"

namespace norvalin::cli {

QCoro::Task<int> infoCommand(QStringList)
{
    printError(QStringLiteral("norvalin: 'info' is not available in this build yet"));
    co_return kExitFailed;
}

} // namespace norvalin::cli
