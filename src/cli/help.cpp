#include "cli/help.h"

#include <algorithm>
#include <vector>

namespace norvalin::cli {

namespace {

struct CommandHelp {
    QString name;
    QStringList synopses; // without the leading "norvalin "
    QString summary;      // one line, for the overview
    QString details;      // the options, one per line, indented
};

const std::vector<CommandHelp> &helpTable()
{
    static const std::vector<CommandHelp> table = {
        {QStringLiteral("serve"),
         {QStringLiteral("serve [--name NAME] [--json]")},
         QStringLiteral("run the LAN test server"),
         QStringLiteral("Runs the LAN test server on the first free port of 52520-52525 and announces it\n"
                        "over mDNS until it gets SIGINT or SIGTERM.\n"
                        "  --name NAME  the name to announce (1 to 64 characters) instead of the stored one\n"
                        "  --json       one JSON object per line for each event")},
        {QStringLiteral("test"),
         {QStringLiteral("test [HOST[:PORT]] [--json]")},
         QStringLiteral("measure a LAN test server (the only one found, without HOST)"),
         QStringLiteral("Measures latency, download and upload against a LAN test server, stores the\n"
                        "result and posts it to the server. Without HOST it uses the only server found\n"
                        "over mDNS. PORT defaults to 52520. A result that cannot be stored is still\n"
                        "shown, and the exit status is 1. On a terminal it ends with a chart of the\n"
                        "rate over time.\n"
                        "  --json  the result (or the error and the failed phase) as one JSON object;\n"
                        "          \"samples\" holds the rate and latency series of the run")},
        {QStringLiteral("internet"),
         {QStringLiteral("internet [--json] [--agree] [--service URL] [--ca-file PEM]")},
         QStringLiteral("measure the internet connection (after the agreement)"),
         QStringLiteral("Measures the internet connection against the speed-test service. Nothing is sent\n"
                        "before the agreement is on record. A result that cannot be stored is still\n"
                        "shown, and the exit status is 1.\n"
                        "  --json           the result (or the error and the failed phase) as one JSON object\n"
                        "  --agree          show the notice, record the agreement and run\n"
                        "  --service URL    the service's base address for this run\n"
                        "  --ca-file PEM    an extra CA bundle trusted beside the system's")},
        {QStringLiteral("monitor"),
         {QStringLiteral("monitor (--lan HOST[:PORT] | --internet) --interval MINUTES [--json] [--notify] "
                         "[--metrics [HOST:]PORT] [--agree] [--service URL] [--ca-file PEM]")},
         QStringLiteral("repeat a LAN or internet test on a schedule and watch for slowdowns"),
         QStringLiteral("Repeats one test every MINUTES after the previous run ended, until SIGINT or\n"
                        "SIGTERM. Every run is stored in the history; after 8 runs an alert is raised when\n"
                        "3 runs in a row come in more than 30% below the baseline (then 6 quiet hours).\n"
                        "  --lan HOST[:PORT]       a LAN test server (PORT defaults to 52520)\n"
                        "  --internet              the internet test (needs the agreement, as for `internet`)\n"
                        "  --interval MINUTES      minutes between runs (1 to 10080)\n"
                        "  --json                  one JSON object per run, and one when stopped\n"
                        "  --notify                also show an alert as a desktop notification\n"
                        "  --metrics [HOST:]PORT   serve the figures for Prometheus at /metrics\n"
                        "                          (on 127.0.0.1 unless an IPv4 HOST is given)\n"
                        "  --agree                 show the internet test's notice, record the agreement and run\n"
                        "  --service URL           the internet service's base address\n"
                        "  --ca-file PEM           an extra CA bundle trusted beside the system's")},
        {QStringLiteral("discover"),
         {QStringLiteral("discover [--timeout S] [--json]")},
         QStringLiteral("list the LAN test servers on this network"),
         QStringLiteral("Lists the LAN test servers announced over mDNS on this network.\n"
                        "  --timeout S  how long to look, in seconds (more than 0, at most 600; default 3)\n"
                        "  --json       one JSON object with the servers found")},
        {QStringLiteral("scan"),
         {QStringLiteral("scan [--json]")},
         QStringLiteral("list the devices on this device's local /24 network"),
         QStringLiteral("Finds the devices of this device's own /24 network: a TCP connection attempt to\n"
                        "ports 80, 443, 22, 445 and 52520 of every other address of that /24 (no other\n"
                        "address is ever contacted), then this device's neighbour table for devices that\n"
                        "answered no port, and names from the settings, Norvalin servers, mDNS and reverse\n"
                        "DNS. A progress bar goes to stderr while it runs.\n"
                        "  --json  the ranked device list as one JSON object")},
        {QStringLiteral("ping"),
         {QStringLiteral("ping HOST[:PORT] [--count N] [--json]")},
         QStringLiteral("time a TCP connection to one host once a second"),
         QStringLiteral("Opens a TCP connection to HOST once a second, times the handshake and closes it;\n"
                        "only the host typed here is contacted. A refusal counts as an answer; no answer\n"
                        "within 2 s counts as loss. PORT defaults to 443; write an IPv6 address as [v6]:port.\n"
                        "Runs until SIGINT or SIGTERM, then prints the summary of the last 60 probes.\n"
                        "  --count N  stop after N probes\n"
                        "  --json     one JSON object per line for each probe and for the summary")},
        {QStringLiteral("info"),
         {QStringLiteral("info [--json]")},
         QStringLiteral("this device's network facts"),
         QStringLiteral("Shows this device's name, LAN addresses, network and link.\n"
                        "  --json  the same as one JSON object")},
        {QStringLiteral("settings"),
         {QStringLiteral("settings name NEW_NAME"), QStringLiteral("settings internet-test (show|revoke)"),
          QStringLiteral("settings internet-test service (URL [--ca-file PEM] | --default)"),
          QStringLiteral("settings network-name [NETWORK_ID] NAME"),
          QStringLiteral("settings network-name --clear [NETWORK_ID]")},
         QStringLiteral("set this device's name; the internet test's agreement and service; network names"),
         QStringLiteral("  name NEW_NAME          sets this device's name (1 to 64 characters)\n"
                        "  internet-test show    prints the internet test's notice and whether it is agreed\n"
                        "  internet-test revoke  withdraws the agreement to the internet test\n"
                        "  internet-test service URL [--ca-file PEM]\n"
                        "                        measures the internet test against this https:// service,\n"
                        "                        trusting PEM's authorities beside the system's\n"
                        "  internet-test service --default\n"
                        "                        goes back to the public service\n"
                        "  network-name [NETWORK_ID] NAME\n"
                        "                        names a network (1 to 64 characters); without NETWORK_ID\n"
                        "                        (such as 192.168.1.0/24) the one this device is on\n"
                        "  network-name --clear [NETWORK_ID]\n"
                        "                        removes a network's name")},
        {QStringLiteral("history"),
         {QStringLiteral("history [--json] [--samples [lan:|internet:]ID]")},
         QStringLiteral("stored results"),
         QStringLiteral("Shows the stored results, summarised per peer.\n"
                        "  --json        the stored results as JSON\n"
                        "  --samples ID  with --json: one stored test with its series (a bare ID is a\n"
                        "                LAN result's id)")},
        {QStringLiteral("export"),
         {QStringLiteral("export [--out DIR] [--test [lan:|internet:]ID]")},
         QStringLiteral("write the history as a CSV file"),
         QStringLiteral("Writes the stored results as a CSV file and prints its path.\n"
                        "  --out DIR  the directory to write to (default: the documents or home directory)\n"
                        "  --test ID  one stored test with its series as a JSON file instead")},
    };
    return table;
}

} // namespace

QString usageText(const QStringList &available)
{
    QStringList lines = {
        QStringLiteral("usage: norvalin [COMMAND [ARGS]]"),
        QStringLiteral("       norvalin --help | --version | COMMAND --help"),
        QStringLiteral("Without a command the application window opens."),
        QStringLiteral("Commands:"),
    };
    for (const CommandHelp &help : helpTable()) {
        if (!available.contains(help.name)) continue;
        lines << QStringLiteral("  %1  %2").arg(help.synopses.first(), -38).arg(help.summary);
        for (qsizetype i = 1; i < help.synopses.size(); ++i) lines << QStringLiteral("  ") + help.synopses.at(i);
    }
    for (const QString &name : available) {
        const bool described = std::any_of(helpTable().begin(), helpTable().end(),
                                           [&name](const CommandHelp &help) { return help.name == name; });
        if (!described) lines << QStringLiteral("  ") + name;
    }
    lines << QStringLiteral("Exit status: 0 success, 1 the operation failed, 2 wrong usage.");
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> commandHelpText(const QString &command)
{
    for (const CommandHelp &help : helpTable()) {
        if (help.name != command) continue;
        QStringList lines;
        for (const QString &synopsis : help.synopses) {
            lines << (lines.isEmpty() ? QStringLiteral("usage: norvalin ") : QStringLiteral("       norvalin ")) + synopsis;
        }
        lines << help.details;
        return lines.join(QLatin1Char('\n'));
    }
    return std::nullopt;
}

QString versionText() { return QStringLiteral("norvalin " NORVALIN_VERSION); }

bool asksForHelp(const QStringList &args)
{
    return args.contains(QStringLiteral("--help")) || (!args.isEmpty() && args.first() == QStringLiteral("-h"));
}

} // namespace norvalin::cli
