#include "scanner/walk.hpp"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "core/utf8.hpp"
#include "platform/platform.hpp"
#include "scanner/media_kinds.hpp"

namespace rk {

namespace {

struct Entry {
    std::string name;
    unsigned char type;  // DT_DIR, DT_REG, DT_LNK ... as the listing tells (DT_UNKNOWN resolved)
};

// The listing's type of an entry whose kind a stat had to tell.
unsigned char listing_type_of(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::folder:
            return DT_DIR;
        case platform::FileKind::regular:
            return DT_REG;
        case platform::FileKind::link:
            return DT_LNK;
        default:
            return DT_UNKNOWN;
    }
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names of `folder` in listing order, read whole so that its handle is
// closed before anything below it is opened.
std::expected<std::vector<Entry>, int> read_entries(const std::string& folder) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return std::unexpected(errno);
    std::vector<Entry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) break;  // the end, or an entry that cannot be read: the rest is skipped
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            if (const auto status = platform::link_status(join_path(folder, name)))
                type = listing_type_of(status->kind);
        }
        entries.push_back({std::string(name), type});
    }
    return entries;
}

// The media-file test for a listed entry: the listing already tells a
// plain file or folder apart, so only links and the unknown need a stat.
std::optional<std::string_view> entry_media_kind(const std::string& path, unsigned char type) {
    if (type == DT_DIR) return std::nullopt;
    if (type == DT_REG) return media_type_of_path(path);
    return media_file_kind(path);
}

// Visits one listed entry; true when it is a folder to enter.
bool visit(const std::string& path, const Entry& entry, const MediaVisitor& visitor) {
    const bool is_folder = entry.type == DT_DIR;
    if (!is_valid_utf8(entry.name)) {
        if (is_folder || entry_media_kind(path, entry.type)) visitor.on_unreadable(utf8_lossy(path));
        return false;
    }
    if (const auto kind = entry_media_kind(path, entry.type)) visitor.on_media(path, *kind);
    return is_folder;
}

}  // namespace

std::string join_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

std::optional<std::string_view> media_file_kind(const std::string& path) {
    // The extension first: most entries of a tree fail there without a stat.
    const auto kind = media_type_of_path(path);
    if (!kind) return std::nullopt;
    if (!platform::is_regular_file(path)) return std::nullopt;
    return kind;
}

void walk_media_files(const std::string& start, const MediaVisitor& visitor) {
    if (const auto kind = media_file_kind(start)) {
        visitor.on_media(start, *kind);
        return;
    }
    if (!platform::is_folder(start)) return;
    struct Frame {
        std::string folder;
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    if (auto entries = read_entries(start)) stack.push_back({start, std::move(*entries)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.entries.size()) {
            stack.pop_back();
            continue;
        }
        const Entry& entry = frame.entries[frame.next++];
        std::string path = join_path(frame.folder, entry.name);
        if (!visit(path, entry, visitor)) continue;
        if (auto entries = read_entries(path)) stack.push_back({std::move(path), std::move(*entries)});
    }
}

std::expected<void, int> list_media_files(const std::string& folder, const MediaVisitor& visitor) {
    auto entries = read_entries(folder);
    if (!entries) return std::unexpected(entries.error());
    for (const auto& entry : *entries) {
        if (entry.type == DT_DIR) continue;  // one level only
        (void)visit(join_path(folder, entry.name), entry, visitor);
    }
    return {};
}

std::function<void(const std::string&)> log_unreadable_name(LogSink& log) {
    return [&log](const std::string& shown_path) {
        log.err("[scan] skipped, its name is not valid UTF-8: " + shown_path);
    };
}

}  // namespace rk
