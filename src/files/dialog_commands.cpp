/*
 * Turns the open and save requests into one FileDialog value and hands it to the host, whose
 * callback sends the reply.
 */
#include "files/dialog_commands.hpp"

namespace rk {

namespace {

// The callback owns the reply, which therefore stays usable if the host answers after this
// returns.
void show(const FileDialog& dialog, AppHost& host, ReplyFn reply) {
    host.show_file_dialog(dialog, [reply = std::move(reply)](DialogAnswer answer) { reply(make_reply(answer)); });
}

}  // namespace

void dialog_open(std::optional<std::string> title, std::optional<bool> multiple, std::optional<bool> directory,
                 std::optional<std::vector<FileFilter>> filters, std::optional<std::string> default_path, AppHost& host,
                 ReplyFn reply) {
    // The leading false means open, where dialog_save passes true. Absent flags become false and
    // absent filters an empty list, but an absent title or path stays absent.
    show(FileDialog{false, std::move(title), multiple.value_or(false), directory.value_or(false),
                    std::move(filters).value_or(std::vector<FileFilter>{}), std::move(default_path)},
         host, std::move(reply));
}

void dialog_save(std::optional<std::string> title, std::optional<std::vector<FileFilter>> filters,
                 std::optional<std::string> default_path, AppHost& host, ReplyFn reply) {
    show(FileDialog{true, std::move(title), false, false, std::move(filters).value_or(std::vector<FileFilter>{}),
                    std::move(default_path)},
         host, std::move(reply));
}

}  // namespace rk
