#pragma once
// A named channel to the platform side of the application, in process: a call names a
// method and passes JSON-like values (null, booleans, numbers, texts, lists, maps); the
// platform side registered under the channel's name answers asynchronously.
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace norvalin {

using MethodValue = nlohmann::ordered_json;
// Answers one call; throws for an unknown method or a failure of its own.
using MethodHandler = std::function<QCoro::Task<MethodValue>(QString method, MethodValue arguments)>;

class MethodChannel {
public:
    explicit MethodChannel(QString name);
    const QString &name() const { return m_name; }

    // The handler's reply. Throws when no platform side is registered for the channel,
    // and passes on whatever the handler throws.
    QCoro::Task<MethodValue> invokeMethod(QString method, MethodValue arguments = nullptr) const;

    // Installs the platform side of a channel (an empty handler removes it) and gives the
    // one it replaces. The entry point installs the platform's own handlers
    // (registerPlatformChannels) before the first call.
    static MethodHandler setHandler(const QString &channel, MethodHandler handler);

private:
    QString m_name;
};

} // namespace norvalin
