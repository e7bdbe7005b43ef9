#include "platform/tcp_progress.h"

// The kernel's own struct tcp_info: the C library's copy stops before the byte counters.
#include <cstddef>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace norvalin {

std::optional<quint64> tcpBytesAcked(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0
        || length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked) {
        return std::nullopt;
    }
    return quint64(info.tcpi_bytes_acked);
}

} // namespace norvalin
