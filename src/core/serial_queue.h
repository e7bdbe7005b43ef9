#pragma once
// Runs asynchronous operations one after another: each begins only after the one queued
// before it has finished, whether that one succeeded or failed. Long-lived services use
// it for their start and stop.
#include <QObject>
#include <functional>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

class SerialGate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

class SerialQueue {
public:
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> operation)
    {
        std::shared_ptr<SerialGate> previous = m_tail;
        auto mine = std::make_shared<SerialGate>();
        m_tail = mine;
        if (previous && !previous->isOpen()) {
            co_await qCoro(previous.get(), &SerialGate::opened);
        }
        struct OpenOnExit {
            std::shared_ptr<SerialGate> gate;
            ~OpenOnExit() { gate->open(); }
        } guard{mine};
        co_return co_await operation();
    }

    // True while an operation is queued or running.
    bool pending() const { return m_tail && !m_tail->isOpen(); }

private:
    std::shared_ptr<SerialGate> m_tail;
};

} // namespace norvalin
