#pragma once
// The key-value preferences store: text and boolean values under string keys. Writes
// are durable when they return; a write that could not be completed throws and leaves
// the stored value as it was.
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace norvalin {

class Preferences {
public:
    virtual ~Preferences() = default;
    // Reads every stored value again from the backing store. Throws when it cannot be read.
    virtual void reload() = 0;
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
};

} // namespace norvalin
