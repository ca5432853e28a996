/*
 * Reads the library's six tables into one document, serializes it as the manifest and writes it,
 * with the image folders on request, into a zip archive. write_archive fixes the order: rows,
 * manifest text, note, archive, manifest entry, images, finish, commit, under one database lock.
 * The steps answer with short texts naming what failed, and export_library wraps them once for the
 * user. ExportNote and remove_interrupted_export share a note in the data folder: one keeps the
 * target's path there while the archive is built, the other reads it after a crash.
 */
#include "exchange/library_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "core/data_layout.hpp"
#include "core/leftovers.hpp"
#include "core/paths.hpp"
#include "core/quoted_text.hpp"
#include "core/timestamps.hpp"
#include "core/video_fields.hpp"
#include "exchange/archive.hpp"
#include "exchange/record_fields.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace fs = std::filesystem;

namespace {

// Wraps the technical detail in the message shown to the user. export_library calls it once per
// failure, so the steps below pass plain details and never this text.
std::string export_failure(std::string_view detail) {
    return "ライブラリのエクスポートに失敗しました。\n"
           "ディスクの空き容量が不足している可能性があります。\n"
           "途中まで書き込まれたファイルは自動的に削除しました。\n"
           "\n"
           "詳細: " +
           std::string(detail);
}

// ---- Rows -----------------------------------------------------------------------

// Every row `read` can take, in the order the database gives them. A row it
// cannot take is left out; a failing step ends the list with the rows so far.
template <class Read>
auto collect_export_rows(Statement& statement, Read read) {
    // The row type comes from the reader's optional: read_export_tag_row answers
    // std::optional<TagRow>, so this is a vector of TagRow.
    std::vector<typename decltype(read(statement))::value_type> rows;
    // step() answers twice over: no value means the step failed, a false value means there are no
    // more rows. Both end the loop.
    for (auto row = statement.step(); row && *row; row = statement.step())
        if (auto record = read(statement)) rows.push_back(std::move(*record));
    return rows;
}

// For columns a row can do without: a text that cannot be read becomes none, and the row is kept.
std::optional<std::string> text_or_none(const Statement& row, int column) {
    auto text = row.text(column);
    return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
}

// The archive's video keys are columns of `videos`: each is read by the rule
// the video field table gives its column, texts exactly as stored.
template <std::size_t Key>
bool read_export_video_column(const Statement& row, VideoRow& video) {
    // Key serves as the field's place in the manifest record and as the column number in the
    // SELECT. The two agree because export_videos_statement lists the columns from the same field
    // table, in the same order.
    constexpr auto& archived = std::get<Key>(manifest::Record<VideoRow>::fields);
    constexpr std::size_t at = video_field_of_column(archived.key);
    static_assert(at < video_field_count, "an archived video key that is no column of the video record");
    // The value is read by the video field's rule but lands in the manifest row's member, so both
    // must have the same type. A mismatch stops the build here.
    static_assert(std::is_same_v<typename std::remove_cvref_t<decltype(archived)>::type, video_field_type<at>>);
    constexpr auto& field = video_field<at>;
    return read_column(row, static_cast<int>(Key), field.reading, TextForm::exact, video.*archived.member,
                       empty_video().*field.member)
        .has_value();
}

// Reads one column per manifest field, so a field added to the manifest record is picked up
// without a change here.
std::optional<VideoRow> read_export_video_row(const Statement& row) {
    VideoRow video;
    const bool read = [&]<std::size_t... Key>(std::index_sequence<Key...>) {
        // The fold stops at the first column that cannot be read. The half-filled row is then
        // dropped by the caller's test below.
        return (read_export_video_column<Key>(row, video) && ...);
    }
    (std::make_index_sequence<manifest::field_count<VideoRow>>{});
    if (!read) return std::nullopt;
    return video;
}

// Builds the column list from the manifest's keys; keys id and title alone would give "SELECT id,
// title FROM videos". The order matters, since read_export_video_column finds its columns by
// position.
std::string export_videos_statement() {
    std::string columns;
    manifest::for_each_field<VideoRow>([&](const auto& field) {
        if (!columns.empty()) columns += ", ";
        columns += field.key;
    });
    return "SELECT " + columns + " FROM videos";
}

// The id, name and category are required; a tag without a readable thumbnail still goes into the
// archive.
std::optional<TagRow> read_export_tag_row(const Statement& row) {
    auto id = row.text(0), name = row.text(1), category = row.text(2);
    if (!id || !name || !category) return std::nullopt;
    return TagRow{std::move(*id), std::move(*name), std::move(*category), text_or_none(row, 3)};
}

std::optional<VideoTagPair> read_export_video_tag(const Statement& row) {
    auto video = row.text(0), tag = row.text(1);
    if (!video || !tag) return std::nullopt;
    return VideoTagPair{std::move(*video), std::move(*tag)};
}

std::optional<PlaylistRow> read_export_playlist_row(const Statement& row) {
    auto id = row.text(0), name = row.text(1), created = row.text(2);
    if (!id || !name || !created) return std::nullopt;
    return PlaylistRow{std::move(*id), std::move(*name), std::move(*created)};
}

// Unlike the other link table, this one carries a number: an entry whose position cannot be read
// is left out whole, not given a substitute place.
std::optional<PlaylistVideoRow> read_export_playlist_video(const Statement& row) {
    auto playlist = row.text(0), video = row.text(1);
    auto position = row.int64(2);
    if (!playlist || !video || !position) return std::nullopt;
    return PlaylistVideoRow{std::move(*playlist), std::move(*video), *position};
}

std::optional<FolderThumbRow> read_export_folder_thumb(const Statement& row) {
    auto folder = row.text(0), thumbnail = row.text(1);
    if (!folder || !thumbnail) return std::nullopt;
    return FolderThumbRow{std::move(*folder), std::move(*thumbnail)};
}

// Prepares `sql` and collects its rows into `rows`; only a statement that
// cannot be prepared fails.
template <class Row, class Read>
std::expected<void, std::string> collect(Database& db, std::string_view sql, Read read, std::vector<Row>& rows) {
    auto statement = db.prepare(sql);
    if (!statement) return std::unexpected(sql_error_to_string(statement.error()));
    rows = collect_export_rows(*statement, read);
    return {};
}

// Fills the document table by table. Each step runs only if the one before succeeded, so the first
// failure is what comes back. The column order in each SELECT must match the numbers its reader
// uses.
std::expected<void, std::string> read_tables(Database& db, LibraryExport& document) {
    std::expected<void, std::string> done;
    done = collect(db, export_videos_statement(), read_export_video_row, document.videos);
    if (done)
        done = collect(db, "SELECT id, name, category, representative_thumbnail FROM tags", read_export_tag_row,
                       document.tags);
    if (done) done = collect(db, "SELECT video_id, tag_id FROM video_tags", read_export_video_tag, document.video_tags);
    if (done)
        done = collect(db, "SELECT id, name, created_at FROM playlists", read_export_playlist_row, document.playlists);
    if (done)
        done = collect(db, "SELECT playlist_id, video_id, position FROM playlist_videos", read_export_playlist_video,
                       document.playlist_videos);
    if (done)
        done = collect(db, "SELECT folder_path, thumbnail_path FROM folder_thumbnails", read_export_folder_thumb,
                       document.folder_thumbnails);
    return done;
}

// ---- Image folders -------------------------------------------------------------

struct FileIdentity {
    // Device and inode together name a file whatever path leads to it. Inode numbers alone repeat
    // across file systems.
    std::uint64_t device;
    std::uint64_t inode;
};

// Stores every regular file under one image folder, depth first, as the
// file system lists them. The archive's own file is passed over: an output
// path inside an image folder must not copy itself.
class ImageFolderWriter {
public:
    ImageFolderWriter(ArchiveWriter& archive, std::vector<FileIdentity> own_files)
        : archive_(archive), own_files_(std::move(own_files)) {}

    // `prefix` becomes the first part of the entry names. A folder that is missing or cannot be
    // examined counts as having no images and is no failure. The count in stored() runs on over
    // several calls.
    std::expected<void, std::string> store(const fs::path& folder, const std::string& prefix) {
        std::error_code ec;
        if (fs::status(folder, ec).type() == fs::file_type::not_found || ec) return {};
        return walk(folder, prefix);
    }

    std::uint32_t stored() const { return stored_; }

private:
    // Entry names grow with the depth: under the prefix "p", the file b.jpg in the folder a
    // becomes "p/a/b.jpg". Trouble listing a folder is tolerated, while a failure in store_file
    // ends the whole walk and reaches the caller.
    std::expected<void, std::string> walk(const fs::path& folder, const std::string& entry_prefix) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) return {};  // a folder that cannot be listed is passed over
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path& path = it->path();
            const std::string name = entry_prefix + "/" + path_text(path.filename());
            std::error_code kind_ec;
            // A linked folder is not entered, so a link back to a parent cannot make the walk
            // endless.
            if (it->is_directory(kind_ec) && !it->is_symlink(kind_ec)) {
                if (auto done = walk(path, name); !done) return done;
                continue;
            }
            const auto status = platform::file_status(path);
            if (!status || status->kind != platform::FileKind::regular || is_own_file(*status)) continue;
            if (auto done = store_file(path, name); !done) return done;
        }
        return {};
    }

    bool is_own_file(const platform::FileStatus& status) const {
        for (const auto& own : own_files_)
            if (own.device == status.device && own.inode == status.inode) return true;
        return false;
    }

    // The entry is started before the file is opened, so a file that cannot be opened fails the
    // export instead of being passed over.
    std::expected<void, std::string> store_file(const fs::path& path, const std::string& name) {
        if (auto started = archive_.start_entry(name, false); !started)
            return std::unexpected("start_file " + name + ": " + started.error());
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::unexpected("open " + quoted_for_message(path.native()) + ": " + os_error_text(errno));
        // The result is kept until the descriptor is closed, so a failed copy does not leak it.
        auto copied = copy_into_archive(fd);
        ::close(fd);
        if (!copied) return std::unexpected("copy thumb " + quoted_for_message(path.native()) + ": " + copied.error());
        ++stored_;
        return {};
    }

    // Copies until read() answers 0, the end of the file. A read interrupted by a signal is
    // repeated; other errors end the copy. A file of 150000 bytes typically takes reads of 65536,
    // 65536 and 18928 bytes, then the 0.
    std::expected<void, std::string> copy_into_archive(int fd) {
        for (;;) {
            const ssize_t got = ::read(fd, buffer_, sizeof buffer_);
            if (got < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(os_error_text(errno));
            }
            if (got == 0) return {};
            // Only the bytes just read are written; the rest of the buffer may still hold an
            // earlier block.
            if (auto written = archive_.write(buffer_, static_cast<std::size_t>(got)); !written) return written;
        }
    }

    // Borrowed: the archive must outlive this writer.
    ArchiveWriter& archive_;
    std::vector<FileIdentity> own_files_;
    // Raised only after a file has been copied to its end.
    std::uint32_t stored_ = 0;
    // A member rather than a local of the copy, so one buffer serves all files and the stack stays
    // small.
    char buffer_[65536];
};

// An export under way names its target in a note in the data folder
// (kExportNote): the temporary archive lies beside the target
// (ArchiveWriter), where nothing would look for it after a crash. The next
// start removes it (remove_interrupted_export).
class ExportNote {
public:
    ExportNote(const fs::path& data_folder, const fs::path& target) : note_(data_folder / kExportNote) {
        // Without the note a crash leaves the archive behind; the export goes on.
        std::error_code ec;
        // Made absolute because the next start may run in another working directory, where a
        // relative path would name another place.
        const fs::path absolute = fs::absolute(target, ec);
        if (!ec) static_cast<void>(platform::replace_file(note_.string(), absolute.string()));
    }
    // Runs on success and on each early return of write_archive, so the note survives only when
    // the process dies. The error code form keeps a failed removal from throwing out of the
    // destructor.
    ~ExportNote() {
        std::error_code ec;
        fs::remove(note_, ec);
    }
    // A copy's destructor would remove the note while the export is still running.
    ExportNote(const ExportNote&) = delete;
    ExportNote& operator=(const ExportNote&) = delete;

private:
    fs::path note_;
};

// `output_path` is the caller's text, which the answer and the messages
// quote; the file work uses the path it names.
std::expected<ExportResult, std::string> write_archive(const std::string& output_path, bool include_thumbnails,
                                                       std::optional<std::vector<BookmarkRow>> bookmarks,
                                                       ProgramState& state) {
    const fs::path output(path_from_text(output_path));
    // A bare file name such as library.zip has no parent path, and there is nothing to create.
    if (const fs::path parent = output.parent_path(); !parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return std::unexpected("create parent dir: " + os_error_text(ec));
    }

    // Held until the function returns, so the lock also covers the copying of the images.
    auto db = state.db.lock();
    LibraryExport document;
    if (auto read = read_tables(*db, document); !read) return std::unexpected(read.error());
    if (bookmarks) document.bookmarks = std::move(*bookmarks);
    document.exported_at = now_timestamp();
    // The import's PathRemapper replaces this folder in the archived paths with its own
    // installation's.
    document.source_app_data_dir = path_text(state.data_folder);
    // Counted now because the document is emptied below. The values follow the member order of
    // ExportResult; the 0 is thumbnails_copied, set once the images are stored.
    ExportResult result{
        static_cast<std::uint32_t>(document.videos.size()),    static_cast<std::uint32_t>(document.tags.size()),
        static_cast<std::uint32_t>(document.playlists.size()), 0,
        static_cast<std::uint32_t>(document.bookmarks.size()), output_path};
    std::string manifest = serialize_library_export(document);
    // Frees the rows before the archive work, so they do not stay in memory beside their
    // serialized text.
    document = {};  // the rows are in the text now

    auto target = archive_target(output);
    if (!target) return std::unexpected("create zip " + quoted_for_message(output_path) + ": " + target.error());
    // Written before the archive is created, so there is no moment when a crash leaves a temporary
    // file without a note. Being declared first, it is also destroyed last, after the archive
    // writer. Both get the same resolved target, from which the clean-up derives the temporary
    // name.
    const ExportNote note(state.data_folder, *target);
    auto archive = ArchiveWriter::create(*target);
    if (!archive) return std::unexpected("create zip " + quoted_for_message(output_path) + ": " + archive.error());
    if (auto started = archive->start_entry(std::string(kManifestEntryName), true); !started)
        return std::unexpected("start_file json: " + started.error());
    if (auto written = archive->write(manifest.data(), manifest.size()); !written)
        return std::unexpected("write json: " + written.error());
    manifest = {};

    if (include_thumbnails) {
        // Two files must not be stored: the temporary archive now growing and, if present, the
        // older file at the output path that the commit will replace. Either may lie in an image
        // folder.
        std::vector<FileIdentity> own_files{{archive->device(), archive->inode()}};
        if (const auto status = platform::file_status(output)) own_files.push_back({status->device, status->inode});
        ImageFolderWriter images(*archive, std::move(own_files));
        // The folder's name in the data folder is also the entry prefix, so the archive mirrors
        // the data folder's layout.
        for (std::string_view folder : {kThumbnailFolder, kCardImageFolder})
            if (auto stored = images.store(state.data_folder / folder, std::string(folder)); !stored)
                return std::unexpected(stored.error());
        result.thumbnails_copied = images.stored();
    }
    // finish() comes before commit(), so the target is replaced only by a completed zip.
    if (auto finished = archive->finish(); !finished) return std::unexpected("finalize zip: " + finished.error());
    if (auto committed = archive->commit(); !committed)
        return std::unexpected("create zip " + quoted_for_message(output_path) + ": " + committed.error());
    return result;
}

}  // namespace

// Writes the answer for the caller; output_path goes out as the text that was passed in, not as
// the resolved target.
void write_json(JsonWriter& out, const ExportResult& result) {
    out.begin_object();
    out.key("videos").value(result.videos);
    out.key("tags").value(result.tags);
    out.key("playlists").value(result.playlists);
    out.key("thumbnails_copied").value(result.thumbnails_copied);
    out.key("bookmarks").value(result.bookmarks);
    out.key("output_path").value(result.output_path);
    out.end_object();
}

std::expected<ExportResult, std::string> export_library(const std::string& output_path, bool include_thumbnails,
                                                        std::optional<std::vector<BookmarkRow>> bookmarks,
                                                        ProgramState& state) {
    auto result = write_archive(output_path, include_thumbnails, std::move(bookmarks), state);
    if (!result) return std::unexpected(export_failure(result.error()));
    return result;
}

// Takes the whole note as the target's path and searches the target's folder for the writer's
// temporary names. For /home/bob/lib.zip the prefix is ".lib.zip.", which fits
// ".lib.zip.x7.partial" but not lib.zip itself. Without a note there is nothing to do.
void remove_interrupted_export(const fs::path& data_folder) {
    const fs::path note = data_folder / kExportNote;
    std::ifstream file(note, std::ios::binary);
    if (!file) return;
    const fs::path target = std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();
    // The writer's temporary names: "." + the target's name + "." + a random part + ".partial".
    const std::string own_prefix = "." + target.filename().string() + ".";
    // An empty note, or one without a file name or folder, gives no place to search: the scan is
    // skipped and only the note is removed. A folder that can no longer be listed ends the scan
    // quietly.
    std::error_code ec;
    if (target.has_filename() && target.has_parent_path())
        for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().starts_with(own_prefix)) remove_partial_file(it->path());
    // Removed whether or not a temporary file was found, so that later starts do not repeat the
    // search.
    fs::remove(note, ec);
}

}  // namespace rk
