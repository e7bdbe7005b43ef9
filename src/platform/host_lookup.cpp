#include "platform/host_lookup.h"

#include "core/errors.h"

#include <QHostInfo>
#include <QObject>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace norvalin {

namespace {

// Carries one QHostInfo answer to the coroutine waiting for it.
class LookupRelay : public QObject {
    Q_OBJECT
public:
    void deliver(const QHostInfo &info)
    {
        m_info = info;
        m_done = true;
        Q_EMIT finished();
    }
    bool done() const { return m_done; }
    const QHostInfo &info() const { return m_info; }
Q_SIGNALS:
    void finished();

private:
    QHostInfo m_info;
    bool m_done = false;
};

// Starts the look-up and waits for it; nothing when limit passed first (the look-up is
// then abandoned).
QCoro::Task<std::optional<QHostInfo>> lookup(QString name, std::chrono::milliseconds limit)
{
    auto relay = std::make_unique<LookupRelay>();
    LookupRelay *r = relay.get();
    const int id = QHostInfo::lookupHost(name, r, [r](const QHostInfo &info) { r->deliver(info); });
    if (!r->done()) {
        co_await qCoro(r, &LookupRelay::finished, limit);
    }
    if (!r->done()) {
        QHostInfo::abortHostLookup(id);
        co_return std::nullopt;
    }
    co_return r->info();
}

} // namespace

QCoro::Task<QList<QHostAddress>> lookupHostAddresses(QString name, std::chrono::milliseconds limit)
{
    const std::optional<QHostInfo> info = co_await lookup(name, limit);
    if (!info) {
        throw Error::timeout(QStringLiteral("host lookup of '%1' timed out").arg(name));
    }
    QList<QHostAddress> v4;
    QList<QHostAddress> v6;
    if (info->error() == QHostInfo::NoError) {
        for (const QHostAddress &address : info->addresses()) {
            (address.protocol() == QAbstractSocket::IPv4Protocol ? v4 : v6).append(address);
        }
    }
    if (v4.isEmpty() && v6.isEmpty()) {
        throw Error::generic(QStringLiteral("Failed host lookup: '%1'").arg(name));
    }
    co_return v4 + v6;
}

QCoro::Task<std::optional<QString>> lookupReverseName(QHostAddress address, std::chrono::milliseconds limit)
{
    if (address.isNull()) {
        co_return std::nullopt;
    }
    const std::optional<QHostInfo> info = co_await lookup(address.toString(), limit);
    if (!info || info->error() != QHostInfo::NoError) {
        co_return std::nullopt;
    }
    const QString name = info->hostName();
    co_return name.isEmpty() ? address.toString() : name;
}

} // namespace norvalin

#include "host_lookup.moc"
