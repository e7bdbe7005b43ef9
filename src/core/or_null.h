#pragma once
// A value that may be missing, written out: as JSON null in what the commands print, or
// as the word "null" in a description for the log.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace norvalin {

namespace detail {
inline nlohmann::ordered_json jsonValue(const QString &text) { return text.toStdString(); }
template <typename T> nlohmann::ordered_json jsonValue(const T &value) { return value; }
inline QString textValue(const QString &text) { return text; }
template <typename T> QString textValue(const T &value) { return QString::number(value); }
} // namespace detail

// The value as JSON (text as a string), or null.
template <typename T>
nlohmann::ordered_json orNull(const std::optional<T> &value)
{
    return value ? detail::jsonValue(*value) : nlohmann::ordered_json(nullptr);
}

// The same for a value written through `convert` first (a time as its timestamp text).
template <typename T, typename Convert>
nlohmann::ordered_json orNull(const std::optional<T> &value, Convert convert)
{
    return value ? detail::jsonValue(convert(*value)) : nlohmann::ordered_json(nullptr);
}

// The value as text (numbers as QString::number writes them), or "null".
template <typename T>
QString orNullText(const std::optional<T> &value)
{
    return value ? detail::textValue(*value) : QStringLiteral("null");
}

} // namespace norvalin
