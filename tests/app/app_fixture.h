#pragma once
// The application's shared objects over a temporary directory, and a QML loader that
// collects every warning so a test can fail on them.
#include "norvalin_app.h"
#include "core/settings_service.h"
#include "platform/ini_preferences.h"
#include "history/history_store.h"
#include "support/env_guard.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace norvalin::test {

class AppFixture : public ::testing::Test {
protected:
    AppFixture()
    {
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Material"));
            return true;
        }();
        (void)styled;
        QObject::connect(&m_engine, &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &e : list) m_warnings << e.toString();
        });
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    QString historyPath() const { return m_dir.filePath(QStringLiteral("norvalin_history.db")); }

    // The application window as the program loads it.
    QQuickWindow *loadMain()
    {
        m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/Main.qml")));
        if (m_engine.rootObjects().size() != 1) return nullptr;
        return qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    }

    // The item of that name in the visual tree below root (repeated items included).
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        if (!root) return nullptr;
        if (root->objectName() == name) return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findItem(child, name)) return found;
        }
        return nullptr;
    }
    static QQuickItem *findItem(QQuickWindow *window, const char *name)
    {
        return findItem(window->contentItem(), QString::fromLatin1(name));
    }

    QString warnings() const { return m_warnings.join(QLatin1Char('\n')); }

    QTemporaryDir m_dir;
    EnvGuard m_config{"XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8()};
    EnvGuard m_data{"XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8()};
    SettingsService m_settings{std::make_unique<IniPreferences>()};
    HistoryStore m_history{historyPath()};
    NorvalinApp m_app{&m_settings, &m_history};
    QStringList m_warnings;
    QQmlApplicationEngine m_engine; // last: goes first, before the objects it shows
};

} // namespace norvalin::test
