#pragma once
// Cuts one fuzz input into the pieces a harness needs: fields up to a separator byte,
// small numbers, and whatever is left.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace norvalin::fuzz {

class FieldReader {
public:
    FieldReader(const std::uint8_t *data, std::size_t size)
        : m_at(reinterpret_cast<const char *>(data))
        , m_end(m_at + size)
    {
    }

    bool atEnd() const { return m_at == m_end; }

    // The bytes up to the next separator (which is consumed), or all the rest.
    QByteArray field(char separator)
    {
        const void *found = std::memchr(m_at, separator, std::size_t(m_end - m_at));
        const char *stop = found ? static_cast<const char *>(found) : m_end;
        QByteArray piece(m_at, qsizetype(stop - m_at));
        m_at = found ? stop + 1 : m_end;
        return piece;
    }

    QByteArray rest()
    {
        QByteArray piece(m_at, qsizetype(m_end - m_at));
        m_at = m_end;
        return piece;
    }

    // One byte as a number, 0 once the input has run out.
    std::uint8_t byte() { return atEnd() ? 0 : std::uint8_t(*m_at++); }

    // Eight bytes (fewer at the end) as a signed number.
    std::int64_t int64()
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8 && !atEnd(); ++i) value = (value << 8) | byte();
        return std::int64_t(value);
    }

private:
    const char *m_at;
    const char *m_end;
};

} // namespace norvalin::fuzz
