#pragma once
// Turns SIGINT and SIGTERM into a Qt signal on the event loop (self-pipe), so a headless
// command can stop cleanly; and the one signal a sender from files must not die of.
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

// sendfile cannot be told MSG_NOSIGNAL: a peer that resets the connection mid-body would
// raise SIGPIPE. Ignores it (unless someone else decided already); every other write of the
// program passes MSG_NOSIGNAL, so nothing else relied on it.
void ignoreBrokenPipes();

} // namespace norvalin
