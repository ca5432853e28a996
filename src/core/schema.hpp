#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/database.hpp"
#include "core/log_sink.hpp"

namespace rk {

inline constexpr int kCurrentSchemaVersion = 1;
inline constexpr std::size_t kBackupKeepCount = 3;

struct OpenedLibrary {
    Database db;
    std::vector<std::string> warnings;
};

// Opens the library in `data_folder`: backs an outdated database up first,
// creates or completes the schema and records the version. A failed backup
// is told to `log` and warned of.
DbResult<OpenedLibrary> init_db(const std::filesystem::path& data_folder, LogSink& log);

enum class BackupPace {
    paced,    // 100 pages per step, 50 ms apart: another connection may write meanwhile
    at_once,  // one step: the caller holds the only connection, under its lock
};

// Copies `source` with the engine's online backup into kBackupFolder as
// kBackupPrefix + the local time, then keeps the newest three backups.
std::expected<void, std::string> backup_library(const std::filesystem::path& data_folder, const Database& source,
                                                BackupPace pace);

// MAX(version) of schema_version; absent when it cannot be read as an int32.
std::optional<int> get_schema_version(const Database& db);

bool is_backup_file(const std::filesystem::directory_entry& entry);

}  // namespace rk
