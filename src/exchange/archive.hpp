#pragma once
// The zip archive of a library export: written entry by entry with minizip
// (each step fails with its own message), read with libzip.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/manifest_reader.hpp"

struct zip;
struct zip_file;

namespace rk {

// The file an export puts its archive in: `chosen`, or through links the
// file they name, so that a link stays a link. What stands there must be a
// regular file, or nothing yet; the error is the system's text (the empty
// path names nothing: "No such file or directory").
std::expected<std::filesystem::path, std::string> archive_target(std::filesystem::path chosen);

// Writes a new archive into a temporary file beside the target and puts it
// in the target's place only once complete: a failed export never destroys
// the archive it was to replace. Errors are the writer's texts ("i/o error:
// ..." for a failed write).
class ArchiveWriter {
public:
    // Creates the temporary file beside `target`, as archive_target gives
    // it; the error is the system's text.
    static std::expected<ArchiveWriter, std::string> create(const std::filesystem::path& target);
    ArchiveWriter(ArchiveWriter&& other) noexcept;
    ArchiveWriter& operator=(ArchiveWriter&&) = delete;
    ArchiveWriter(const ArchiveWriter&) = delete;
    ~ArchiveWriter();  // an archive not committed is removed

    // Starts the next entry: deflated at level 6, or stored; dated
    // 1980-01-01 00:00:00, mode 0100644.
    std::expected<void, std::string> start_entry(const std::string& name, bool deflate);
    std::expected<void, std::string> write(const char* data, std::size_t size);
    // Ends the last entry, writes the directory and puts the file on disk.
    std::expected<void, std::string> finish();
    // Renames the finished file over the target; the error is the system's.
    std::expected<void, std::string> commit();

    // The temporary file, so that a walk can pass over it.
    std::uint64_t device() const { return device_; }
    std::uint64_t inode() const { return inode_; }

private:
    ArchiveWriter(std::filesystem::path target, std::filesystem::path temporary, void* file, void* zip,
                  std::uint64_t device, std::uint64_t inode);
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    void* file_ = nullptr;  // FILE*, owned by the zip writer once it is open
    void* zip_ = nullptr;   // minizip's zipFile
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    bool committed_ = false;
};

// An archive opened for reading.
class ArchiveReader {
public:
    // The error says which step failed: "open zip {path}: {e}", quoting
    // `path` as given (one holding a NUL names no file), or "read zip: {e}".
    static std::expected<ArchiveReader, std::string> open(const std::string& path);
    ArchiveReader(ArchiveReader&& other) noexcept;
    ArchiveReader& operator=(ArchiveReader&&) = delete;
    ArchiveReader(const ArchiveReader&) = delete;
    ~ArchiveReader();

    std::uint64_t entry_count() const;
    // The entry's name as stored (no encoding guessed).
    std::string name(std::uint64_t index) const;
    // The size the entry states for its content; nothing when it states none.
    std::optional<std::uint64_t> stated_size(std::uint64_t index) const;
    // The index of the entry named exactly `name`, or the reader's error.
    std::expected<std::uint64_t, std::string> locate(const std::string& name) const;

    // One entry's content as a stream; the CRC-32 is checked at its end.
    class Entry final : public ByteSource {
    public:
        Entry(Entry&& other) noexcept;
        Entry(const Entry&) = delete;
        ~Entry() override;
        std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) override;

    private:
        friend class ArchiveReader;
        explicit Entry(zip_file* file) : file_(file) {}
        zip_file* file_;
    };
    std::expected<Entry, std::string> open_entry(std::uint64_t index) const;

private:
    explicit ArchiveReader(zip* archive) : archive_(archive) {}
    zip* archive_;
};

}  // namespace rk
