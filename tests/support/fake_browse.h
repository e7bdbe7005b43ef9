#pragma once
// A DNS-SD browse that the test feeds: the services it "found", published at will.
#include "platform/dns_sd.h"

#include <QList>
#include <QString>

namespace norvalin::test {

class FakeBrowse : public ServiceBrowseHandle {
public:
    QList<DnsSdFoundService> list;
    bool *stopped = nullptr; // set to true by stop(), when given

    FakeBrowse() = default;
    explicit FakeBrowse(bool *stoppedFlag) : stopped(stoppedFlag) {}
    QList<DnsSdFoundService> services() const override { return list; }
    void stop() override
    {
        if (stopped) *stopped = true;
    }
    void publish(QList<DnsSdFoundService> services)
    {
        list = std::move(services);
        Q_EMIT changed();
    }
};

inline DnsSdFoundService foundService(const QString &name, const QString &host, int port)
{
    DnsSdFoundService s;
    s.name = name;
    s.hostName = host;
    s.port = port;
    return s;
}

} // namespace norvalin::test
