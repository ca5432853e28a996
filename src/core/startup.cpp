/*
 * Runs start-up as a chain, first the data folder, then the library, then the state object, and
 * stops at the first failure with a message naming the step.
 */
#include "core/startup.hpp"

#include "core/paths.hpp"
#include "core/schema.hpp"
#include "platform/os_error.hpp"

namespace rk {

std::expected<std::unique_ptr<ProgramState>, std::string> create_program_state(const std::filesystem::path& data_folder,
                                                                               LogSink& log) {
    if (const auto failed = create_folders(data_folder))
        return std::unexpected("Failed to create the application data folder " + data_folder.string() + ": " +
                               os_error_text(failed));
    // The folder must exist by now, because the database lives inside it.
    auto library = init_db(data_folder, log);
    if (!library) return std::unexpected("Failed to initialize database: " + sql_error_to_string(library.error()));
    return std::make_unique<ProgramState>(data_folder, std::move(library->db), std::move(library->warnings));
}

}  // namespace rk
