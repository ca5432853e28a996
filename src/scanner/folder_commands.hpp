#pragma once
// The commands that turn paths and folders into lists of media files:
// dropped paths, one folder's media files, and the media files the library
// does not hold yet.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/json_writer.hpp"
#include "core/program_state.hpp"

namespace rk {

struct DroppedPaths {
    std::vector<std::string> supported;    // media files to register
    std::vector<std::string> unsupported;  // given files that are no media
};
void write_json(JsonWriter& out, const DroppedPaths& dropped);

// Media files given directly or found in given folders (each once), and
// the given files that are not media files.
DroppedPaths expand_dropped_paths(const std::vector<std::string>& paths, AppHost& host);

// The media files directly in `folder_path`; the refusal quotes it as given.
// Names that are not UTF-8 are skipped, each told to the host's console.
std::expected<std::vector<std::string>, std::string> list_folder_media_files(const std::string& folder_path,
                                                                             AppHost& host);

// Folder as given (one holding a NUL names no folder) -> media files
// directly in it that the library does not hold. The library is read under its lock; the folders are listed without.
std::expected<std::map<std::string, std::uint32_t>, std::string> count_unregistered_per_folder(
    const std::vector<std::string>& folder_paths, ProgramState& state, AppHost& host);

// Every media file below `path` (or `path` itself) that the library does not
// hold, in walk order. Also reads the library first and walks without the
// lock, so a large tree never holds up other commands. Never fails: a file
// the library cannot be asked about is listed.
std::vector<std::string> get_unprocessed_files(const std::string& path, ProgramState& state, AppHost& host);

}  // namespace rk
