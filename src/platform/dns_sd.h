#pragma once
// DNS-SD over mDNS through the Avahi daemon: announcing a service and browsing for one
// with resolution to IPv4 addresses. Each object holds its own connection to the daemon.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiServiceBrowser;

namespace norvalin {

using DnsSdTxt = QList<QPair<QByteArray, std::optional<QByteArray>>>;

struct DnsSdServiceSpec {
    QString type;   // "_example._tcp"
    QString name;   // instance name
    quint16 port = 0;
    DnsSdTxt txt;
};

// One service seen while browsing, with whatever of it has been resolved so far.
struct DnsSdFoundService {
    enum class Family { IPv4, IPv6 };
    std::optional<QString> name;
    std::optional<QString> hostName;
    std::optional<int> port;
    std::optional<DnsSdTxt> txt;
    std::optional<QList<QPair<QString, Family>>> addresses;
};

class DnsSdRegistration : public QObject {
    Q_OBJECT
public:
    ~DnsSdRegistration() override;
    // Announces the service and waits until the daemon has established it. A name that
    // another host already uses is replaced by Avahi's alternative ("Name #2").
    static QCoro::Task<std::unique_ptr<DnsSdRegistration>> announce(DnsSdServiceSpec spec,
                                                                     std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The instance name in use (differs from the requested one after a collision).
    QString name() const { return m_spec.name; }
    void withdraw();

Q_SIGNALS:
    void settled();

private:
    DnsSdRegistration() = default;
    friend struct AvahiCallbacks;
    bool addServices();

    DnsSdServiceSpec m_spec;
    AvahiClient *m_client = nullptr;
    AvahiEntryGroup *m_group = nullptr;
    std::optional<QString> m_failure;
    bool m_established = false;
};

// A running browse: notifies whenever its set of services changes.
class ServiceBrowseHandle : public QObject {
    Q_OBJECT
public:
    virtual QList<DnsSdFoundService> services() const = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void changed();
};

class DnsSdBrowser : public ServiceBrowseHandle {
    Q_OBJECT
public:
    ~DnsSdBrowser() override;
    // Starts browsing for the type; resolves every service found, asking for IPv4 addresses.
    static QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> browse(QString type);
    QList<DnsSdFoundService> services() const override;
    void stop() override;

private:
    DnsSdBrowser() = default;
    friend struct AvahiCallbacks;
    struct Entry;

    AvahiClient *m_client = nullptr;
    AvahiServiceBrowser *m_browser = nullptr;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace norvalin
