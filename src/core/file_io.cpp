/*
 * Opens, reads and writes whole files. Both the reader and the writer go through open_chosen_file,
 * which checks the kind once by path and again on the open descriptor, and they hand back failures
 * as text in std::expected. A FileDescriptor owns the descriptor meanwhile, so an early return
 * closes it.
 */
#include "core/file_io.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace {

bool may_be_opened(platform::FileKind kind) {
    return kind == platform::FileKind::regular || kind == platform::FileKind::folder;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    // A released or moved-from object holds -1 and closes nothing.
    if (fd_ >= 0) ::close(fd_);
}

std::string not_regular_file_text(platform::FileKind kind) {
    using enum platform::FileKind;
    const char* name = kind == named_pipe         ? "a named pipe"
                       : kind == character_device ? "a character device"
                       : kind == block_device     ? "a block device"
                       : kind == socket           ? "a socket"
                       : kind == folder           ? "a folder"
                                                  : "not a file";
    return fmt::format("not a regular file ({})", name);
}

std::expected<FileDescriptor, std::string> open_chosen_file(const std::filesystem::path& path, int flags) {
    // Judged before opening: opening a device can itself act on it.
    if (const auto status = platform::file_status(path); status && !may_be_opened(status->kind))
        return std::unexpected(not_regular_file_text(status->kind));
    // Without blocking, in case something else has been put there since.
    FileDescriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    // A failed status check above, for instance on a path that does not exist yet, refuses
    // nothing: open decides, and can create the file.
    if (file.get() < 0) return std::unexpected(os_error_text(errno));
    // Asked of the descriptor, so the answer is about what was really opened even if the path was
    // replaced after the first check.
    const auto opened = platform::open_file_status(file.get());
    if (!opened) return std::unexpected(os_error_text(opened.error()));
    if (!may_be_opened(opened->kind)) return std::unexpected(not_regular_file_text(opened->kind));
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t size_limit) {
    auto file = open_chosen_file(path, O_RDONLY);
    if (!file) return std::unexpected(std::move(file.error()));
    const auto too_large = [&] { return fmt::format("the file is larger than {} bytes", size_limit); };
    std::string bytes;
    // The reported size serves only for early refusal and for reserving; with a size of 0 or no
    // status the loop still reads to the end.
    if (const auto status = platform::open_file_status(file->get()); status && status->size > 0) {
        if (status->size > size_limit) return std::unexpected(too_large());
        bytes.reserve(static_cast<std::size_t>(status->size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file->get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error_text(errno));
        }
        if (got == 0) return bytes;
        // A file that grows while it is read is bounded too.
        if (bytes.size() + static_cast<std::size_t>(got) > size_limit) return std::unexpected(too_large());
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    auto file = open_chosen_file(path, O_WRONLY | O_CREAT);
    if (!file) return std::unexpected(std::move(file.error()));
    // Emptied only now that it is known to be a regular file.
    if (::ftruncate(file->get(), 0) != 0) return std::unexpected(os_error_text(errno));
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop drops those taken and goes on with the
        // rest: 10 bytes with 4 taken leave 6.
        const ssize_t put = ::write(file->get(), bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error_text(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    // Closed here rather than by the destructor, which ignores the result, because some write
    // errors surface only at close. release() gives up ownership first, so the descriptor is not
    // closed twice.
    if (::close(file->release()) != 0) return std::unexpected(os_error_text(errno));
    return {};
}

}  // namespace rk
