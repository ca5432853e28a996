#pragma once
// Native open-file, open-folder and save dialogs (GtkFileChooserNative).
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/app_host.hpp"

namespace rk::shell {

// Shows `dialog` over `parent` and returns at once; `answer` gets the chosen
// path (a list when several may be chosen), or none when it is cancelled.
void show_file_chooser(GtkWindow* parent, const FileDialog& dialog, std::function<void(DialogAnswer)> answer);

// "*.[mM][pP]4": GTK matches filter patterns case-sensitively.
std::string case_insensitive_pattern(std::string_view extension);

}  // namespace rk::shell
