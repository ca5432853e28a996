#include "shell/dialogs.hpp"

#include <filesystem>

#include "commands/args.hpp"

namespace rk::shell {

namespace {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

ArgResult<std::vector<FileFilter>> read_filters(const Json& value) {
    const std::string expected = "a sequence of {name, extensions}";
    if (!value.is_array()) return std::unexpected(wrong_kind(value, expected));
    std::vector<FileFilter> filters;
    for (const Json& item : value) {
        const Json* name = item.is_object() ? find_member(item, "name") : nullptr;
        const Json* extensions = item.is_object() ? find_member(item, "extensions") : nullptr;
        if (name == nullptr || extensions == nullptr) return std::unexpected(wrong_kind(item, expected));
        auto text = read_text(*name);
        if (!text) return std::unexpected(text.error());
        auto list = read_text_list(*extensions);
        if (!list) return std::unexpected(list.error());
        filters.push_back({std::move(*text), std::move(*list)});
    }
    return filters;
}

struct DialogRequest {
    std::optional<std::string> title;
    bool multiple = false;
    bool directory = false;
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;
};

ArgResult<DialogRequest> read_dialog_request(const Call& call) {
    auto title = OptText<"title">::read(call);
    if (!title) return std::unexpected(title.error());
    auto multiple = OptFlag<"multiple">::read(call);
    if (!multiple) return std::unexpected(multiple.error());
    auto directory = OptFlag<"directory">::read(call);
    if (!directory) return std::unexpected(directory.error());
    auto filters = Optional<"filters", std::vector<FileFilter>, read_filters>::read(call);
    if (!filters) return std::unexpected(filters.error());
    auto default_path = OptText<"defaultPath">::read(call);
    if (!default_path) return std::unexpected(default_path.error());
    return DialogRequest{std::move(*title), multiple->value_or(false), directory->value_or(false),
                         filters->value_or(std::vector<FileFilter>{}), std::move(*default_path)};
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions)
            gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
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
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error))
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    if (saving) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    else if (std::filesystem::exists(path, error)) gtk_file_chooser_set_filename(chooser, path.c_str());
}

Json chosen_paths(GtkFileChooser* chooser, bool multiple) {
    if (!multiple) {
        gchar* file = gtk_file_chooser_get_filename(chooser);
        Json answer = file != nullptr ? Json(file) : Json(nullptr);
        g_free(file);
        return answer;
    }
    Json answer = Json::array();
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* file = files; file != nullptr; file = file->next) answer.push_back(static_cast<char*>(file->data));
    g_slist_free_full(files, g_free);
    return answer;
}

struct OpenDialog {
    ReplyFn reply;
    bool multiple;
};

// Answers with the chosen path (a list when several may be chosen), or null
// when the dialog is cancelled.
void on_response(GtkNativeDialog* dialog, gint response, OpenDialog* pending) {
    const Json answer = response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple)
                                                        : Json(nullptr);
    pending->reply({true, answer.dump()});
    delete pending;
    g_object_unref(dialog);
}

void show_dialog(GtkWindow* parent, const DialogRequest& request, bool saving, ReplyFn reply) {
    const GtkFileChooserAction action = saving              ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title ? request.title->c_str() : nullptr, parent, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    const bool multiple = request.multiple && !saving;
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
    add_filters(chooser, request.filters);
    if (request.default_path) apply_default_path(chooser, *request.default_path, saving);
    auto* pending = new OpenDialog{std::move(reply), multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

ShellService dialog_service(Bridge& bridge, GtkWindow* parent, std::string_view name, bool saving) {
    return [&bridge, parent, name, saving](const Json& args, ReplyFn reply) {
        auto request = read_dialog_request(Call{args, name, nullptr, bridge});
        if (!request) return reply({false, std::move(request.error())});
        show_dialog(parent, *request, saving, std::move(reply));
    };
}

}  // namespace

std::string case_insensitive_pattern(std::string_view extension) {
    while (extension.starts_with('*') || extension.starts_with('.')) extension.remove_prefix(1);
    if (extension.empty()) return "*";
    std::string pattern = "*.";
    for (const char c : extension) {
        if (g_ascii_isalpha(c)) pattern += {'[', g_ascii_tolower(c), g_ascii_toupper(c), ']'};
        else if (c == '[' || c == ']' || c == '*' || c == '?') pattern += {'[', c, ']'};
        else pattern += c;
    }
    return pattern;
}

void add_dialog_services(Bridge& bridge, GtkWindow* parent) {
    bridge.add_service("dialog_open", dialog_service(bridge, parent, "dialog_open", false));
    bridge.add_service("dialog_save", dialog_service(bridge, parent, "dialog_save", true));
}

}  // namespace rk::shell
