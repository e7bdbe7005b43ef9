#pragma once
// The preferences store kept in an INI file.
#include "core/preferences.h"

#include <QString>

namespace norvalin {

// An INI file, by default $XDG_CONFIG_HOME/norvalin/norvalin.conf.
class IniPreferences final : public Preferences {
public:
    explicit IniPreferences(QString path = defaultPath());

    static QString defaultPath();
    const QString &path() const { return m_path; }

    void reload() override;
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    // Runs one change and writes it out; on failure the change is undone in memory too.
    void commit(const QString &key, const std::optional<QVariant> &newValue);

    QString m_path;
};

} // namespace norvalin
