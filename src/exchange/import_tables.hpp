#pragma once
// The import's table refill: the six tables emptied and filled again from
// the manifest's rows, paths rewritten on the way.
#include <expected>
#include <string>

#include "core/database.hpp"
#include "exchange/import_paths.hpp"
#include "exchange/library_import.hpp"
#include "exchange/row_tape.hpp"

namespace rk {

// Empties the six tables and fills them from the tape, inside the caller's
// transaction.
std::expected<void, std::string> replace_tables(Database& db, const RowTape& tape, const PathRemapper& remap,
                                                ImportResult& result);

}  // namespace rk
