#pragma once
// Thin RAII layer over the SQLite C API, the only code that calls it. Every
// failure is turned, where it happens, into the display text that commands
// answer unchanged (the texts are part of the command contract, which is why
// this is not a third-party wrapper).
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace rk {

struct DbError {
    std::string message;
    // A command answers a database failure with its text, alone: functions
    // whose own refusals are plain messages pass a DbError on as one.
    operator std::string() const& { return message; }
    operator std::string() && { return std::move(message); }
};

template <class T>
using DbResult = std::expected<T, DbError>;

// The text with which a command answers a database failure: alone, without
// prefix.
inline std::string sql_error_to_string(DbError error) { return std::move(error.message); }

inline constexpr std::string_view kNoRowsMessage = "Query returned no rows";

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Statement(Statement&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds every parameter of the statement, in order; refuses a count that
    // does not match the statement's.
    template <class... Args>
    DbResult<void> bind_all(const Args&... args) {
        const int needed = parameter_count();
        if (needed != static_cast<int>(sizeof...(Args))) return parameter_count_error(sizeof...(Args), needed);
        reset();
        int index = 0;
        DbResult<void> result;
        ((result = result ? bind(++index, args) : result), ...);
        return result;
    }

    // Steps once: true when a row is ready, false when done.
    DbResult<bool> step();

    // Binds `args` and runs a statement that must not give rows; answers the
    // changed-row count. The statement can run again with other arguments.
    template <class... Args>
    DbResult<std::size_t> execute(const Args&... args) {
        if (auto bound = bind_all(args...); !bound) return std::unexpected(bound.error());
        auto row = step();
        if (!row) return std::unexpected(row.error());
        if (*row) return std::unexpected(DbError{"Execute returned results - did you mean to call query?"});
        return changes();
    }

    // True when the column of the current row holds NULL.
    bool is_null(int column) const;

    // Lets go of the current row: a read statement left on one would keep
    // the rows written after it uncommitted.
    void reset();

    // Column readers, strict: a value of another storage class (NULL
    // included) is an error.
    DbResult<std::string> text(int column) const;
    // The same reading without a copy; the view lives until the next step.
    DbResult<std::string_view> text_view(int column) const;
    // The bytes of a text value as stored, not checked for UTF-8.
    DbResult<std::string_view> text_bytes(int column) const;
    DbResult<std::optional<std::string>> optional_text(int column) const;
    DbResult<std::int64_t> int64(int column) const;
    DbResult<std::int32_t> int32(int column) const;
    DbResult<double> real(int column) const;
    DbResult<bool> boolean(int column) const;

    // Lenient readers: any error gives the fallback.
    template <class T>
    static T or_default(DbResult<T> read, T fallback) {
        return read ? std::move(*read) : std::move(fallback);
    }

private:
    int parameter_count() const;
    std::size_t changes() const;
    DbResult<void> bind(int index, std::string_view text);
    DbResult<void> bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    DbResult<void> bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    DbResult<void> bind(int index, std::int64_t number);
    DbResult<void> bind(int index, std::int32_t number) { return bind(index, std::int64_t{number}); }
    DbResult<void> bind(int index, std::uint32_t number) { return bind(index, std::int64_t{number}); }
    DbResult<void> bind(int index, double number);
    DbResult<void> bind(int index, std::nullopt_t);
    template <class T>
    DbResult<void> bind(int index, const std::optional<T>& maybe) {
        return maybe ? bind(index, *maybe) : bind(index, std::nullopt);
    }
    DbResult<void> check_bind(int rc) const;
    static DbResult<void> parameter_count_error(std::size_t given, int needed);
    DbError column_type_error(int column) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

enum class OpenMode {
    read_only,  // version probe and backup source
    library,    // read-write, created if missing, URI names; the library connection
};

// Where the library's writes stand, as the engine counts them: rows changed
// through this connection and commits made by any other. Two equal stamps
// mean nothing was written in between.
struct WriteStamp {
    std::int64_t own_changes = 0;
    std::int64_t other_commits = 0;
    bool operator==(const WriteStamp&) const = default;
};

class Database {
public:
    Database() = default;
    Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    static DbResult<Database> open(const std::filesystem::path& file, OpenMode mode);

    DbResult<Statement> prepare(std::string_view sql) const;

    // Runs a statement that must not give rows; answers the changed-row count.
    template <class... Args>
    DbResult<std::size_t> execute(std::string_view sql, const Args&... args) {
        auto stmt = prepare(sql);
        if (!stmt) return std::unexpected(stmt.error());
        return stmt->execute(args...);
    }

    // The same where the count does not matter.
    template <class... Args>
    DbResult<void> run(std::string_view sql, const Args&... args) {
        auto changed = execute(sql, args...);
        if (!changed) return std::unexpected(std::move(changed.error()));
        return {};
    }

    // Runs a query that must give a row and reads the first one with `read`
    // (a function of `const Statement&` giving a DbResult).
    template <class Read, class... Args>
    auto query_row(std::string_view sql, Read&& read, const Args&... args)
        -> decltype(read(std::declval<const Statement&>())) {
        auto stmt = prepare(sql);
        if (!stmt) return std::unexpected(stmt.error());
        if (auto bound = stmt->bind_all(args...); !bound) return std::unexpected(bound.error());
        auto row = stmt->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) return std::unexpected(DbError{std::string(kNoRowsMessage)});
        return read(static_cast<const Statement&>(*stmt));
    }

    // Calls `on_row` (a function of `const Statement&` giving DbResult<void>)
    // for each row; the first error ends the walk.
    template <class OnRow, class... Args>
    DbResult<void> for_each_row(std::string_view sql, OnRow&& on_row, const Args&... args) {
        auto stmt = prepare(sql);
        if (!stmt) return std::unexpected(stmt.error());
        if (auto bound = stmt->bind_all(args...); !bound) return std::unexpected(bound.error());
        for (;;) {
            auto row = stmt->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) return {};
            if (auto done = on_row(static_cast<const Statement&>(*stmt)); !done) return done;
        }
    }

    // Runs one or more statements without parameters.
    DbResult<void> execute_batch(const char* sql);

    DbResult<WriteStamp> write_stamp() const;

    // Runs `body` (a function giving DbResult<void>) inside a Transaction:
    // committed when it succeeds, rolled back when it or the commit fails.
    template <class Body>
    DbResult<void> in_transaction(Body&& body);

    // Copies the whole database into `target` with the engine's online
    // backup, `pages_per_step` pages at a time, pausing after every step that
    // did not finish it (also when the source was busy or locked). Fails with
    // "backup new: …" when the copy cannot start and "backup run: …" when a
    // step fails; what was written stays in `target`.
    DbResult<void> copy_into(Database& target, int pages_per_step, std::chrono::milliseconds pause) const;

private:
    DbError last_error(int rc) const;

    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// "BEGIN DEFERRED" … "COMMIT"; leaving while still open issues "ROLLBACK",
// whose own outcome is ignored.
class Transaction {
public:
    static DbResult<Transaction> begin(Database& db);
    Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    DbResult<void> commit();

private:
    explicit Transaction(Database& db) : db_(&db) {}
    Database* db_;
};

template <class Body>
DbResult<void> Database::in_transaction(Body&& body) {
    auto transaction = Transaction::begin(*this);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto done = body(); !done) return done;
    return transaction->commit();
}

// A changing statement prepared on its first use and bound again for every
// later one, for commands that run it once per id.
class ReusedStatement {
public:
    ReusedStatement(Database& db, const char* sql) : db_(db), sql_(sql) {}

    // Runs it with `args`; answers the changed-row count.
    template <class... Args>
    DbResult<std::size_t> execute(const Args&... args) {
        if (!stmt_) {
            auto prepared = db_.prepare(sql_);
            if (!prepared) return std::unexpected(prepared.error());
            stmt_.emplace(std::move(*prepared));
        }
        return stmt_->execute(args...);
    }

    // Finishes the statement (before COMMIT, or to free it early).
    void release() { stmt_.reset(); }

private:
    Database& db_;
    const char* sql_;
    std::optional<Statement> stmt_;
};

// Sets one of the connection's settings for a while and puts the old value
// back after it. `name` is one of our own pragma names.
class ScopedPragma {
public:
    ScopedPragma(Database& db, const char* name, std::int64_t value);
    ~ScopedPragma();
    ScopedPragma(const ScopedPragma&) = delete;
    ScopedPragma& operator=(const ScopedPragma&) = delete;

private:
    Database& db_;
    const char* name_;
    std::optional<std::int64_t> old_;
};

// `name` as an SQL identifier: in double quotes, each quote inside doubled.
std::string quoted_identifier(std::string_view name);

}  // namespace rk
