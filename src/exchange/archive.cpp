/*
 * Writes ZIP archives with minizip and reads them with libzip, turning the failures of both into
 * text. A writer fills a temporary file beside its target: start_entry and write add the entries,
 * finish closes the archive, and commit renames it into place. A writer destroyed before commit
 * deletes the temporary file. archive_target finds the real file behind symbolic links, so that a
 * rename onto its result replaces that file and not the link. A reader owns the libzip handle, and
 * an Entry opened from it streams one member's data.
 */
#include "exchange/archive.hpp"

#include <fcntl.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "core/file_io.hpp"
#include "core/ids.hpp"
#include "core/paths.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace fs = std::filesystem;

namespace {

// ---- Writing ------------------------------------------------------------------

constexpr int kDeflateLevel = 6;
constexpr std::size_t kFileBuffer = 8192;
// "Version made by" Unix, so that readers take the mode below; format 2.0.
constexpr uLong kMadeByUnix = (3 << 8) | 20;
constexpr uLong kRegularFileMode = 0100644;
// Bit 11 of an entry's flags tells readers that its name is UTF-8.
constexpr uLong kUtf8NameFlag = 1 << 11;

// For ZIP_ERRNO the text comes from errno, so this must run before another call can change it.
// Codes not listed here are looked up as zlib's own.
std::string writer_error(int code) {
    switch (code) {
        case ZIP_ERRNO:
            return "i/o error: " + os_error_text(errno);
        case ZIP_PARAMERROR:
            return "invalid parameter";
        case ZIP_BADZIPFILE:
            return "bad zip file";
        case ZIP_INTERNALERROR:
            return "internal error";
        default:
            return zError(code);
    }
}

// minizip's file functions over the FILE* we opened (passed as `opaque`):
// the temporary file is ours, created exclusively, never reopened by name.
voidpf ZCALLBACK open_own_file(voidpf opaque, const void*, int) { return opaque; }

// Closing puts the archive on disk before it is renamed into place.
int ZCALLBACK close_synced(voidpf, voidpf stream) {
    auto* file = static_cast<FILE*>(stream);
    // The flush has to come first, because fsync sees only bytes that have left the FILE buffer.
    // fclose runs even when either fails, since the stream must be released anyway.
    int failed = std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0;
    const int saved = errno;
    failed |= std::fclose(file) != 0;
    if (failed && saved != 0) errno = saved;
    return failed ? EOF : 0;
}

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// ---- Reading ------------------------------------------------------------------

// The reader's error in the words the import reports.
std::string reader_error(int zip_code, int system_code) {
    switch (zip_code) {
        case ZIP_ER_NOENT:
            return "specified file not found in archive";
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_OPEN:
        case ZIP_ER_TELL:
        case ZIP_ER_CLOSE:
        case ZIP_ER_WRITE:
            return "i/o error: " + os_error_text(system_code);
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return "unsupported Zip archive: Password required to decrypt file";
        default:
            break;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, zip_code, system_code);
    // The message belongs to the error object, so it is copied before zip_error_fini frees it.
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    const bool unsupported = zip_code == ZIP_ER_COMPNOTSUPP || zip_code == ZIP_ER_ENCRNOTSUPP ||
                             zip_code == ZIP_ER_OPNOTSUPP || zip_code == ZIP_ER_MULTIDISK;
    return (unsupported ? "unsupported Zip archive: " : "invalid Zip archive: ") + text;
}

std::string reader_error(const zip_error_t* error) {
    return reader_error(zip_error_code_zip(error), zip_error_code_system(error));
}

}  // namespace

// Returns the path an archive should be renamed onto. A missing path is accepted as a new file and
// a regular file is taken as it is; folders and other kinds are refused.
std::expected<fs::path, std::string> archive_target(fs::path target) {
    // The empty path names no file: the temporary file would otherwise go to
    // the working folder.
    if (target.empty()) return std::unexpected(os_error_text(ENOENT));
    constexpr int kMaxLinks = 40;  // as the system follows them
    // Forty links may be followed, and the look after the fortieth must find something other than
    // a link. A cycle therefore ends in ELOOP.
    for (int links = 0; links <= kMaxLinks; ++links) {
        const auto status = platform::link_status(target);
        if (!status)
            return status.error() == ENOENT ? std::expected<fs::path, std::string>(target)
                                            : std::unexpected(os_error_text(status.error()));
        if (status->kind == platform::FileKind::regular) return target;
        if (status->kind == platform::FileKind::folder) return std::unexpected(os_error_text(EISDIR));
        if (status->kind != platform::FileKind::link) return std::unexpected(not_regular_file_text(status->kind));
        std::error_code ec;
        const fs::path named = fs::read_symlink(target, ec);
        if (ec) return std::unexpected(os_error_text(ec));
        // A relative link counts from the folder that holds it: /a/b/link naming ../c.zip leads to
        // /a/b/../c.zip.
        target = named.is_absolute() ? named : target.parent_path() / named;
    }
    return std::unexpected(os_error_text(ELOOP));
}

// ---- ArchiveWriter ----------------------------------------------------------------

ArchiveWriter::ArchiveWriter(fs::path target, fs::path temporary, void* file, void* zip, std::uint64_t device,
                             std::uint64_t inode)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      file_(file),
      zip_(zip),
      device_(device),
      inode_(inode) {}

// The source is left with no handle and marked as committed, so its destructor neither closes the
// archive nor deletes the file that now belongs to the new object.
ArchiveWriter::ArchiveWriter(ArchiveWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      file_(std::exchange(other.file_, nullptr)),
      zip_(std::exchange(other.zip_, nullptr)),
      device_(other.device_),
      inode_(other.inode_),
      committed_(std::exchange(other.committed_, true)) {}

ArchiveWriter::~ArchiveWriter() { discard(); }

// Closing the zip also closes the FILE through close_synced, so file_ is only cleared here. An
// archive that was finished but not committed is deleted too. A second call finds nothing to do.
void ArchiveWriter::discard() {
    if (zip_ != nullptr) zipClose(static_cast<zipFile>(std::exchange(zip_, nullptr)), nullptr);
    file_ = nullptr;
    if (!committed_) {
        ::unlink(temporary_.c_str());
        committed_ = true;
    }
}

std::expected<ArchiveWriter, std::string> ArchiveWriter::create(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temporary;
    int fd = -1;
    // A hidden name of our own beside the target: created exclusively, with
    // the mode a new file gets, so a rename puts it in place as is.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        // For a target videos.zip this gives a name like ".videos.zip.1a2b3c4d.partial". It lies
        // in the target's own folder because rename cannot cross file systems. A name already
        // taken is tried again with a new random part, up to eight attempts in all; other errors
        // end the loop at once.
        temporary = folder / ("." + target.filename().string() + "." + new_uuid_v4().substr(0, 8) + ".partial");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return std::unexpected(os_error_text(errno));
    // The identity is read from the open descriptor, not from the name, so it is that of the file
    // just created. Failing to read it does not stop the creation; the default status is used
    // instead.
    const auto status = platform::open_file_status(fd).value_or(platform::FileStatus{});
    FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        // A failed fdopen leaves the descriptor with us, so it is closed by hand. errno is saved
        // first because the clean-up calls may change it.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(os_error_text(error));
    }
    std::setvbuf(file, nullptr, _IOFBF, kFileBuffer);
    zlib_filefunc64_def functions;
    // The stock functions for reading, writing and seeking work on a FILE*, so they suit ours;
    // opening and closing are replaced. The path given to zipOpen2_64 is thus ignored by
    // open_own_file.
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = open_own_file;
    functions.zclose_file = close_synced;
    functions.opaque = file;
    zipFile zip = zipOpen2_64(temporary.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip == nullptr) {
        std::fclose(file);
        ::unlink(temporary.c_str());
        return std::unexpected(std::string("internal error"));
    }
    return ArchiveWriter(target, temporary, file, zip, status.device, status.inode);
}

// Begins the next entry; minizip first closes the previous one if it is still open, which is why
// there is no separate call to end an entry.
std::expected<void, std::string> ArchiveWriter::start_entry(const std::string& name, bool deflate) {
    // Zeroing leaves tm_mon at 0, which is January; the day counts from 1 and has to be set.
    zip_fileinfo info{};
    info.tmz_date.tm_year = 1980;  // 1980-01-01 00:00:00: DOS date 0x0021, time 0
    info.tmz_date.tm_mday = 1;
    // Unix readers look for the file mode in the upper 16 bits of the external attributes.
    info.external_fa = kRegularFileMode << 16;
    // Method 0 stores the data unchanged. Negative window bits select raw deflate without a zlib
    // header, as ZIP requires. The final 0 reserves no ZIP64 sizes in the local header, so an
    // entry's data must stay below 0xffffffff bytes.
    const int done =
        zipOpenNewFileInZip4_64(static_cast<zipFile>(zip_), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                deflate ? Z_DEFLATED : 0, deflate ? kDeflateLevel : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, is_ascii(name) ? 0 : kUtf8NameFlag, 0);
    if (done != ZIP_OK) return std::unexpected(writer_error(done));
    return {};
}

std::expected<void, std::string> ArchiveWriter::write(const char* data, std::size_t size) {
    // minizip takes at most an unsigned int per call.
    constexpr std::size_t kMaxPiece = 1u << 30;
    // 2.5 GiB goes out as two pieces of 1 GiB and one of half a GiB. Empty data makes no call and
    // succeeds.
    while (size > 0) {
        const auto piece = static_cast<unsigned>(std::min(size, kMaxPiece));
        if (const int done = zipWriteInFileInZip(static_cast<zipFile>(zip_), data, piece); done != ZIP_OK)
            return std::unexpected(writer_error(done));
        data += piece;
        size -= piece;
    }
    return {};
}

// Ends the last entry, writes the central directory and, through close_synced, syncs the file.
// zip_ is cleared before the result is known, so the destructor cannot close it a second time;
// after a failure it still deletes the temporary file.
std::expected<void, std::string> ArchiveWriter::finish() {
    const int done = zipClose(static_cast<zipFile>(std::exchange(zip_, nullptr)), nullptr);
    file_ = nullptr;
    if (done != ZIP_OK) return std::unexpected(writer_error(done));
    return {};
}

// Call this after a successful finish: before that the file has no central directory and may still
// have data in buffers. The rename replaces an existing target in one step, and a failed one
// leaves the temporary file to the destructor.
std::expected<void, std::string> ArchiveWriter::commit() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return std::unexpected(os_error_text(errno));
    committed_ = true;
    return {};
}

// ---- ArchiveReader ----------------------------------------------------------------

std::expected<ArchiveReader, std::string> ArchiveReader::open(const std::string& path) {
    auto file = open_chosen_file(path_from_text(path), O_RDONLY);
    if (!file) return std::unexpected("open zip " + path + ": " + file.error());
    // A folder opens like a file but cannot be read: say so, rather than the
    // reader's claim of a feature it lacks.
    if (const auto status = platform::open_file_status(file->get());
        status && status->kind == platform::FileKind::folder)
        return std::unexpected("read zip: " + reader_error(ZIP_ER_READ, EISDIR));
    // zip_fdopen takes the descriptor over only when it succeeds, so ownership is released here
    // and the failure path closes it by hand, after saving errno.
    const int fd = file->release();
    int code = ZIP_ER_OK;
    zip_t* archive = zip_fdopen(fd, ZIP_RDONLY, &code);
    if (archive == nullptr) {
        const int system_code = errno;
        ::close(fd);
        return std::unexpected("read zip: " + reader_error(code, system_code));
    }
    return ArchiveReader(archive);
}

ArchiveReader::ArchiveReader(ArchiveReader&& other) noexcept : archive_(std::exchange(other.archive_, nullptr)) {}

ArchiveReader::~ArchiveReader() {
    // Discarding closes the archive without trying to write anything back.
    if (archive_ != nullptr) zip_discard(archive_);
}

// libzip answers -1 when there is no archive, as in a reader that has been moved from; that counts
// as zero entries.
std::uint64_t ArchiveReader::entry_count() const {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

// The raw flag returns the name's bytes as stored, without conversion. locate searches with the
// same flag, so both work on the same form of a name.
std::string ArchiveReader::name(std::uint64_t index) const {
    const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
    return name == nullptr ? std::string() : std::string(name);
}

// This is the size the archive claims, found without unpacking the data. The valid bit is checked
// because libzip may succeed without knowing the size.
std::optional<std::uint64_t> ArchiveReader::stated_size(std::uint64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
    return stat.size;
}

std::expected<std::uint64_t, std::string> ArchiveReader::locate(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) return std::unexpected(reader_error(zip_get_error(archive_)));
    return static_cast<std::uint64_t>(index);
}

// The entry reads through this reader's archive, so use it only while the reader is alive.
std::expected<ArchiveReader::Entry, std::string> ArchiveReader::open_entry(std::uint64_t index) const {
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr) return std::unexpected(reader_error(zip_get_error(archive_)));
    return Entry(file);
}

ArchiveReader::Entry::Entry(Entry&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

ArchiveReader::Entry::~Entry() {
    if (file_ != nullptr) zip_fclose(file_);
}

// Returns 0 at the end of the entry and may return less than was asked for, so callers loop until
// 0. libzip compares the checksum on reaching the end, so damaged data can show up as an error as
// late as that.
std::expected<std::size_t, std::string> ArchiveReader::Entry::read(char* buffer, std::size_t size) {
    const zip_int64_t got = zip_fread(file_, buffer, size);
    if (got < 0) return std::unexpected(reader_error(zip_file_get_error(file_)));
    return static_cast<std::size_t>(got);
}

}  // namespace rk
