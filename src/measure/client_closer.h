#pragma once
// Closes a probe's HTTP client however a run ends: the engines keep their latency probes on
// a connection of their own, and a probe still in flight when the guard goes fails at once.
#include "platform/http_client.h"

#include <memory>
#include <utility>

namespace norvalin {

class ClientCloser {
public:
    explicit ClientCloser(std::shared_ptr<HttpClient> client) : m_client(std::move(client)) {}
    ClientCloser(const ClientCloser &) = delete;
    ClientCloser &operator=(const ClientCloser &) = delete;
    ~ClientCloser()
    {
        if (m_client) {
            m_client->close();
        }
    }

private:
    std::shared_ptr<HttpClient> m_client;
};

} // namespace norvalin
