#pragma once
// Name look-ups through the system's resolver. They run in Qt's look-up threads, so the
// event loop never blocks on them.
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// The addresses of a host name, IPv4 first. Throws "Failed host lookup: '{name}'" when the
// name does not resolve and a time-out Error when limit passes first.
QCoro::Task<QList<QHostAddress>> lookupHostAddresses(QString name, std::chrono::milliseconds limit);

// The reverse name of an address (the address text itself when the system knows no name);
// nothing on any failure or when limit passes first.
QCoro::Task<std::optional<QString>> lookupReverseName(QHostAddress address, std::chrono::milliseconds limit);

} // namespace norvalin
