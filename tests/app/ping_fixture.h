#pragma once
// The ping monitor page over a PingScreenState whose monitors, made by the root, probe a
// scripted target instead of the network: each probe takes the next queued outcome; with
// none queued it waits, as a probe to a silent host does, until one is queued or the
// target is released.
#include "app_fixture.h"
#include "support/async.h"
#include "tools/ping/ping_screen.h"

#include <QTest>
#include <chrono>
#include <memory>
#include <qcoro/qcorotimer.h>

namespace norvalin::test {

struct ScriptedPingTarget {
    QList<PingProbeResult> queue;
    bool released = false;
    int probes = 0;   // started
    int inFlight = 0;
    QStringList targets; // "host:port" of each monitor made

    void add(int count, PingOutcome outcome, std::optional<double> rtt = std::nullopt)
    {
        for (int i = 0; i < count; ++i) queue.append(PingProbeResult{outcome, rtt});
    }
};

inline QCoro::Task<PingProbeResult> scriptedPingProbe(std::shared_ptr<ScriptedPingTarget> target,
                                                      std::shared_ptr<std::chrono::steady_clock::time_point> now)
{
    using namespace std::chrono_literals;
    ++target->probes;
    ++target->inFlight;
    co_await QCoro::sleepFor(1ms);
    while (target->queue.isEmpty() && !target->released) co_await QCoro::sleepFor(5ms);
    // The cycle took its whole second on the monitor's clock: the next probe follows at once.
    *now += 1000ms;
    --target->inFlight;
    if (target->queue.isEmpty()) co_return PingProbeResult{PingOutcome::timeout, std::nullopt};
    co_return target->queue.takeFirst();
}

// For AppServices::adjustPingMonitor: each monitor the root makes probes the target.
inline std::function<void(PingMonitor &)> scriptedPingMonitors(std::shared_ptr<ScriptedPingTarget> target)
{
    return [target](PingMonitor &monitor) {
        target->targets.append(monitor.host() + QLatin1Char(':') + QString::number(monitor.port()));
        auto now = std::make_shared<std::chrono::steady_clock::time_point>();
        monitor.probe = [target, now](QString, int, std::chrono::milliseconds) { return scriptedPingProbe(target, now); };
        monitor.clock = [now] { return *now; };
    };
}

class PingScreenFixture : public AppFixture {
protected:
    PingScreenFixture()
    {
        m_app.services()->adjustPingMonitor(scriptedPingMonitors(m_target));
        m_state.setMonitors(m_app.pingMonitors());
    }
    ~PingScreenFixture() override
    {
        m_target->released = true;
        m_screen.reset();
        m_state.close();
        // The probe still out finishes and the page's reader of the snapshots ends.
        waitUntil([this] { return m_target->inFlight == 0; });
        QTest::qWait(20);
    }

    QQuickItem *openScreen()
    {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/tools/ping/PingMonitorScreen.qml")));
        QObject *object = component.createWithInitialProperties({{QStringLiteral("ping"), QVariant::fromValue(&m_state)}});
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        m_screen.reset(qobject_cast<QQuickItem *>(object));
        if (m_screen) m_screen->setSize(QSizeF(480, 820));
        return m_screen.get();
    }
    QQuickItem *item(const char *name) const { return findItem(m_screen.get(), QString::fromLatin1(name)); }
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    void click(const char *name) const { QMetaObject::invokeMethod(item(name), "clicked"); }
    // Until the page shows a snapshot with that many probes sent.
    bool sentReaches(int sent)
    {
        return waitUntil([&] { return m_state.snapshot() && m_state.snapshot()->sent == sent; });
    }

    std::shared_ptr<ScriptedPingTarget> m_target = std::make_shared<ScriptedPingTarget>();
    PingScreenState m_state;
    std::unique_ptr<QQuickItem> m_screen;
};

} // namespace norvalin::test
