// The private speed-test service as a program, for benchmarks and lab runs:
//   fake_speed_service [--listen ADDR:PORT] [--cert PEM --key PEM] [--congestion NAME]
// ADDR is an IPv4 address or a bracketed IPv6 one ("[::1]:8443"); the default is
// 127.0.0.1 on a free port, with the build's test certificate. Prints its base address on
// stdout and serves until SIGTERM or SIGINT.
#include "support/fake_speed_service.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

int usage(const char *why)
{
    std::fprintf(stderr, "fake_speed_service: %s\nusage: fake_speed_service [--listen ADDR:PORT] [--cert PEM --key PEM] "
                         "[--congestion cubic|bbr|...]\n", why);
    return 2;
}

bool parseListen(const QString &text, QHostAddress &address, quint16 &port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint number = text.mid(colon + 1).toUInt(&ok);
    if (!ok || number > 65535 || !address.setAddress(host)) return false;
    port = quint16(number);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // TLS buffers of a few hundred kilobytes come and go with every piece sent or read. By
    // default the allocator hands such memory back to the system and faults it in again,
    // which cost three quarters of the rate of a first long download; keep it instead.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    norvalin::test::FakeSpeedService::Options options;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--listen") && hasValue) {
            if (!parseListen(args[++i], options.address, options.port)) return usage("--listen takes ADDR:PORT");
        } else if (arg == QLatin1String("--cert") && hasValue) {
            options.certPath = args[++i];
        } else if (arg == QLatin1String("--key") && hasValue) {
            options.keyPath = args[++i];
        } else if (arg == QLatin1String("--congestion") && hasValue) {
            options.congestion = args[++i].toLatin1();
        } else {
            return usage("unknown or incomplete option");
        }
    }
    if (options.certPath.isEmpty() != options.keyPath.isEmpty()) return usage("--cert and --key go together");

    if (::pipe(g_signalPipe) != 0) return 1;
    QSocketNotifier stop(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    norvalin::test::FakeSpeedService service(options);
    if (!service.ok()) {
        std::fprintf(stderr, "fake_speed_service: %s\n", qPrintable(service.errorText()));
        return 1;
    }
    std::printf("%s\n", qPrintable(service.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
