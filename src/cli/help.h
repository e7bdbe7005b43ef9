#pragma once
// The command line's help and version texts: `norvalin --help`, `norvalin COMMAND --help`
// and `norvalin --version`. The man page and the bash completion say the same; a test keeps
// them in step with these texts.
#include <QString>
#include <QStringList>
#include <optional>

namespace norvalin::cli {

// The overview: the commands of `available`, those with help first and in its order.
QString usageText(const QStringList &available);
// The synopsis and options of one command; nothing for a command without help.
std::optional<QString> commandHelpText(const QString &command);
// "norvalin 1.2.3".
QString versionText();
// True when the arguments after a command ask for its help: `--help` anywhere, or `-h` first.
bool asksForHelp(const QStringList &args);

} // namespace norvalin::cli
