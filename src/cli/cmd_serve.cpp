#include "cli/commands.h"
#include "cli/output.h"

namespace norvalin::cli {

QCoro::Task<int> serveCommand(QStringList)
{
    printError(QStringLiteral("norvalin: 'serve' is not available in this build yet"));
    co_return kExitFailed;
}

} // namespace norvalin::cli
