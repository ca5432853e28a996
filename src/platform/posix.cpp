/*
 * Wraps Linux system calls for file status, renaming, writing and memory, and asks the desktop,
 * through GLib, to show files and folders. A failed system call is reported as the errno read
 * straight after it, before cleanup can overwrite it, or as false or an empty result. Replacing a
 * file builds on creating a new one, and large buffers build on the prefault step. File manager
 * requests return before their answer: a heap copy of the request travels with the call, and the
 * reply callback frees it and runs the fallback, so a GLib main loop has to be running for that
 * part.
 */
#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/platform.hpp"

namespace rk::platform {

namespace {

namespace fs = std::filesystem;

// Serves as both the bus name and the interface name in the D-Bus call.
constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

// Takes ownership of `error` and frees it, so the caller must not touch it afterwards; the text is
// copied out first.
std::string take_error(GError* error) {
    std::string text = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return text;
}

// The file URI of an absolute or relative local path.
std::expected<std::string, std::string> file_uri(const fs::path& path) {
    std::error_code ec;
    // A file URI can only hold an absolute path, and g_filename_to_uri refuses a relative one.
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return std::unexpected(ec.message());
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, &error);
    if (uri == nullptr) return std::unexpected(take_error(error));
    std::string text(uri);
    g_free(uri);
    return text;
}

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::folder;
    if (S_ISLNK(mode)) return FileKind::link;
    if (S_ISFIFO(mode)) return FileKind::named_pipe;
    if (S_ISCHR(mode)) return FileKind::character_device;
    if (S_ISBLK(mode)) return FileKind::block_device;
    if (S_ISSOCK(mode)) return FileKind::socket;
    return FileKind::other;
}

// Must run directly after the system call that gave `rc`, since any call in between could change
// errno. `info` is read only when `rc` is 0.
std::expected<FileStatus, int> status_from(int rc, const struct stat& info) {
    if (rc != 0) return std::unexpected(errno);
    return FileStatus{kind_of(info.st_mode), static_cast<std::uint64_t>(info.st_size),
                      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Opens a folder with the desktop's default handler. Only ever called with a
// folder, so no media file is launched this way.
std::expected<void, std::string> open_with_default_handler(const std::string& folder_uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(folder_uri.c_str(), nullptr, &error))
        return std::unexpected(take_error(error));
    return {};
}

// One request to the file manager: the folder it falls back to, and where
// its failures are told.
struct FileManagerRequest {
    std::string fallback_uri;  // empty: nothing to fall back to
    FailureLine tell;

    void fail(const std::string& error) const { tell("[file manager] " + error); }

    // A failure here is told and goes no further, as there is nothing left to try.
    void fall_back() const {
        if (fallback_uri.empty()) return;
        if (auto opened = open_with_default_handler(fallback_uri); !opened) fail(opened.error());
    }
};

// Runs once per sent request, on success and on failure alike. The unique_ptr takes back the copy
// that ask_file_manager allocated, so each return path frees it.
void on_file_manager_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<FileManagerRequest> request(static_cast<FileManagerRequest*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        return;
    }
    request->fail(take_error(error));
    request->fall_back();
}

// Sends one FileManager1 request (`method` with one URI) and returns at once:
// the reply, or the fallback when it fails, is handled on the main loop.
// False when there is no session bus to send it on.
bool ask_file_manager(const char* method, const std::string& uri, const FileManagerRequest& request) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        // The failure is told here, but the fallback is left to the caller; once the call is sent,
        // the reply callback does both.
        request.fail(take_error(error));
        return false;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    // "(ass)" is an array of strings followed by one string; g_variant_new consumes the builder,
    // so it needs no clearing. The pending call keeps its own reference to the connection, which
    // is why `bus` can be released right after it.
    g_dbus_connection_call(bus, kFileManagerName, kFileManagerPath, kFileManagerName, method,
                           g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_file_manager_reply, new FileManagerRequest(request));
    g_object_unref(bus);
    return true;
}

// `to` is `from` spelled otherwise, as on a case-insensitive volume: both
// names reach one directory entry, and the folder lists no entry spelled
// exactly as `to`. A symbolic or hard link named `to` is an entry of its own.
bool another_spelling_of(const std::string& from, const std::string& to) {
    struct stat first {
    }, second{};
    // lstat, not stat: a symbolic link named `to` that points at `from` must show its own inode,
    // or it would pass for the same entry.
    if (::lstat(from.c_str(), &first) != 0 || ::lstat(to.c_str(), &second) != 0 || first.st_dev != second.st_dev ||
        first.st_ino != second.st_ino)
        return false;
    const fs::path target(to);
    std::error_code ec;
    // With "a.txt" renamed to "A.txt", a case-insensitive folder lists only "a.txt", so no name
    // matches and this is a respelling. Were "A.txt" a hard link, it would be listed itself. A
    // folder that cannot be read to its end counts as no respelling.
    for (fs::directory_iterator entry(target.parent_path(), ec), end; !ec && entry != end; entry.increment(ec))
        if (entry->path().filename() == target.filename()) return false;
    return !ec;
}

}  // namespace

std::filesystem::path application_data_folder(std::string_view app_id) {
    // GLib owns this string; it is not to be freed.
    const char* base = g_get_user_data_dir();
    if (base == nullptr || *base == '\0') return ".";
    return std::filesystem::path(base) / app_id;
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::expected<FileStatus, int> file_status(const std::string& path) {
    struct stat info {};
    const int rc = ::stat(path.c_str(), &info);
    return status_from(rc, info);
}

// A link whose target is missing still has a status here, while file_status gives ENOENT for it.
std::expected<FileStatus, int> link_status(const std::string& path) {
    struct stat info {};
    const int rc = ::lstat(path.c_str(), &info);
    return status_from(rc, info);
}

std::expected<FileStatus, int> open_file_status(int fd) {
    struct stat info {};
    const int rc = ::fstat(fd, &info);
    return status_from(rc, info);
}

bool is_regular_file(const std::string& path) {
    const auto status = file_status(path);
    return status && status->kind == FileKind::regular;
}

bool is_folder(const std::string& path) {
    const auto status = file_status(path);
    return status && status->kind == FileKind::folder;
}

// O_PATH needs no read permission on the folder, and the descriptor serves only as the starting
// point for fstatat.
HeldFolder::HeldFolder(const std::string& folder)
    : prefix_(folder + "/"), fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool HeldFolder::holds(const std::string& path) const {
    // A path equal to the prefix leaves no name to look up, so it too is tested whole.
    if (fd_ < 0 || path.size() <= prefix_.size() || !path.starts_with(prefix_)) return path_exists(path);
    struct stat info {};
    // Flags of 0 follow links, which keeps the answer the same as that of path_exists.
    return ::fstatat(fd_, path.c_str() + prefix_.size(), &info, 0) == 0;
}

std::expected<VolumeSpace, int> volume_space(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::unexpected(errno);
    // statvfs counts blocks in units of f_frsize: 1000 blocks of 4096 bytes are 4,096,000 bytes.
    // Widening before the multiplication keeps large volumes from overflowing a narrower type.
    const auto unit = static_cast<std::uint64_t>(info.f_frsize);
    return VolumeSpace{static_cast<std::uint64_t>(info.f_bavail) * unit,
                       static_cast<std::uint64_t>(info.f_blocks) * unit};
}

std::expected<std::uint64_t, int> free_space(const std::filesystem::path& folder) {
    auto space = volume_space(folder);
    if (!space) return std::unexpected(space.error());
    return space->free;
}

std::expected<void, int> rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // The file system does not take the flag: a hard link refuses an
        // existing name the same way.
        if (::link(from.c_str(), to.c_str()) == 0) {
            // Between link and unlink the file has both names. If the old name cannot be removed,
            // the new one is taken away again, so a failure leaves `from` where it was.
            if (::unlink(from.c_str()) == 0) return {};
            error = errno;
            ::unlink(to.c_str());
            return std::unexpected(error);
        }
        error = errno;
    }
    // EEXIST may come from renameat2 or from link. The check has to come before the plain rename,
    // which would replace another file at `to`, and which does nothing yet reports success when
    // both names are hard links to one file.
    if (error == EEXIST && another_spelling_of(from, to)) {
        if (::rename(from.c_str(), to.c_str()) == 0) return {};
        error = errno;
    }
    return std::unexpected(error);
}

std::optional<std::chrono::sys_time<std::chrono::nanoseconds>> file_creation_time(const std::string& path) {
    struct statx info {};
    // statx can succeed without a birth time; only the returned mask tells whether stx_btime was
    // filled in.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;
    return std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::seconds(info.stx_btime.tv_sec) +
                                                           std::chrono::nanoseconds(info.stx_btime.tv_nsec));
}

std::expected<void, int> write_new_file(const std::string& path, std::string_view bytes) {
    // O_EXCL makes the existence test and the creation one step, so two writers cannot both create
    // the file. The umask narrows 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(errno);
    int error = 0;
    // write may take only part: of 10 bytes it may accept 4, and the next round sends the other 6.
    // EINTR sets no error and leaves `bytes` as it was, so the same write is tried again. Empty
    // content skips the loop and makes an empty file.
    while (!bytes.empty() && error == 0) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) error = errno;
        if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some file systems report a failed write only at close; an earlier error is kept, as it came
    // first.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return {};
    ::unlink(path.c_str());
    return std::unexpected(error);
}

std::expected<void, int> replace_file(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    gchar* unique = g_uuid_string_random();
    // The new file sits in the target's own folder because rename cannot cross file systems.
    // "data/list.txt" is first written as "data/.list.txt.UUID.partial", and the random part keeps
    // simultaneous writers apart.
    const std::string partial =
        (target.parent_path() / ("." + target.filename().string() + "." + unique + ".partial")).string();
    g_free(unique);
    // Nothing to remove here: write_new_file has already deleted its unfinished file.
    if (auto written = write_new_file(partial, bytes); !written) return written;
    if (::rename(partial.c_str(), path.c_str()) == 0) return {};
    const int error = errno;
    ::unlink(partial.c_str());
    return std::unexpected(error);
}

void prefault_memory(char* begin, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise wants a page-aligned start, so `begin` is rounded down: with 4096-byte pages, 10000
    // becomes 8192. The end stays exact, and the kernel rounds the length up to whole pages.
    const auto start = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    // Populating changes no byte, so the part of a page before `begin` is safe.
    (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

LargeBuffer allocate_large_buffer(std::size_t bytes) {
    const std::size_t size = large_buffer_size(bytes);
    // large_buffer_size(1) is the 2 MiB unit, used as the alignment; the size is a multiple of it,
    // so a request for 3 MiB takes 4 MiB.
    LargeBuffer buffer(static_cast<char*>(std::aligned_alloc(large_buffer_size(1), size)));
    if (!buffer) return buffer;
#ifdef MADV_HUGEPAGE
    (void)::madvise(buffer.get(), size, MADV_HUGEPAGE);
#endif
    // Comes after the huge page advice, since pages already mapped in small would gain nothing
    // from it at this point.
    prefault_memory(buffer.get(), size);
    return buffer;
}

std::vector<unsigned> usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<unsigned> processors;
    // 0 means the calling thread. The set has room for CPU_SETSIZE processors, and a kernel whose
    // mask is larger makes the call fail, which gives the empty list.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return processors;
    for (unsigned cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
    return processors;
}

void show_item_in_file_manager(const std::string& path, const std::string& folder, FailureLine tell) {
    auto uri = file_uri(path);
    if (!uri) return;
    // The request keeps `tell` until the reply arrives, so whatever it captures must live that
    // long.
    FileManagerRequest request{{}, std::move(tell)};
    // A missing folder or a failed conversion leaves the URI empty, which fall_back takes as no
    // fallback.
    if (!folder.empty() && is_folder(folder)) request.fallback_uri = file_uri(folder).value_or("");
    if (!ask_file_manager("ShowItems", *uri, request)) request.fall_back();
}

std::expected<void, std::string> open_folder_in_file_manager(const std::filesystem::path& folder, FailureLine tell) {
    auto uri = file_uri(folder);
    if (!uri) return std::unexpected(uri.error());
    // The folder is its own fallback. Success means only that the request was sent; a later
    // refusal reaches `tell`, not the caller.
    if (ask_file_manager("ShowFolders", *uri, {*uri, std::move(tell)})) return {};
    return open_with_default_handler(*uri);
}

}  // namespace rk::platform
