#include "platform/dns_sd.h"

#include "core/errors.h"
#include "core/logging.h"
#include "platform/avahi_poll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <qcoro/qcorosignal.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLocalSocket>
#include <memory>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorolocalsocket.h>

namespace norvalin {

struct DnsSdBrowser::Entry {
    AvahiIfIndex interface;
    AvahiProtocol protocol;
    QByteArray name, type, domain;
    AvahiServiceResolver *resolver = nullptr;
    DnsSdFoundService found;
};

namespace {

QString avahiText(int error) { return QString::fromUtf8(avahi_strerror(error)); }

// A daemon that answers does so in milliseconds; one that has not within this is stuck.
constexpr std::chrono::milliseconds kDaemonAnswerLimit{3000};

QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

std::chrono::milliseconds timeLeft(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    return std::max(milliseconds(1), duration_cast<milliseconds>(deadline - steady_clock::now()));
}

// The socket a D-Bus address names when its first transport is a local one: a path, or an
// abstract name (set apart by the leading "@"). Nothing for other transports.
std::optional<QString> localBusSocket(const QString &address)
{
    const QString first = address.section(u';', 0, 0);
    if (!first.startsWith(QLatin1String("unix:"))) return std::nullopt;
    for (const QString &pair : first.mid(5).split(u',')) {
        const QString key = pair.section(u'=', 0, 0);
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.section(u'=', 1).toUtf8()));
        if (key == QLatin1String("path")) return value;
        if (key == QLatin1String("abstract")) return u'@' + value;
    }
    return std::nullopt;
}

QString unavailable(const QString &why) { return QStringLiteral("mDNS is not available (%1)").arg(why); }

// QtDBus sets a connection up with blocking calls, and the thread that asks for one waits for
// them: a bus that takes the connection and then never says a word would hold the loop for
// as long as libdbus waits. So a local bus is first asked, on the loop, for the opening of a
// handshake: a bare "AUTH" line, which any bus answers at once with the mechanisms it offers.
QCoro::Task<void> requireAnsweringBus(QString socketName, std::chrono::steady_clock::time_point deadline)
{
    QLocalSocket socket;
    if (socketName.startsWith(u'@')) {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socketName.remove(0, 1);
    }
    socket.connectToServer(socketName); // a missing socket or a refusal ends it at once
    if (socket.state() == QLocalSocket::ConnectingState) co_await qCoro(socket).waitForConnected(timeLeft(deadline));
    if (socket.state() != QLocalSocket::ConnectedState) {
        throw Error::generic(unavailable(QStringLiteral("the system bus cannot be reached")));
    }
    socket.write(QByteArray("\0AUTH\r\n", 7));
    QByteArray reply;
    while (!reply.contains('\n') && socket.state() == QLocalSocket::ConnectedState &&
           std::chrono::steady_clock::now() < deadline) {
        reply += co_await qCoro(socket).readAll(timeLeft(deadline));
    }
    if (!reply.contains('\n')) {
        throw Error::timeout(unavailable(QStringLiteral("the system bus did not answer in time")));
    }
}

// avahi-client sets itself up with blocking calls on the bus, which would hold the event loop
// for as long as a stuck daemon (or bus) keeps them waiting. The daemon is asked something
// cheap first, on the loop and within the limit; only one that answered is then talked to.
QCoro::Task<void> requireAnsweringDaemon(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const QString address = systemBusAddress();
    if (const std::optional<QString> socketName = localBusSocket(address)) {
        co_await requireAnsweringBus(*socketName, deadline);
    }
    static int checks = 0;
    const QString name = QStringLiteral("norvalin-mdns-check-%1").arg(++checks);
    struct Disconnect {
        QString name;
        ~Disconnect() { QDBusConnection::disconnectFromBus(name); }
    } disconnect{name};
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected()) {
        throw Error::generic(
            unavailable(QStringLiteral("the system bus cannot be reached (%1)").arg(bus.lastError().message())));
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Avahi"), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.Avahi.Server"),
                                                             QStringLiteral("GetState"));
    const QDBusMessage reply = co_await bus.asyncCall(call, int(timeLeft(deadline).count()));
    if (reply.type() == QDBusMessage::ReplyMessage) co_return;
    const QDBusError error(reply);
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout) {
        throw Error::timeout(unavailable(QStringLiteral("no answer from the daemon within %1 ms").arg(limit.count())));
    }
    throw Error::generic(unavailable(QStringLiteral("the mDNS daemon does not answer (%1)").arg(error.message())));
}

AvahiClient *connectClient(AvahiClientCallback callback, void *userdata)
{
    int error = 0;
    AvahiClient *client = avahi_client_new(qtAvahiPoll(), AvahiClientFlags(0), callback, userdata, &error);
    if (client == nullptr) {
        throw Error::generic(QStringLiteral("mDNS is not available (%1)").arg(avahiText(error)));
    }
    return client;
}

DnsSdTxt readTxt(AvahiStringList *list)
{
    DnsSdTxt txt;
    for (AvahiStringList *item = list; item != nullptr; item = avahi_string_list_get_next(item)) {
        char *key = nullptr;
        char *value = nullptr;
        size_t size = 0;
        if (avahi_string_list_get_pair(item, &key, &value, &size) != 0) continue;
        txt.prepend({QByteArray(key), value ? std::optional<QByteArray>(QByteArray(value, qsizetype(size))) : std::nullopt});
        avahi_free(key);
        avahi_free(value);
    }
    return txt;
}

} // namespace

struct AvahiCallbacks {
    // --- registration ---
    static void registrationClient(AvahiClient *client, AvahiClientState state, void *userdata)
    {
        auto *self = static_cast<DnsSdRegistration *>(userdata);
        if (self->m_client == nullptr) self->m_client = client; // called from inside avahi_client_new
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            if (self->m_group == nullptr || avahi_entry_group_is_empty(self->m_group)) self->addServices();
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name changed or collided: our records are withdrawn and made again.
            if (self->m_group != nullptr) avahi_entry_group_reset(self->m_group);
            break;
        case AVAHI_CLIENT_FAILURE:
            self->m_failure = QStringLiteral("the mDNS daemon went away (%1)").arg(avahiText(avahi_client_errno(client)));
            Q_EMIT self->settled();
            break;
        case AVAHI_CLIENT_CONNECTING:
            break;
        }
    }

    static void group(AvahiEntryGroup *group, AvahiEntryGroupState state, void *userdata)
    {
        auto *self = static_cast<DnsSdRegistration *>(userdata);
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            self->m_established = true;
            Q_EMIT self->settled();
            break;
        case AVAHI_ENTRY_GROUP_COLLISION: {
            char *alternative = avahi_alternative_service_name(self->m_spec.name.toUtf8().constData());
            qCInfo(lcPlatform) << "DnsSdRegistration: name" << self->m_spec.name << "is taken, using" << alternative;
            self->m_spec.name = QString::fromUtf8(alternative);
            avahi_free(alternative);
            avahi_entry_group_reset(group);
            self->addServices();
            break;
        }
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->m_failure = QStringLiteral("announcement failed (%1)")
                                  .arg(avahiText(avahi_client_errno(avahi_entry_group_get_client(group))));
            Q_EMIT self->settled();
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }

    // --- browsing ---
    static void browserClient(AvahiClient *client, AvahiClientState state, void *userdata)
    {
        auto *self = static_cast<DnsSdBrowser *>(userdata);
        if (self->m_client == nullptr) self->m_client = client;
        if (state == AVAHI_CLIENT_FAILURE) {
            qCInfo(lcPlatform) << "DnsSdBrowser: the mDNS daemon went away:" << avahiText(avahi_client_errno(client));
        }
    }

    static void browse(AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                       const char *name, const char *type, const char *domain, AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<DnsSdBrowser *>(userdata);
        auto same = [&](const std::unique_ptr<DnsSdBrowser::Entry> &e) {
            return e->interface == interface && e->protocol == protocol && e->name == name && e->type == type
                   && e->domain == domain;
        };
        if (event == AVAHI_BROWSER_NEW) {
            auto entry = std::make_unique<DnsSdBrowser::Entry>();
            entry->interface = interface;
            entry->protocol = protocol;
            entry->name = name;
            entry->type = type;
            entry->domain = domain;
            entry->found.name = QString::fromUtf8(name);
            entry->resolver = avahi_service_resolver_new(self->m_client, interface, protocol, name, type, domain,
                                                         AVAHI_PROTO_INET, AvahiLookupFlags(0), &resolved, self);
            self->m_entries.push_back(std::move(entry));
            Q_EMIT self->changed();
        } else if (event == AVAHI_BROWSER_REMOVE) {
            auto it = std::find_if(self->m_entries.begin(), self->m_entries.end(), same);
            if (it != self->m_entries.end()) {
                if ((*it)->resolver) avahi_service_resolver_free((*it)->resolver);
                self->m_entries.erase(it);
                Q_EMIT self->changed();
            }
        } else if (event == AVAHI_BROWSER_FAILURE) {
            qCInfo(lcPlatform) << "DnsSdBrowser: browsing failed:" << avahiText(avahi_client_errno(self->m_client));
        }
    }

    static void resolved(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char *, const char *, const char *, const char *hostName, const AvahiAddress *address,
                         uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<DnsSdBrowser *>(userdata);
        auto it = std::find_if(self->m_entries.begin(), self->m_entries.end(),
                               [&](const auto &e) { return e->resolver == resolver; });
        if (it == self->m_entries.end() || event != AVAHI_RESOLVER_FOUND) {
            return; // a failed resolution leaves the service unresolved (and so unlisted)
        }
        DnsSdFoundService &found = (*it)->found;
        found.hostName = hostName ? std::optional(QString::fromUtf8(hostName)) : std::nullopt;
        found.port = port;
        found.txt = readTxt(txt);
        QList<QPair<QString, DnsSdFoundService::Family>> addresses;
        if (address != nullptr) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            addresses.append({QString::fromLatin1(text), address->proto == AVAHI_PROTO_INET ? DnsSdFoundService::Family::IPv4
                                                                                            : DnsSdFoundService::Family::IPv6});
        }
        found.addresses = addresses;
        Q_EMIT self->changed();
    }
};

// --- DnsSdRegistration ---

QCoro::Task<std::unique_ptr<DnsSdRegistration>> DnsSdRegistration::announce(DnsSdServiceSpec spec,
                                                                             std::chrono::milliseconds limit)
{
    co_await requireAnsweringDaemon(std::min(limit, kDaemonAnswerLimit));
    std::unique_ptr<DnsSdRegistration> self(new DnsSdRegistration);
    self->m_spec = std::move(spec);
    try {
        self->m_client = connectClient(&AvahiCallbacks::registrationClient, self.get());
    } catch (...) {
        self->m_client = nullptr; // freed by Avahi when the connection failed
        self->m_group = nullptr;
        throw;
    }
    if (!self->m_established && !self->m_failure) {
        const auto done = co_await qCoro(self.get(), &DnsSdRegistration::settled, limit);
        if (!done && !self->m_established && !self->m_failure) {
            throw Error::timeout(QStringLiteral("mDNS announcement not confirmed within %1 ms").arg(limit.count()));
        }
    }
    if (self->m_failure) {
        throw Error::generic(*self->m_failure);
    }
    co_return self;
}

bool DnsSdRegistration::addServices()
{
    if (m_group == nullptr) {
        m_group = avahi_entry_group_new(m_client, &AvahiCallbacks::group, this);
        if (m_group == nullptr) {
            m_failure = QStringLiteral("announcement failed (%1)").arg(avahiText(avahi_client_errno(m_client)));
            Q_EMIT settled();
            return false;
        }
    }
    AvahiStringList *txt = nullptr;
    for (const auto &[key, value] : m_spec.txt) {
        txt = value ? avahi_string_list_add_pair_arbitrary(txt, key.constData(), reinterpret_cast<const uint8_t *>(value->constData()), size_t(value->size()))
                    : avahi_string_list_add(txt, key.constData());
    }
    int error = avahi_entry_group_add_service_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                     m_spec.name.toUtf8().constData(), m_spec.type.toUtf8().constData(),
                                                     nullptr, nullptr, m_spec.port, txt);
    avahi_string_list_free(txt);
    if (error == AVAHI_ERR_COLLISION) {
        AvahiCallbacks::group(m_group, AVAHI_ENTRY_GROUP_COLLISION, this);
        return true;
    }
    if (error == 0) error = avahi_entry_group_commit(m_group);
    if (error != 0) {
        m_failure = QStringLiteral("announcement failed (%1)").arg(avahiText(error));
        Q_EMIT settled();
        return false;
    }
    return true;
}

void DnsSdRegistration::withdraw()
{
    if (m_group != nullptr) {
        avahi_entry_group_free(m_group); // withdraws the records
        m_group = nullptr;
    }
    if (m_client != nullptr) {
        avahi_client_free(m_client);
        m_client = nullptr;
    }
}

DnsSdRegistration::~DnsSdRegistration() { withdraw(); }

// --- DnsSdBrowser ---

QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> DnsSdBrowser::browse(QString type)
{
    co_await requireAnsweringDaemon(kDaemonAnswerLimit);
    std::unique_ptr<DnsSdBrowser> self(new DnsSdBrowser);
    try {
        self->m_client = connectClient(&AvahiCallbacks::browserClient, self.get());
    } catch (...) {
        self->m_client = nullptr; // freed by Avahi when the connection failed
        throw;
    }
    self->m_browser = avahi_service_browser_new(self->m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                type.toUtf8().constData(), nullptr, AvahiLookupFlags(0),
                                                &AvahiCallbacks::browse, self.get());
    if (self->m_browser == nullptr) {
        const QString reason = avahiText(avahi_client_errno(self->m_client));
        throw Error::generic(QStringLiteral("mDNS browsing could not start (%1)").arg(reason));
    }
    co_return std::unique_ptr<ServiceBrowseHandle>(std::move(self));
}

QList<DnsSdFoundService> DnsSdBrowser::services() const
{
    QList<DnsSdFoundService> list;
    for (const auto &entry : m_entries) list.append(entry->found);
    return list;
}

void DnsSdBrowser::stop()
{
    for (auto &entry : m_entries) {
        if (entry->resolver) avahi_service_resolver_free(entry->resolver);
    }
    m_entries.clear();
    if (m_browser != nullptr) {
        avahi_service_browser_free(m_browser);
        m_browser = nullptr;
    }
    if (m_client != nullptr) {
        avahi_client_free(m_client);
        m_client = nullptr;
    }
}

DnsSdBrowser::~DnsSdBrowser() { stop(); }

} // namespace norvalin
