#include "cli/commands.h"
#include "cli/output.h"

namespace norvalin::cli {

QCoro::Task<int> testCommand(QStringList)
{
    printError(QStringLiteral("norvalin: 'test' is not available in this build yet"));
    co_return kExitFailed;
}

} // namespace norvalin::cli
