#include "platform/ini_preferences.h"

#include "core/errors.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUtf8StringView>

namespace norvalin {

namespace {

QString statusText(QSettings::Status status)
{
    return status == QSettings::FormatError ? QStringLiteral("the file is not in INI format")
                                            : QStringLiteral("the file could not be accessed");
}

// QSettings reads binary garbage without complaint, skipping what it cannot parse; a
// write would then replace the file with the little it understood. A file that is not
// text counts as not in INI format, like one QSettings itself refuses.
QSettings::Status readStatus(const QSettings &settings, const QString &path)
{
    if (settings.status() != QSettings::NoError) return settings.status();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QSettings::NoError; // absent: nothing to lose
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0') || !QUtf8StringView(bytes).isValidUtf8()) return QSettings::FormatError;
    return QSettings::NoError;
}

} // namespace

IniPreferences::IniPreferences(QString path)
    : m_path(std::move(path))
{
}

QString IniPreferences::defaultPath()
{
    // GenericConfigLocation follows XDG_CONFIG_HOME (else ~/.config).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/norvalin/norvalin.conf");
}

void IniPreferences::reload()
{
    QSettings settings(m_path, QSettings::IniFormat);
    if (const QSettings::Status status = readStatus(settings, m_path); status != QSettings::NoError) {
        throw Error::generic(QStringLiteral("could not read the settings at %1: %2").arg(m_path, statusText(status)));
    }
}

std::optional<QVariant> IniPreferences::value(const QString &key) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    if (!settings.contains(key)) return std::nullopt;
    return settings.value(key);
}

void IniPreferences::setValue(const QString &key, const QVariant &value)
{
    commit(key, value);
}

void IniPreferences::remove(const QString &key)
{
    commit(key, std::nullopt);
}

void IniPreferences::commit(const QString &key, const std::optional<QVariant> &newValue)
{
    QSettings settings(m_path, QSettings::IniFormat);
    if (const QSettings::Status status = readStatus(settings, m_path); status != QSettings::NoError) {
        // Never write over a file that could not be read: its other keys would be lost.
        throw Error::generic(QStringLiteral("could not read the settings at %1: %2").arg(m_path, statusText(status)));
    }
    const std::optional<QVariant> oldValue =
        settings.contains(key) ? std::optional<QVariant>(settings.value(key)) : std::nullopt;
    if (newValue) {
        settings.setValue(key, *newValue);
    } else {
        settings.remove(key);
    }
    settings.sync();
    if (settings.status() == QSettings::NoError) return;

    // QSettings keeps unwritten changes in a cache shared by every instance for this
    // file; put the old value back there so no later read or write sees the failed one.
    if (oldValue) {
        settings.setValue(key, *oldValue);
    } else {
        settings.remove(key);
    }
    throw Error::generic(QStringLiteral("could not write the settings at %1: %2")
                             .arg(m_path, statusText(settings.status())));
}

} // namespace norvalin
