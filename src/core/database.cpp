/*
 * Turns SQLite's C calls into objects that own their handles and results that hold either a value
 * or an error text. A Database opens the connection and prepares Statements, which the header's
 * templates bind, step and read through the functions here. SQLite keeps its last error on the
 * connection, so a failed call's message is fetched at once, before another call can replace it.
 * Transaction and ScopedPragma undo their effect on leaving scope; both refer to the Database they
 * were given, which must outlive them and not be moved meanwhile.
 */
#include "core/database.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>
#include <thread>

#include "core/utf8.hpp"

namespace rk {

namespace {

const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_NULL:
            return "Null";
        case SQLITE_INTEGER:
            return "Integer";
        case SQLITE_FLOAT:
            return "Real";
        case SQLITE_TEXT:
            return "Text";
        default:
            return "Blob";
    }
}

}  // namespace

// ---- Statement -------------------------------------------------------------

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this check a self-move would finalize the statement and then keep the dead pointer.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

void Statement::reset() { sqlite3_reset(stmt_); }

// SQLite counts the rows of the connection's latest INSERT, UPDATE or DELETE, so this must be read
// before another such statement runs on it.
std::size_t Statement::changes() const { return static_cast<std::size_t>(sqlite3_changes64(db_)); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

DbResult<void> Statement::check_bind(int rc) const {
    if (rc == SQLITE_OK) return {};
    return std::unexpected(DbError{sqlite3_errmsg(db_)});
}

DbResult<void> Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may be gone by the time
    // the statement steps.
    return check_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

DbResult<void> Statement::bind(int index, std::int64_t number) {
    return check_bind(sqlite3_bind_int64(stmt_, index, number));
}

DbResult<void> Statement::bind(int index, double number) {
    return check_bind(sqlite3_bind_double(stmt_, index, number));
}

DbResult<void> Statement::bind(int index, std::nullopt_t) { return check_bind(sqlite3_bind_null(stmt_, index)); }

DbResult<void> Statement::parameter_count_error(std::size_t given, int needed) {
    return std::unexpected(
        DbError{fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", given, needed)});
}

DbResult<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(DbError{sqlite3_errmsg(db_)});
}

DbError Statement::column_type_error(int column) const {
    return DbError{fmt::format("Invalid column type {} at index: {}, name: {}",
                               storage_class_name(sqlite3_column_type(stmt_, column)), column,
                               sqlite3_column_name(stmt_, column))};
}

DbResult<std::string_view> Statement::text_bytes(int column) const {
    // The type is checked before the read because sqlite3_column_text would convert a number to
    // text instead of failing.
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return std::unexpected(column_type_error(column));
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length comes from SQLite and not from a terminator, so text with embedded zero bytes
    // keeps its full size.
    return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

DbResult<std::string_view> Statement::text_view(int column) const {
    auto view = text_bytes(column);
    if (!view) return view;
    if (auto bad = utf8_error(*view)) return std::unexpected(DbError{fmt::format("{} at index {}", *bad, column)});
    return view;
}

DbResult<std::string> Statement::text(int column) const {
    auto view = text_view(column);
    if (!view) return std::unexpected(view.error());
    return std::string(*view);
}

// Only NULL gives an empty optional; a number or blob is still an error, as in text().
DbResult<std::optional<std::string>> Statement::optional_text(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::optional<std::string>{};
    auto value = text(column);
    if (!value) return std::unexpected(value.error());
    return std::optional<std::string>{std::move(*value)};
}

DbResult<std::int64_t> Statement::int64(int column) const {
    if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return std::unexpected(column_type_error(column));
    return sqlite3_column_int64(stmt_, column);
}

DbResult<std::int32_t> Statement::int32(int column) const {
    auto value = int64(column);
    if (!value) return std::unexpected(value.error());
    // The check comes before the cast, which would otherwise wrap: 2147483648 is refused,
    // 2147483647 passes.
    if (*value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::unexpected(DbError{fmt::format("Integer {} out of range at index {}", *value, column)});
    return static_cast<std::int32_t>(*value);
}

DbResult<double> Statement::real(int column) const {
    // Integers are accepted too, so a stored 3 reads as 3.0; text, blobs and NULL are refused.
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::unexpected(column_type_error(column));
    return sqlite3_column_double(stmt_, column);
}

DbResult<bool> Statement::boolean(int column) const {
    auto value = int64(column);
    if (!value) return std::unexpected(value.error());
    return *value != 0;
}

// ---- Database --------------------------------------------------------------

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // The v2 close puts off freeing a connection that still has unfinalized statements, so a
        // Statement may be destroyed after its Database.
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database::~Database() { sqlite3_close_v2(db_); }

DbError Database::last_error(int rc) const {
    // The handle is null when SQLite could not even allocate a connection; then only the result
    // code is left to describe the failure.
    if (db_ != nullptr) return DbError{sqlite3_errmsg(db_)};
    return DbError{fmt::format("Error code {}: {}", rc, sqlite3_errstr(rc))};
}

DbResult<Database> Database::open(const std::filesystem::path& file, OpenMode mode) {
    // NOMUTEX leaves out SQLite's own locking, so two threads must not use one connection at the
    // same time. Read-only mode lacks the CREATE flag, so a missing file is an error there.
    const int flags = mode == OpenMode::read_only
                          ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // Wrapped before the result is checked: a failed open usually still hands back a handle, which
    // holds the message and has to be closed.
    Database db(raw);
    if (rc != SQLITE_OK) return std::unexpected(db.last_error(rc));
    sqlite3_extended_result_codes(raw, 1);
    // A locked database is retried for up to 5000 ms before a call reports SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    // A failure to turn on foreign keys fails the open, while the memory map only affects speed
    // and its outcome is ignored.
    if (mode == OpenMode::library) {
        // Debian's SQLite leaves foreign keys off; the library relies on them.
        if (auto on = db.execute_batch("PRAGMA foreign_keys = ON"); !on) return std::unexpected(on.error());
        // Reads through a memory map instead of a system call per page: listing a
        // 100,000-item library steps through well over 100 MB of pages. Changes
        // nothing of what the database holds or how it is written.
        (void)db.execute_batch("PRAGMA mmap_size = 1073741824");
    }
    return db;
}

DbResult<Statement> Database::prepare(std::string_view sql) const {
    sqlite3_stmt* raw = nullptr;
    // The length is passed because the view need not end in a zero byte. No tail pointer is
    // requested, so anything after the first statement is ignored.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc == SQLITE_OK) return Statement(db_, raw);
    const int offset = sqlite3_error_offset(db_);
    // Extended codes keep the primary code in the low byte, e.g. 257 & 0xFF = 1, which is
    // SQLITE_ERROR. The offset is negative when the error points at no place in the SQL. For
    // "SELECT * FORM t" the text ends in "at offset 9", where FORM starts.
    if ((rc & 0xFF) == SQLITE_ERROR && offset >= 0)
        return std::unexpected(DbError{fmt::format("{} in {} at offset {}", sqlite3_errmsg(db_), sql, offset)});
    return std::unexpected(last_error(rc));
}

DbResult<void> Database::execute_batch(const char* sql) {
    // Execution stops at the first failing statement; those before it keep their effect unless a
    // surrounding transaction is rolled back. Rows are discarded, as no callback is given.
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    return std::unexpected(last_error(rc));
}

DbResult<WriteStamp> Database::write_stamp() const {
    auto stmt = prepare("PRAGMA data_version");
    if (!stmt) return std::unexpected(stmt.error());
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::unexpected(DbError{std::string(kNoRowsMessage)});
    // data_version moves only for commits by other connections and total_changes64 only for this
    // one's rows, so both are needed to notice every writer.
    return WriteStamp{sqlite3_total_changes64(db_), stmt->int64(0).value_or(0)};
}

DbResult<void> Database::copy_into(Database& target, int pages_per_step, std::chrono::milliseconds pause) const {
    struct Backup {
        sqlite3_backup* raw;
        // Ends the backup on every way out, errors included; finishing a null handle does nothing.
        ~Backup() { sqlite3_backup_finish(raw); }
    } backup{sqlite3_backup_init(target.db_, "main", db_, "main")};
    if (backup.raw == nullptr)
        return std::unexpected(DbError{std::string("backup new: ") + sqlite3_errmsg(target.db_)});
    for (;;) {
        // With 250 pages and 100 per step, two steps return SQLITE_OK and are each followed by a
        // pause, and the third returns SQLITE_DONE. Busy and locked results are retried with no
        // limit on the number of tries.
        const int rc = sqlite3_backup_step(backup.raw, pages_per_step);
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            return std::unexpected(DbError{"backup run: " + target.last_error(rc).message});
        std::this_thread::sleep_for(pause);
    }
}

// ---- Transaction -----------------------------------------------------------

DbResult<Transaction> Transaction::begin(Database& db) {
    // DEFERRED takes no lock yet; the first read or write does, so a lock conflict can surface in
    // a later statement.
    if (auto begun = db.execute_batch("BEGIN DEFERRED"); !begun) return std::unexpected(begun.error());
    return Transaction(db);
}

Transaction::~Transaction() {
    // The pointer is null after a successful commit or a move, so only the object still holding an
    // open transaction rolls back.
    if (db_ != nullptr) (void)db_->execute_batch("ROLLBACK");
}

DbResult<void> Transaction::commit() {
    auto done = db_->execute_batch("COMMIT");
    // Cleared only on success, so that a failed COMMIT is still rolled back by the destructor.
    // After a success commit() must not be called again, as it would go through the null pointer.
    if (done) db_ = nullptr;
    return done;
}

ScopedPragma::ScopedPragma(Database& db, const char* name, std::int64_t value) : db_(db), name_(name) {
    auto old = db.query_row(fmt::format("PRAGMA {}", name), [](const Statement& row) { return row.int64(0); });
    // The old value is kept only if it was read and the new one was accepted; otherwise the
    // destructor changes nothing. The name pointer is stored uncopied and must stay valid until
    // then.
    if (old && db.execute_batch(fmt::format("PRAGMA {} = {}", name, value).c_str())) old_ = *old;
}

ScopedPragma::~ScopedPragma() {
    if (old_) (void)db_.execute_batch(fmt::format("PRAGMA {} = {}", name_, *old_).c_str());
}

// For example, a"b becomes "a""b", and an empty name becomes "".
std::string quoted_identifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

}  // namespace rk
