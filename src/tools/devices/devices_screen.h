#pragma once
// The devices page as QML sees it: one scan of the local network at a time, with the name
// browser and the client role's server browse running beside it, the progress and the
// cards it shows, and the test of a Norvalin server found on the way. The root holds it
// because it draws on both the client role and the network tools.
#include "client/client_controller.h"
#include "core/settings_service.h"
#include "tools/devices/device_list_model.h"
#include "tools/devices/device_scanner.h"
#include "tools/devices/mdns_name_browser.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class DevicesScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::ClientController *controller READ controller WRITE setController NOTIFY sourcesChanged)
    Q_PROPERTY(norvalin::SettingsService *settings READ settings WRITE setSettings NOTIFY sourcesChanged)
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

    using ScannerFactory = std::function<std::unique_ptr<DeviceScanner>(
        std::optional<QString> localIp, std::optional<QString> selfName, DeviceScanner::ServerList servers,
        DeviceScanner::NameMap names)>;
    using NamesFactory = std::function<std::unique_ptr<MdnsNameBrowser>()>;
    using LanCandidates = std::function<QCoro::Task<QStringList>()>;

    // How long the server browse may take to start, and the search for this device's address.
    static constexpr std::chrono::milliseconds kBrowseLimit{5000};
    static constexpr std::chrono::milliseconds kAddressLimit{5000};

    explicit DevicesScreenState(QObject *parent = nullptr);
    // Closes the page's scan (see close()).
    ~DevicesScreenState() override;

    // Applied to every state at its start(), before the first scan (tests give the window's
    // pages their fakes this way). Empty: nothing.
    static void adjustEach(std::function<void(DevicesScreenState &)> adjust);

    ClientController *controller() const { return m_controller; }
    void setController(ClientController *controller);
    SettingsService *settings() const { return m_settings; }
    void setSettings(SettingsService *settings);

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
    bool discoveryFailed() const { return m_discoveryFailed; }
    quint64 scanGeneration() const { return m_generation; }

    // The first scan; later calls do nothing (the page calls it when it is set up).
    Q_INVOKABLE void start();
    // The refresh action: the running scan is cancelled and a new one starts.
    Q_INVOKABLE void rescan();
    // The card's "Test": selects that device's server, starts the LAN test and asks for
    // the live test page.
    Q_INVOKABLE void testDevice(int row);
    // Cancels the scan, disposes of the name browser and stops the server browse. After it
    // nothing is drawn or started any more.
    void close();

    // Draws the page from this progress instead of a scan (pictures of states a real scan
    // passes through too quickly); any running scan is left behind.
    void stage(std::optional<ScanProgress> progress, bool scanning, bool namesLimited = false);

    // Replaceable before start() (tests): the scanner made for each scan, the name browser
    // made once, and this device's LAN candidates, best first.
    ScannerFactory scannerFactory;
    NamesFactory namesFactory;
    LanCandidates lanCandidates;

Q_SIGNALS:
    void sourcesChanged();
    void changed();
    // A test was started from a card: the live test page is to open.
    void liveTestRequested();

private:
    void beginScan();
    QCoro::Task<void> runScan(quint64 generation);
    QCoro::Task<void> startNames(quint64 generation);
    QCoro::Task<void> follow(quint64 generation, QCoro::AsyncGenerator<ScanProgress> sequence);
    QCoro::Task<std::optional<QString>> findLocalAddress();
    void endScan(quint64 generation);
    void refreshNamesSignal(quint64 generation);
    bool current(quint64 generation) const { return !m_closed && m_generation == generation; }
    void redraw();

    QPointer<ClientController> m_controller;
    QPointer<SettingsService> m_settings;
    std::unique_ptr<MdnsNameBrowser> m_names;
    std::unique_ptr<DeviceScanner> m_scanner;
    std::optional<ScanProgress> m_progress;
    DeviceListModel m_devices;
    bool m_started = false;
    bool m_closed = false;
    bool m_scanning = false;
    quint64 m_generation = 0;
    bool m_discoveryFailed = false;
    bool m_namesStarted = false;
    bool m_namesLimited = false;
};

} // namespace norvalin
