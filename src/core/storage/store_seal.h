#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// A file as its metadata tells it: device and inode, size, the time its bytes last changed and
// the time its inode last changed. A write of any byte moves both times, and no program can set
// the second back, so a file whose identity is the same holds the same bytes. Linux only;
// elsewhere none is known.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const FileIdentity&) const = default;
    static std::optional<FileIdentity> of(const QString& path);
    // Waits until the clock that stamps files has passed `ns` (at most a few of its ticks): from
    // then on a change of a file changes it times, even one as coarse as that clock. False when
    // it did not.
    static bool awaitClockPast(std::int64_t ns);
};

// What the store knows of its two files as it leaves them, kept beside them so that the next
// start need not find it out again by reading tens of megabytes: that the main file holds
// exactly the store as the program wrote or checked it (its long value then needs no check),
// how far the backup agrees with it (the first write then need not compare them), and what the
// long value recorded of its own form for its next reader (see StoreValue::layout()).
//
// Trusted only while each file's identity is the one recorded. The writer removes the seal
// before it first touches a file in a run and writes it anew as it stops, so a run that ends any
// other way leaves none.
struct StoreSeal
{
    struct Main
    {
        FileIdentity file;
        // The long value: its key, where its literal lies, and how many members the file holds.
        std::string longKey;
        std::uint64_t longAt = 0;
        std::uint64_t longEnd = 0;
        std::uint64_t members = 0;
        std::string layout;
        bool operator==(const Main&) const = default;
    };
    struct Backup
    {
        FileIdentity file;
        // How many bytes from its start are the main file's.
        std::uint64_t agreed = 0;
        bool operator==(const Backup&) const = default;
    };
    std::optional<Main> main;
    std::optional<Backup> backup;
    bool operator==(const StoreSeal&) const = default;

    QByteArray encode() const;
    // None for anything encode() did not make, damaged or cut short.
    static std::optional<StoreSeal> decode(const QByteArray& bytes);
    static std::optional<StoreSeal> read(const QString& path);
    // Under a new name first, then renamed over the old one; not synced to the disk.
    bool write(const QString& path) const;
};
