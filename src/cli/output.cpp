#include "cli/output.h"

#include <cstdio>
#include <unistd.h>

namespace norvalin::cli {

namespace {
bool g_liveLineShown = false;
}

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printError(const QString &text)
{
    clearLiveLine();
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void printJson(const nlohmann::ordered_json &object)
{
    const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void printLiveLine(const QString &text)
{
    if (!stderrIsTerminal()) {
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fputs("\r\033[2K", stderr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    g_liveLineShown = true;
}

void clearLiveLine()
{
    if (g_liveLineShown) {
        std::fputs("\r\033[2K", stderr);
        std::fflush(stderr);
        g_liveLineShown = false;
    }
}

} // namespace norvalin::cli
