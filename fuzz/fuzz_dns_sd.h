#pragma once
// The parts of a browsed DNS-SD service that the harnesses cut from their input the same
// way: TXT entries (up to five, a value possibly absent) and resolved addresses (up to three).
#include "fuzz_input.h"
#include "platform/dns_sd.h"

namespace norvalin::fuzz {

inline DnsSdTxt readTxt(FieldReader &input)
{
    DnsSdTxt txt;
    for (int n = input.byte() % 6; n > 0; --n) {
        const QByteArray key = input.field('\0');
        const bool hasValue = input.byte() & 1;
        const QByteArray value = input.field('\0');
        txt.append({key, hasValue ? std::optional<QByteArray>(value) : std::nullopt});
    }
    return txt;
}

inline QList<QPair<QString, DnsSdFoundService::Family>> readAddresses(FieldReader &input)
{
    QList<QPair<QString, DnsSdFoundService::Family>> addresses;
    for (int n = input.byte() % 4; n > 0; --n) {
        const auto family = (input.byte() & 1) ? DnsSdFoundService::Family::IPv6 : DnsSdFoundService::Family::IPv4;
        addresses.append({QString::fromUtf8(input.field('\0')), family});
    }
    return addresses;
}

} // namespace norvalin::fuzz
