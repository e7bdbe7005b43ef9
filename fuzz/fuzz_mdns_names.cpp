// The names that devices announce over DNS-SD, as the device list's name browser reads them:
// instance names, TXT entries with any bytes and resolved addresses, for up to twelve
// services in up to three browses. The TXT texts must be exactly the entries that are
// valid UTF-8, a readable name must follow the naming rules, and the address map must give
// each IPv4 address the first name it was seen with.
#include "fuzz_check.h"
#include "fuzz_dns_sd.h"
#include "fuzz_input.h"
#include "tools/devices/mdns_names.h"

#include <QSet>

using namespace norvalin;

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Strict UTF-8, written out byte by byte: no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool validUtf8(const QByteArray &bytes)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at++;
        int more = 0;
        char32_t min = 0;
        char32_t code = 0;
        if (lead < 0x80) continue;
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1, min = 0x80, code = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2, min = 0x800, code = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3, min = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        if (end - at < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((at[i] & 0xc0) != 0x80) return false;
            code = (code << 6) | (at[i] & 0x3f);
        }
        at += more;
        if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    }
    return true;
}

// The naming rules without regular expressions, to hold the function to.
std::optional<QString> expectedName(const std::optional<QString> &instanceName, const QMap<QString, QString> &txt)
{
    const QString fn = txt.value(QStringLiteral("fn")).trimmed();
    if (!fn.isEmpty()) return fn;
    if (!instanceName) return std::nullopt;
    const QString name = instanceName->trimmed();
    if (name.isEmpty()) return std::nullopt;
    if (name.size() >= 13 && name[12] == u'@' && std::all_of(name.begin(), name.begin() + 12, isHexDigit)) {
        const QString rest = name.mid(13).trimmed();
        return rest.isEmpty() ? std::nullopt : std::optional<QString>(rest);
    }
    if (name.size() >= 12 && std::all_of(name.begin(), name.end(), [](QChar c) { return isHexDigit(c) || c == u'-'; }))
        return std::nullopt;
    return name;
}

DnsSdFoundService readService(fuzz::FieldReader &input, std::uint8_t present)
{
    DnsSdFoundService s;
    const QString name = QString::fromUtf8(input.field('\0'));
    if (present & 1) s.name = name;
    if (present & 2) s.txt = fuzz::readTxt(input);
    if (present & 4) s.addresses = fuzz::readAddresses(input);
    return s;
}

void checkTxtStrings(const DnsSdTxt &txt, const QMap<QString, QString> &strings)
{
    // Each key holds the value of its first entry that has a value in valid UTF-8, and
    // that value writes back to the same bytes.
    QMap<QString, QByteArray> expected;
    for (const auto &[key, value] : txt) {
        if (!value || !validUtf8(*value)) continue;
        const QString name = QString::fromUtf8(key);
        if (!expected.contains(name)) expected.insert(name, *value);
    }
    FUZZ_CHECK(strings.size() == expected.size());
    for (auto it = strings.cbegin(); it != strings.cend(); ++it) {
        FUZZ_CHECK(expected.contains(it.key()));
        FUZZ_CHECK(it.value().toUtf8() == expected.value(it.key()));
    }
}

void checkName(const DnsSdFoundService &service, const QMap<QString, QString> &strings)
{
    const std::optional<QString> name = friendlyMdnsName(service.name, strings);
    FUZZ_CHECK(name == expectedName(service.name, strings));
    if (!name) return;
    FUZZ_CHECK(!name->isEmpty());
    FUZZ_CHECK(*name == name->trimmed());
    FUZZ_CHECK(friendlyMdnsName(service.name, strings) == name);
    // A name never comes from nothing: it is part of the "fn" text or of the instance name.
    FUZZ_CHECK(strings.value(QStringLiteral("fn")).contains(*name) || (service.name && service.name->contains(*name)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FieldReader input(data, size);
    // A service's first byte says what it has; bit 64 starts the next browse.
    QList<QList<DnsSdFoundService>> browses(1);
    int services = 0;
    while (!input.atEnd() && services < 12) {
        const std::uint8_t present = input.byte();
        if ((present & 64) && browses.size() < 3) browses.emplaceBack();
        browses.last().append(readService(input, present));
        ++services;
    }

    QMap<QString, QString> expected;
    for (const QList<DnsSdFoundService> &browse : browses) {
        for (const DnsSdFoundService &service : browse) {
            const QMap<QString, QString> strings = service.txt ? txtStrings(*service.txt) : QMap<QString, QString>{};
            if (service.txt) checkTxtStrings(*service.txt, strings);
            checkName(service, strings);
            const std::optional<QString> name = friendlyMdnsName(service.name, strings);
            if (!name || !service.addresses) continue;
            for (const auto &[address, family] : *service.addresses)
                if (family == DnsSdFoundService::Family::IPv4 && !expected.contains(address)) expected.insert(address, *name);
        }
    }
    FUZZ_CHECK(mdnsNamesFrom(browses) == expected);
    return 0;
}
