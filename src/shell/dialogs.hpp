#pragma once
// Native open-file, open-folder and save dialogs for the page, answered as
// the bridge messages "dialog_open" and "dialog_save".
#include <gtk/gtk.h>

#include "shell/bridge.hpp"

namespace rk::shell {

void add_dialog_services(Bridge& bridge, GtkWindow* parent);

// "*.[mM][pP]4": GTK matches filter patterns case-sensitively.
std::string case_insensitive_pattern(std::string_view extension);

}  // namespace rk::shell
