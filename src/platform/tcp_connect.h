#pragma once
// One TCP connection attempt that is closed again at once, made without blocking the event
// loop: a non-blocking socket whose completion a socket notifier reports, so a failure
// keeps the system's own error code.
#include <QHostAddress>
#include <QString>
#include <chrono>
#include <exception>
#include <qcoro/qcorotask.h>

#include <sys/socket.h>

namespace norvalin {

class Error;

// What one connection attempt found: a listener, a refusal (the host answered), no answer,
// or the system forbidding the attempt.
enum class ProbeOutcome { open, refused, unreachable, permissionDenied };

// How a failed connection reads: refused, forbidden by the system, or no answer.
ProbeOutcome classifyProbeError(const Error &error);
ProbeOutcome classifyProbeError(const std::exception_ptr &error);

// Fills a socket address for address:port (a link-local IPv6 address keeps its zone); false
// when the address is neither IPv4 nor IPv6.
bool socketAddress(const QHostAddress &address, quint16 port, sockaddr_storage &out, socklen_t &length);

// Connects to address:port and closes the connection. Throws a socket Error carrying the
// system's error code ("Connection refused", errno 111, and so on) when the attempt fails,
// and a time-out Error ("connection timed out") when limit passes first.
QCoro::Task<void> tcpConnectOnce(QHostAddress address, quint16 port, std::chrono::milliseconds limit);

// The same for a host as typed: an IPv4 or IPv6 literal (brackets allowed) or a name, which
// is looked up first within the same limit. A name that does not resolve throws
// "Failed host lookup: '{host}'".
QCoro::Task<void> tcpConnectHost(QString host, quint16 port, std::chrono::milliseconds limit);

} // namespace norvalin
