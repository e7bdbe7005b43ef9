#pragma once
// A file that lives in memory only (memfd), filled once with bytes and then only read: what
// sendfile sends from, so that the kernel sends the file's own pages without a copy.
#include <QByteArrayView>

namespace norvalin {

class MemoryFile {
public:
    // Throws Error (kind Socket, with errno) when the file cannot be made or filled.
    MemoryFile(const char *name, QByteArrayView bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace norvalin
