#pragma once
// The devices page as QML sees it: one scan of the local network at a time (a DeviceScan,
// with the name browser and the server browse beside it), the progress and the cards it
// shows, and the test of a Norvalin server found on the way. What it needs of the client
// role comes as callables from the composition root (DevicesScreenSources).
#include "tools/devices/device_list_model.h"
#include "tools/devices/device_scan_session.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// What the devices page draws on, filled by the composition root: a new scan session for
// each page, and the test of a server found by a scan (it selects the server and starts the
// LAN test, which runs on by itself).
class DevicesScreenSources : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    using ScanFactory = std::function<std::unique_ptr<DeviceScan>()>;
    using TestServer = std::function<void(const DiscoveredServer &server)>;

    explicit DevicesScreenSources(ScanFactory makeScan = {}, TestServer testServer = {}, QObject *parent = nullptr)
        : QObject(parent), makeScan(std::move(makeScan)), testServer(std::move(testServer))
    {
    }

    ScanFactory makeScan;
    TestServer testServer;
};

class DevicesScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::DevicesScreenSources *sources READ sources WRITE setSources NOTIFY sourcesChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY changed)
    Q_PROPERTY(Failure failure READ failure NOTIFY changed)
    Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool namesLimited READ namesLimited NOTIFY changed)
    Q_PROPERTY(bool probesBlocked READ probesBlocked NOTIFY changed)
    Q_PROPERTY(bool nothingElse READ nothingElse NOTIFY changed)
    Q_PROPERTY(QString namesLimitedTitle READ namesLimitedTitle CONSTANT)
    Q_PROPERTY(QString namesLimitedText READ namesLimitedText CONSTANT)
    Q_PROPERTY(QString blockedTitle READ blockedTitle CONSTANT)
    Q_PROPERTY(QString blockedText READ blockedText CONSTANT)
    Q_PROPERTY(QString nothingElseTitle READ nothingElseTitle CONSTANT)
    Q_PROPERTY(QString nothingElseText READ nothingElseText CONSTANT)
    Q_PROPERTY(QString methodNote READ methodNote NOTIFY changed)
    Q_PROPERTY(norvalin::DeviceListModel *devices READ devices CONSTANT)

public:
    enum class Failure { None, NoLanAddress, PermissionDenied };
    Q_ENUM(Failure)

    explicit DevicesScreenState(QObject *parent = nullptr);
    // Closes the page's scan (see close()).
    ~DevicesScreenState() override;

    DevicesScreenSources *sources() const { return m_sources; }
    // Read at start(); without sources nothing is scanned.
    void setSources(DevicesScreenSources *sources);

    bool scanning() const { return m_scanning; }
    QString progressText() const;
    double progressFraction() const;
    Failure failure() const;
    QString failureTitle() const;
    QString failureText() const;
    bool namesLimited() const { return m_namesLimited; }
    bool probesBlocked() const;
    // A finished scan in which nothing but this device turned up.
    bool nothingElse() const;
    QString namesLimitedTitle() const;
    QString namesLimitedText() const;
    QString blockedTitle() const;
    QString blockedText() const;
    QString nothingElseTitle() const;
    QString nothingElseText() const;
    QString methodNote() const;
    DeviceListModel *devices() { return &m_devices; }

    const std::optional<ScanProgress> &progress() const { return m_progress; }
    bool discoveryFailed() const { return m_scan && m_scan->browseFailed(); }
    quint64 scanGeneration() const { return m_generation; }

    // The first scan; later calls do nothing (the page calls it when it is set up).
    Q_INVOKABLE void start();
    // The refresh action: the running scan is cancelled and a new one starts.
    Q_INVOKABLE void rescan();
    // The card's "Test": selects that device's server, starts the LAN test and asks for
    // the live test page.
    Q_INVOKABLE void testDevice(int row);
    // Closes the scan session (the name browser, the server browse). After it nothing is
    // drawn or started any more.
    void close();

    // Draws the page from this progress instead of a scan (pictures of states a real scan
    // passes through too quickly); any running scan is left behind.
    void stage(std::optional<ScanProgress> progress, bool scanning, bool namesLimited = false);

Q_SIGNALS:
    void sourcesChanged();
    void changed();
    // A test was started from a card: the live test page is to open.
    void liveTestRequested();

private:
    void beginScan();
    QCoro::Task<void> follow(quint64 generation, QCoro::AsyncGenerator<ScanProgress> sequence);
    void endScan(quint64 generation);
    void refreshNamesLimited();
    bool current(quint64 generation) const { return !m_closed && m_generation == generation; }
    void redraw();

    QPointer<DevicesScreenSources> m_sources;
    std::unique_ptr<DeviceScan> m_scan;
    std::optional<ScanProgress> m_progress;
    DeviceListModel m_devices;
    bool m_started = false;
    bool m_closed = false;
    bool m_scanning = false;
    quint64 m_generation = 0;
    bool m_namesLimited = false;
};

} // namespace norvalin
