#pragma once
// Keeps the device awake while some part of the application needs it (the server role).
#include "platform/wake_lock.h"

#include <QSet>
#include <memory>

namespace norvalin {

enum class ForegroundReason { server };
// What a platform with a foreground service would have to do after a change of the
// reasons held. Nothing acts on it on this build.
enum class ForegroundAction { none, start, update, stop };

// The set of reasons held; each change gives back its ForegroundAction.
class ForegroundServiceState {
public:
    ForegroundAction acquire(ForegroundReason reason);
    ForegroundAction release(ForegroundReason reason);
    bool isEmpty() const { return m_reasons.isEmpty(); }

private:
    QSet<ForegroundReason> m_reasons;
};

ForegroundServiceState &sharedForegroundService();
// The wake lock that every keeper of the application shares.
WakeLock &sharedWakeLock();

class ForegroundKeeper {
public:
    virtual ~ForegroundKeeper() = default;
    virtual QCoro::Task<void> engage() = 0;
    virtual QCoro::Task<void> disengage() = 0;
};

class RealForegroundKeeper final : public ForegroundKeeper {
public:
    explicit RealForegroundKeeper(ForegroundReason reason, ForegroundServiceState *state = nullptr,
                                  WakeLock *wakeLock = nullptr);
    QCoro::Task<void> engage() override;
    QCoro::Task<void> disengage() override;

private:
    ForegroundReason m_reason;
    ForegroundServiceState *m_state;
    WakeLock *m_wakeLock;
};

} // namespace norvalin
