#pragma once
// What the kernel knows about a TCP connection's progress.
#include <QtGlobal>
#include <optional>

namespace norvalin {

// Bytes of this socket's sent data that the peer has acknowledged so far, or nothing when
// the descriptor is not a TCP socket (or the kernel does not say).
std::optional<quint64> tcpBytesAcked(int fd);

} // namespace norvalin
