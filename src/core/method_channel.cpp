#include "core/method_channel.h"

#include "core/errors.h"

namespace norvalin {

namespace {

std::map<QString, MethodHandler> &handlers()
{
    static std::map<QString, MethodHandler> table;
    return table;
}

} // namespace

MethodChannel::MethodChannel(QString name)
    : m_name(std::move(name))
{
}

QCoro::Task<MethodValue> MethodChannel::invokeMethod(QString method, MethodValue arguments) const
{
    // A copy: the handler may be replaced while this call is still waiting on it.
    MethodHandler handler;
    if (auto it = handlers().find(m_name); it != handlers().end()) handler = it->second;
    if (!handler) {
        throw Error::state(QStringLiteral("no platform side for method %1 on channel %2").arg(method, m_name));
    }
    co_return co_await handler(std::move(method), std::move(arguments));
}

MethodHandler MethodChannel::setHandler(const QString &channel, MethodHandler handler)
{
    MethodHandler previous;
    auto it = handlers().find(channel);
    if (it != handlers().end()) {
        previous = std::move(it->second);
        handlers().erase(it);
    }
    if (handler) handlers().emplace(channel, std::move(handler));
    return previous;
}

} // namespace norvalin
