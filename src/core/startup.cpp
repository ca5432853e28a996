#include "core/startup.hpp"

#include "core/data_layout.hpp"
#include "core/leftovers.hpp"
#include "core/paths.hpp"
#include "core/schema.hpp"
#include "exchange/library_export.hpp"
#include "exchange/library_import.hpp"
#include "library/videos.hpp"
#include "platform/os_error.hpp"

namespace rk {

std::expected<std::unique_ptr<ProgramState>, std::string> open_program_state(const std::filesystem::path& data_folder) {
    if (const auto failed = create_folders(data_folder))
        return std::unexpected("Failed to create the application data folder " + data_folder.string() + ": " +
                               os_error_text(failed));
    auto library = init_db(data_folder);
    if (!library) return std::unexpected("Failed to initialize database: " + sql_error_to_string(library.error()));
    auto state = std::make_unique<ProgramState>(data_folder, std::move(library->db), std::move(library->warnings));
    finish_interrupted_rename(*state);
    finish_interrupted_import(*state);
    // Temporary files of writes that never reached their rename.
    remove_partial_files(data_folder);
    remove_partial_files(data_folder / kThumbnailFolder);
    remove_interrupted_export(data_folder);
    return state;
}

}  // namespace rk
