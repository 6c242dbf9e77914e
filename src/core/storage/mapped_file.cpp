#include "core/storage/mapped_file.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::size_t pageSize()
{
#ifdef Q_OS_LINUX
    static const auto size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
#else
    return 4096;
#endif
}

} // namespace

std::shared_ptr<MappedFile> MappedFile::map(const QString& path, bool populate)
{
#ifdef Q_OS_LINUX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st
    {
    };
    void* data = MAP_FAILED;
    std::size_t length = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const std::size_t page = pageSize();
        length = (std::size_t(st.st_size) + page - 1) / page * page;
        // Populated at once: the pages are the file's cached ones, mapped rather than copied.
        data = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED)
        return nullptr;
    return std::shared_ptr<MappedFile>(new MappedFile(static_cast<char*>(data), std::size_t(st.st_size),
                                                      length, st.st_dev, st.st_ino));
#else
    Q_UNUSED(path);
    Q_UNUSED(populate);
    return nullptr;
#endif
}

MappedFile::MappedFile(char* data, std::size_t size, std::size_t length, unsigned long long device,
                       unsigned long long inode)
    : m_data(data), m_size(size), m_length(length), m_device(device), m_inode(inode), m_privateFrom(length)
{
}

MappedFile::~MappedFile()
{
#ifdef Q_OS_LINUX
    ::munmap(m_data, m_length);
#endif
}

bool MappedFile::mayBe(const QString& path) const
{
#ifdef Q_OS_LINUX
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0)
        return true;
    return st.st_dev == m_device && st.st_ino == m_inode;
#else
    Q_UNUSED(path);
    return true;
#endif
}

std::size_t MappedFile::privateFrom() const
{
    std::lock_guard lock(m_mutex);
    return std::min(m_privateFrom, m_size);
}

bool MappedFile::keepFrom(std::size_t offset)
{
    const std::size_t page = pageSize();
    std::lock_guard lock(m_mutex);
    return keepPiece(std::min(offset, m_length) / page * page);
}

void MappedFile::keepAll(const std::atomic<bool>& stop)
{
    // Copied outside the lock, a piece at a time, so that a write that needs its part made
    // private waits at most for one piece to be put in place, never for this thread's copying.
    const std::size_t piece = std::size_t(2) << 20;
    while (!stop) {
        std::size_t to = 0;
        {
            std::lock_guard lock(m_mutex);
            to = m_privateFrom;
        }
        if (to == 0)
            return;
        const std::size_t from = to > piece ? to - piece : 0;
        // What a write put in this part meanwhile never shows here: the file is written in place
        // only after its part is private, and then these bytes are the private copy's.
        void* copy = copyOf(from, to);
        if (!copy)
            return;
        std::lock_guard lock(m_mutex);
        if (m_privateFrom != to) {
            release(copy, to - from);
            continue; // a write made part of it private meanwhile
        }
        if (!place(copy, from))
            return;
    }
}

bool MappedFile::keepPiece(std::size_t from)
{
    if (from >= m_privateFrom)
        return true;
    void* copy = copyOf(from, m_privateFrom);
    return copy && place(copy, from);
}

#ifdef Q_OS_LINUX

void* MappedFile::copyOf(std::size_t from, std::size_t to) const
{
    void* copy = ::mmap(nullptr, to - from, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED)
        return nullptr;
    std::memcpy(copy, m_data + from, to - from);
    ::mprotect(copy, to - from, PROT_READ);
    return copy;
}

bool MappedFile::place(void* copy, std::size_t from)
{
    // The copy takes the place of the file's pages in one step.
    const std::size_t length = m_privateFrom - from;
    if (::mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, m_data + from) == MAP_FAILED) {
        release(copy, length);
        return false;
    }
    m_privateFrom = from;
    return true;
}

void MappedFile::release(void* copy, std::size_t length)
{
    ::munmap(copy, length);
}

#else

// Nothing is mapped here (see map()).
void* MappedFile::copyOf(std::size_t, std::size_t) const
{
    return nullptr;
}

bool MappedFile::place(void*, std::size_t)
{
    return false;
}

void MappedFile::release(void*, std::size_t) {}

#endif
