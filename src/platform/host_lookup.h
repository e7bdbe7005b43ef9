#pragma once
// Name look-ups through the system's resolver. They run in the resolver's threads (the
// C library's for forward look-ups, Qt's for reverse ones), so the event loop never blocks
// on them.
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// The addresses of a host name, IPv4 first. Throws "Failed host lookup: '{name}'" carrying
// the resolver's EAI_* code (Error::lookupCode) when the name does not resolve, and a
// time-out Error when limit passes first.
QCoro::Task<QList<QHostAddress>> lookupHostAddresses(QString name, std::chrono::milliseconds limit);

// The reverse name of an address (the address text itself when the system knows no name);
// nothing on any failure or when limit passes first.
QCoro::Task<std::optional<QString>> lookupReverseName(QHostAddress address, std::chrono::milliseconds limit);

} // namespace norvalin
