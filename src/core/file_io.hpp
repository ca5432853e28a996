#pragma once
// Files the user chose: opened without blocking and taken only when they are
// regular files (a FIFO would wait for a writer, a device never end); their
// failures are the system's error text ("... (os error N)").
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace rk {

// An open file descriptor, closed with this object unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor();
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Opens the chosen file at `path` (links followed) with `flags` (O_RDONLY,
// or O_WRONLY | O_CREAT to create it), in blocking mode once it is known to
// be a regular file. A folder is opened as the system allows: reading or
// writing it fails with "Is a directory". Anything else that exists is
// refused with not_regular_file_text and never opened.
std::expected<FileDescriptor, std::string> open_chosen_file(const std::filesystem::path& path, int flags);

// "not a regular file (a named pipe)", naming `kind`.
std::string not_regular_file_text(platform::FileKind kind);

// Reads the whole chosen file; one larger than `size_limit` bytes is refused.
std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t size_limit);

// Creates the chosen file or empties an existing one (through a link, the
// file it names), then writes `bytes`. A failure part way leaves what was
// written.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace rk
