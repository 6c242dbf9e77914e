#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

// A file's bytes mapped into memory instead of read: a store file of tens of megabytes maps in
// well under a millisecond, where reading it cost tens of milliseconds, most of them the kernel
// clearing the fresh pages the bytes were copied into.
//
// Until made private, the pages are the file's own: what is written into the file in place shows
// here, and cutting the file short takes the pages past its end away (a read there then kills
// the process). So whoever writes the file in place first makes private the part it writes
// (keepFrom()), and the rest is made private in the background (keepAll()), after which the file
// may change in any way. Making a part private copies it and puts the copy in its place in one
// step: a reader on another thread sees the same bytes before and after.
//
// Linux only; elsewhere map() gives none and the file is read.
class MappedFile
{
public:
    // None when the file cannot be mapped (missing, empty, or no mapping on this system).
    // `populate`: its pages are all mapped at once, for a reader about to go through them all;
    // otherwise each as it is first read.
    static std::shared_ptr<MappedFile> map(const QString& path, bool populate = true);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Whether `path` names the file mapped; true when that cannot be told.
    bool mayBe(const QString& path) const;
    // Makes the bytes from `offset` to the end private; false when that failed, and the file
    // must then not be written in place from there.
    bool keepFrom(std::size_t offset);
    // Makes every byte private, a piece at a time from the end, until done or `stop` is set.
    void keepAll(const std::atomic<bool>& stop);
    // The first byte from which every byte is private (size() when none is).
    std::size_t privateFrom() const;

private:
    MappedFile(char* data, std::size_t size, std::size_t length, unsigned long long device,
               unsigned long long inode);
    // Makes [from, m_privateFrom) private, `from` on a page's start; under the lock.
    bool keepPiece(std::size_t from);
    // A private copy of [from, to), read-only; none when there is no memory for it.
    void* copyOf(std::size_t from, std::size_t to) const;
    // Puts a copy of [from, m_privateFrom) in its place (or gives it back when that fails); under
    // the lock.
    bool place(void* copy, std::size_t from);
    static void release(void* copy, std::size_t length);

    char* const m_data;
    const std::size_t m_size;
    const std::size_t m_length; // mapped, whole pages
    const unsigned long long m_device;
    const unsigned long long m_inode;
    mutable std::mutex m_mutex;
    std::size_t m_privateFrom; // a page's start, or m_length
};
