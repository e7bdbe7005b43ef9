#include "platform/memory_file.h"

#include "core/errors.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace norvalin {

MemoryFile::MemoryFile(const char *name, QByteArrayView bytes)
{
    m_fd = ::memfd_create(name, MFD_CLOEXEC);
    if (m_fd < 0) {
        throw Error::fromErrno(QStringLiteral("A memory file could not be made"), errno);
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(m_fd);
            throw Error::fromErrno(QStringLiteral("A memory file could not be written"), code);
        }
        written += n;
    }
    m_size = bytes.size();
}

MemoryFile::~MemoryFile() { ::close(m_fd); }

} // namespace norvalin
