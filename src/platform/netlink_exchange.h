#pragma once
// One request and its replies on a non-blocking libnl socket, waited for on the event loop.
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

struct nl_msg;
struct nl_sock;

namespace norvalin {

struct NetlinkSocketDeleter {
    void operator()(nl_sock *sock) const;
};
using NetlinkSocket = std::unique_ptr<nl_sock, NetlinkSocketDeleter>;

struct NetlinkMessageDeleter {
    void operator()(nl_msg *msg) const;
};
using NetlinkMessage = std::unique_ptr<nl_msg, NetlinkMessageDeleter>;

// A generic netlink socket, connected and non-blocking, without automatic acknowledgement
// requests: plain requests set NLM_F_ACK themselves, dumps end with their own "done".
// Throws when it cannot be opened.
NetlinkSocket openGenericNetlinkSocket();

// Sends the request and hands every reply message to onMessage until the kernel ends the
// exchange (the end of a dump, or the acknowledgement of a plain request). Throws a
// time-out when the deadline passes first, and the kernel's error when it refuses.
QCoro::Task<void> netlinkExchange(nl_sock *sock, nl_msg *request, std::function<void(nl_msg *)> onMessage,
                                  std::chrono::steady_clock::time_point deadline);

} // namespace norvalin
