#pragma once
// Turns SIGINT and SIGTERM into a Qt signal on the event loop (self-pipe), so a headless
// command can stop cleanly.
#include <QObject>

class QSocketNotifier;

namespace norvalin {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace norvalin
