#pragma once
// Small helpers of the library commands over the database wrapper.
#include <expected>
#include <optional>
#include <string>

#include "core/database.hpp"

namespace rk {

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

}  // namespace rk
