#pragma once
// The whole window with a short LAN measurement, and the helpers that read its pages: for
// tests that go through the window as a person does (against `norvalin serve`).
#include "app_fixture.h"
#include "client/client_screen_state.h"
#include "client/lan_runner.h"

#include <chrono>

namespace norvalin::test {

class WindowFixture : public AppFixture {
protected:
    WindowFixture()
    {
        using namespace std::chrono_literals;
        // A short measurement: the pages are what is under test here, not the engine.
        m_app.adjustClient([](ClientController::Collaborators &deps) {
            deps.runnerFactory = [](QString baseUrl) {
                return std::make_unique<SpeedTestRunner>(std::move(baseUrl), 2, 1200ms, 300ms);
            };
        });
    }
    QQuickItem *currentPage() const { return qvariant_cast<QQuickItem *>(m_stack->property("currentItem")); }
    QString pageName() const { return currentPage() ? currentPage()->objectName() : QString(); }
    bool onPage(const char *name) const { return pageName() == QLatin1String(name); }
    QQuickItem *onCurrent(const char *name) const { return findItem(currentPage(), QString::fromLatin1(name)); }
    QString textOf(const char *name) const { return onCurrent(name) ? onCurrent(name)->property("text").toString() : QString(); }
    bool load()
    {
        m_window = loadMain();
        if (!m_window) return false;
        m_stack = findItem(m_window, "pageStack");
        m_state = m_window->findChild<ClientScreenState *>(QStringLiteral("clientState"));
        return m_stack && m_state;
    }

    QQuickWindow *m_window = nullptr;
    QQuickItem *m_stack = nullptr;
    ClientScreenState *m_state = nullptr;
};

} // namespace norvalin::test
