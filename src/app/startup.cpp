/*
 * Opens the state of a data folder, then deals with what an interrupted run left behind: first the
 * rename and the import, which need the open state, then the leftover files, which need only
 * paths.
 */
#include "app/startup.hpp"

#include "core/data_layout.hpp"
#include "core/leftovers.hpp"
#include "exchange/library_export.hpp"
#include "exchange/library_import.hpp"
#include "library/video_rename.hpp"

namespace rk {

std::expected<std::unique_ptr<ProgramState>, std::string> open_program_state(const std::filesystem::path& data_folder,
                                                                             LogSink& log) {
    auto state = create_program_state(data_folder, log);
    // Without a state nothing is recovered or removed, and the error goes to the caller unchanged.
    if (!state) return state;
    finish_interrupted_rename(**state, log);
    finish_interrupted_import(**state, log);
    // Temporary files of writes that never reached their rename.
    remove_partial_files(data_folder);
    remove_partial_files(data_folder / kThumbnailFolder);
    remove_partial_files(data_folder / kBackupFolder);
    remove_interrupted_export(data_folder);
    return state;
}

}  // namespace rk
