#pragma once
// What every harness shares: the input as text, and a check that ends the run as a crash
// (so libFuzzer keeps the input as an artifact) when a parser breaks a promise.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace norvalin::fuzz {

// The bytes as the network code decodes a reply: UTF-8, broken sequences replaced.
inline QString utf8Text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void broken(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
    std::abort();
}

} // namespace norvalin::fuzz

#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) ::norvalin::fuzz::broken(#condition, __FILE__, __LINE__); \
    } while (false)
