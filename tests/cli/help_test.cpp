// `--help`, `--version` and `COMMAND --help`, and the man page and bash completion that
// describe the same command line.
#include "command_runner.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace norvalin::test;

namespace {

QString readSource(const char *path)
{
    QFile file(QStringLiteral(NORVALIN_SOURCE_DIR "/") + QLatin1String(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// The command words of the overview's "Commands:" block.
QStringList overviewCommands(const QString &overview)
{
    QStringList names;
    const QString block = overview.section(QStringLiteral("Commands:\n"), 1);
    static const QRegularExpression line(QStringLiteral("^  ([a-z-]+)"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(block); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name)) names << name;
    }
    return names;
}

QStringList optionsIn(const QString &text)
{
    QStringList options;
    static const QRegularExpression option(QStringLiteral("(--[a-z][a-z-]*)"));
    for (auto it = option.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured(1);
        if (!options.contains(found) && found != QStringLiteral("--help")) options << found;
    }
    return options;
}

// The roff source's paragraph for one command: from its `.B COMMAND` line to the next `.TP`.
// Every entry of the man page whose heading starts with the command, run together.
QString manEntry(const QString &man, const QString &command)
{
    QString entries;
    for (qsizetype start = man.indexOf(QStringLiteral("\n.B ") + command); start >= 0;
         start = man.indexOf(QStringLiteral("\n.B ") + command, start + 1)) {
        const qsizetype end = man.indexOf(QStringLiteral("\n.TP"), start + 1);
        entries += man.mid(start, end < 0 ? -1 : end - start);
    }
    return entries.replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

} // namespace

TEST(Help, VersionAndUsageErrors)
{
    CommandRunner runner;
    for (const char *flag : {"--version", "-V"}) {
        const CommandResult r = runner.run({QLatin1String(flag)});
        EXPECT_EQ(r.exitCode, 0) << flag;
        EXPECT_EQ(r.out, QStringLiteral("norvalin " NORVALIN_VERSION "\n")) << flag;
    }
    const CommandResult unknown = runner.run({QStringLiteral("frobnicate")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown command 'frobnicate'"))) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Commands:")));
}

// Every command that runs is in the overview with help of its own, and the man page and the
// completion know it and each of its options.
TEST(Help, EveryCommandHasHelpAndDocs)
{
    CommandRunner runner;
    const CommandResult overview = runner.run({QStringLiteral("--help")});
    ASSERT_EQ(overview.exitCode, 0);
    const QStringList commands = overviewCommands(overview.out);
    for (const char *known : {"serve", "test", "discover", "info", "settings", "history", "export"}) {
        EXPECT_TRUE(commands.contains(QLatin1String(known))) << known << " missing from:\n" << overview.out.toStdString();
    }

    const QString man = readSource("packaging/norvalin.1.in");
    const QString completion = readSource("packaging/norvalin.bash-completion");
    for (const QString &command : commands) {
        SCOPED_TRACE(command.toStdString());
        const CommandResult help = runner.run({command, QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: norvalin ") + command)) << help.out.toStdString();
        EXPECT_GT(help.out.count(QLatin1Char('\n')), 1) << "no help beyond the usage line";

        const QString entry = manEntry(man, command);
        EXPECT_FALSE(entry.isEmpty()) << "not in the man page";
        EXPECT_TRUE(completion.contains(QLatin1Char(' ') + command)) << "not in the completion";
        for (const QString &option : optionsIn(help.out)) {
            EXPECT_TRUE(entry.contains(option) || manEntry(man, command + QLatin1Char(' ')).contains(option))
                << option.toStdString() << " not in the man page";
            EXPECT_TRUE(completion.contains(option)) << option.toStdString() << " not in the completion";
        }
    }
}

// `--help` after a command is never taken as the command's argument.
TEST(Help, HelpWinsOverTheCommandsArguments)
{
    CommandRunner runner;
    const CommandResult rename = runner.run({QStringLiteral("settings"), QStringLiteral("name"), QStringLiteral("--help")});
    EXPECT_EQ(rename.exitCode, 0);
    EXPECT_TRUE(rename.out.startsWith(QStringLiteral("usage: norvalin settings"))) << rename.out.toStdString();
    QDirIterator written(runner.configDir(), QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(written.hasNext()) << "settings written: " << written.next().toStdString();

    const CommandResult shortFlag = runner.run({QStringLiteral("test"), QStringLiteral("-h")});
    EXPECT_EQ(shortFlag.exitCode, 0);
    EXPECT_TRUE(shortFlag.out.startsWith(QStringLiteral("usage: norvalin test"))) << shortFlag.out.toStdString();
}

TEST(Completion, OffersCommandsOptionsAndWords)
{
    struct Case {
        const char *line; // the words typed; the last one is being completed
        const char *expected;
    };
    const Case cases[] = {
        {"norvalin se", "serve settings"},
        {"norvalin --v", "--version"},
        {"norvalin serve --", "--name --json --help"},
        {"norvalin serve --json --", "--name --help"},
        {"norvalin discover --timeout ", ""},
        {"norvalin settings ", "name internet-test network-name --help"},
        {"norvalin settings network-name --", "--clear"},
        {"norvalin settings internet-test ", "show revoke service"},
        {"norvalin internet --c", "--ca-file"},
        {"norvalin export --out /nonexistent-norvalin-dir", ""},
    };
    const QString script = QStringLiteral(NORVALIN_SOURCE_DIR "/packaging/norvalin.bash-completion");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString program = QStringLiteral(
            "source \"$0\"; read -ra COMP_WORDS <<< \"$1\"; [[ \"$1\" == *' ' ]] && COMP_WORDS+=(''); "
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _norvalin; echo \"${COMPREPLY[*]}\"");
        QString output;
        ASSERT_EQ(runTool(QStringLiteral("bash"), {QStringLiteral("-c"), program, script, QLatin1String(c.line)}, &output), 0)
            << output.toStdString();
        EXPECT_EQ(output.trimmed().toStdString(), c.expected);
    }
}
