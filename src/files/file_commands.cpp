/*
 * Passes small requests on to the platform layer or the host and turns system errors into message
 * text. The two data folder commands first create that folder, so they also work before anything
 * has been stored.
 */
#include "files/file_commands.hpp"

#include <filesystem>

#include "core/paths.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace {

// Holds a reference to the host's log, not a copy: the log must outlive every call of the returned
// function.
platform::FailureLine to_console(AppHost& host) {
    return [&log = host.log()](const std::string& line) { log.err(line); };
}

}  // namespace

std::expected<void, std::string> open_folder(const std::string& path, AppHost& host) {
    platform::show_item_in_file_manager(path, folder_of_file(path), to_console(host));
    return {};
}

bool path_exists(const std::string& path) { return platform::path_exists(path); }

bool is_executable_file(const std::string& path) {
    namespace fs = std::filesystem;
    // With an error code the query does not throw; a path that cannot be examined gives false. One
    // execute bit of the three is enough: mode 0744 passes, 0644 does not.
    std::error_code ec;
    const auto status = fs::status(path, ec);
    constexpr auto any_execute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return !ec && fs::is_regular_file(status) && (status.permissions() & any_execute) != fs::perms::none;
}

std::expected<void, std::string> open_app_data_dir(ProgramState& state, AppHost& host) {
    if (const auto failed = create_folders(state.data_folder))
        return std::unexpected("create_dir_all failed: " + os_error_text(failed));
    return platform::open_folder_in_file_manager(state.data_folder, to_console(host));
}

std::expected<std::uint64_t, std::string> get_app_data_free_space(ProgramState& state) {
    create_folders(state.data_folder);  // a real problem shows below
    auto free = platform::free_space(state.data_folder);
    if (!free) return std::unexpected("空き容量の取得に失敗しました: " + os_error_text(free.error()));
    return *free;
}

std::expected<void, std::string> set_window_theme(const std::string& theme, AppHost& host) {
    host.set_window_theme(theme == "dark" ? "dark" : "light");
    return {};
}

}  // namespace rk
