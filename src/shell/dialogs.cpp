/*
 * Builds a native GTK chooser from a FileDialog request and hands the outcome to a callback.
 * show_file_chooser sets the dialog up, shows it and returns; the callback waits in a
 * heap-allocated OpenDialog until on_response turns the user's choice into an answer and frees
 * both. Extensions become glob patterns on the way in, because the chooser filters by pattern.
 */
#include "shell/dialogs.hpp"

#include <filesystem>
#include <vector>

namespace rk::shell {

namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions)
            gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
        // The chooser takes over the new filter's floating reference, so nothing is released here.
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

// A folder opens as it is; a file path opens its folder, preselecting the
// file, or for saving proposes its name.
void apply_default_path(GtkFileChooser* chooser, const std::filesystem::path& path, bool saving) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // When the parent folder does not exist either, the chooser keeps its own starting folder.
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error))
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    if (saving) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    else if (std::filesystem::exists(path, error)) gtk_file_chooser_set_filename(chooser, path.c_str());
}

DialogAnswer chosen_paths(GtkFileChooser* chooser, bool multiple) {
    if (!multiple) {
        gchar* file = gtk_file_chooser_get_filename(chooser);
        DialogAnswer answer = file != nullptr ? DialogAnswer{std::string(file)} : DialogAnswer{};
        g_free(file);
        return answer;
    }
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* file = files; file != nullptr; file = file->next) paths.emplace_back(static_cast<char*>(file->data));
    // The list and the strings in it both belong to the caller; `paths` holds copies by now.
    g_slist_free_full(files, g_free);
    return paths;
}

struct OpenDialog {
    std::function<void(DialogAnswer)> answer;
    bool multiple;
};

// The paths are read from the dialog before its reference is dropped. Any response other than
// accept gives an empty answer.
void on_response(GtkNativeDialog* dialog, gint response, OpenDialog* pending) {
    pending->answer(response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple)
                                                    : DialogAnswer{});
    delete pending;
    g_object_unref(dialog);
}

}  // namespace

std::string case_insensitive_pattern(std::string_view extension) {
    while (extension.starts_with('*') || extension.starts_with('.')) extension.remove_prefix(1);
    // "*.mp4", ".mp4" and "mp4" all reach the loop below as "mp4"; "*" has nothing left and
    // matches every file.
    if (extension.empty()) return "*";
    std::string pattern = "*.";
    for (const char c : extension) {
        // A wildcard between brackets stands for itself, so "a?" becomes "*.[aA][?]".
        if (g_ascii_isalpha(c)) pattern += {'[', g_ascii_tolower(c), g_ascii_toupper(c), ']'};
        else if (c == '[' || c == ']' || c == '*' || c == '?') pattern += {'[', c, ']'};
        else pattern += c;
    }
    return pattern;
}

void show_file_chooser(GtkWindow* parent, const FileDialog& request, std::function<void(DialogAnswer)> answer) {
    const GtkFileChooserAction action = request.saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(request.title ? request.title->c_str() : nullptr, parent, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // Saving names one file, so it overrides a request for several. on_response gets this same
    // value, which decides between a single path and a list.
    const bool multiple = request.multiple && !request.saving;
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.saving);
    add_filters(chooser, request.filters);
    if (request.default_path) apply_default_path(chooser, *request.default_path, request.saving);
    // Owned by the response handler from here on, as is the dialog's reference.
    auto* pending = new OpenDialog{std::move(answer), multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace rk::shell
