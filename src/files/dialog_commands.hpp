#pragma once
// The native open-file, open-folder and save dialogs, as the page asks for
// them. Each answers with the chosen path (a list when several may be
// chosen), or null when the dialog is cancelled.
#include <optional>
#include <string>
#include <vector>

#include "commands/results.hpp"
#include "core/app_host.hpp"

namespace rk {

void dialog_open(std::optional<std::string> title, std::optional<bool> multiple, std::optional<bool> directory,
                 std::optional<std::vector<FileFilter>> filters, std::optional<std::string> default_path, AppHost& host,
                 ReplyFn reply);

// `default_path` is a file name (or path) the dialog proposes.
void dialog_save(std::optional<std::string> title, std::optional<std::vector<FileFilter>> filters,
                 std::optional<std::string> default_path, AppHost& host, ReplyFn reply);

}  // namespace rk
