#pragma once
// The few operating-system services the core needs.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rk::platform {

// $XDG_DATA_HOME/`app_id`, or "." when the user's data directory cannot be
// resolved.
std::filesystem::path application_data_folder(std::string_view app_id);

// True when the file system gives metadata for `path`, following links: an
// existing file or folder. Every failure (missing, unreachable, empty) is false.
bool path_exists(const std::string& path);

// What the file system says an entry is.
enum class FileKind { regular, folder, link, named_pipe, character_device, block_device, socket, other };

struct FileStatus {
    FileKind kind = FileKind::other;
    std::uint64_t size = 0;
    // Together the file itself, whichever path reaches it.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The status of `path` with links followed (stat), of the link itself
// (lstat), or of an open descriptor (fstat). The error is the errno.
std::expected<FileStatus, int> file_status(const std::string& path);
std::expected<FileStatus, int> link_status(const std::string& path);
std::expected<FileStatus, int> open_file_status(int fd);

// `path`, links followed, is a regular file / a folder; any failure is false.
bool is_regular_file(const std::string& path);
bool is_folder(const std::string& path);

// A folder held open while many of its files are tested: each test then
// looks up one name instead of walking the folder's whole path again, which
// is most of the time a large library's check of its files takes.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // `path_exists(path)` for a `path` in the folder; a path elsewhere, or
    // any path when the folder could not be opened, is tested whole.
    bool holds(const std::string& path) const;

private:
    std::string prefix_;  // the folder and "/"
    int fd_;
};

// Bytes free to this user on the volume holding `folder` (statvfs
// f_bavail * f_frsize); the error is the errno.
std::expected<std::uint64_t, int> free_space(const std::filesystem::path& folder);

// The free bytes as above and the volume's whole size.
struct VolumeSpace {
    std::uint64_t free;
    std::uint64_t size;
};
std::expected<VolumeSpace, int> volume_space(const std::filesystem::path& folder);

// Renames `from` to `to` without ever replacing anything at `to`: another
// file, or a symbolic or hard link, there is EEXIST. A `to` that is another
// spelling of the same name (a case-insensitive volume) is renamed. The error is the errno.
std::expected<void, int> rename_no_replace(const std::string& from, const std::string& to);

// When the file at `path` (links followed) was made: its birth time (statx).
// None where the file system keeps no birth time or the file cannot be read.
std::optional<std::chrono::sys_time<std::chrono::nanoseconds>> file_creation_time(const std::string& path);

// Writes `bytes` to a new file at `path`. An entry already there, a link
// included, is EEXIST and stays untouched; a failed write removes what it had
// written. The error is the errno.
std::expected<void, int> write_new_file(const std::string& path, std::string_view bytes);

// Gives the file at `path` the content `bytes` in one step: written to a new
// file beside it, then renamed over it. A failed write leaves what was at
// `path` as it was; a link there is replaced, never written through. The
// error is the errno.
std::expected<void, int> replace_file(const std::string& path, std::string_view bytes);

// Maps the pages of [begin, begin + bytes) of the process's own memory
// writable in one call, ahead of writing them (MADV_POPULATE_WRITE). Only
// a speed-up: where the system cannot, nothing happens.
void prefault_memory(char* begin, std::size_t bytes);

// Memory for a large buffer that is filled once: large_buffer_size(bytes)
// bytes, aligned so that the system can back each 2 MiB with one huge page,
// and mapped writable ahead. Faulting such a buffer in page by page costs far
// more than filling it. Null when there is no memory.
struct FreeMemory {
    void operator()(char* memory) const { std::free(memory); }
};
using LargeBuffer = std::unique_ptr<char[], FreeMemory>;
LargeBuffer allocate_large_buffer(std::size_t bytes);

// `bytes` rounded up to whole 2 MiB, at least 2 MiB.
constexpr std::size_t large_buffer_size(std::size_t bytes) {
    constexpr std::size_t unit = std::size_t{2} << 20;
    return bytes <= unit ? unit : (bytes + unit - 1) / unit * unit;
}

// The processors this process may run on (its affinity), in ascending order;
// none where the system cannot tell.
std::vector<unsigned> usable_processors();

// Takes the console line of a failure that no answer carries; called on the
// main loop when a reply comes back failed.
using FailureLine = std::function<void(const std::string& line)>;

// Shows `path` selected in the file manager (org.freedesktop.FileManager1
// ShowItems over D-Bus); when that cannot be done, opens `folder`, the one
// that holds it, with the default handler. The file itself is never opened.
// Failures are not answered, only told to `tell`: the request is sent and
// left to the desktop.
void show_item_in_file_manager(const std::string& path, const std::string& folder, FailureLine tell);

// Opens `folder` in the file manager (FileManager1 ShowFolders), falling
// back to the default handler for the folder. The error is the text of the
// failure when neither could be asked; a failed request is told to `tell`.
std::expected<void, std::string> open_folder_in_file_manager(const std::filesystem::path& folder, FailureLine tell);

}  // namespace rk::platform
