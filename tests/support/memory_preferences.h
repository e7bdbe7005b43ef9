#pragma once
// Preferences kept in memory, for settings that need no file.
#include "core/preferences.h"

#include <QHash>

namespace norvalin::test {

struct MemoryPreferences : Preferences {
    QHash<QString, QVariant> values;
    int writes = 0;
    void reload() override {}
    std::optional<QVariant> value(const QString &key) const override
    {
        return values.contains(key) ? std::optional<QVariant>(values.value(key)) : std::nullopt;
    }
    void setValue(const QString &key, const QVariant &v) override
    {
        values.insert(key, v);
        ++writes;
    }
    void remove(const QString &key) override
    {
        values.remove(key);
        ++writes;
    }
};

} // namespace norvalin::test
