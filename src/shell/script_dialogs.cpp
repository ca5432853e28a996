/*
 * Answers the page's alert and confirm calls with GTK message dialogs. The "script-dialog" handler
 * decides whether to take a call and, if so, shows a dialog and returns at once; a heap-allocated
 * record shared by the dialog's signal handlers keeps WebKit's script dialog and the view alive
 * meanwhile. A response stores the confirm's answer and destroys the dialog, and that destruction
 * closes the script dialog, which releases the page, and frees the record. Labels queued for tests
 * are used up one per dialog, each clicked from an idle callback after the dialog is mapped.
 */
#include "shell/script_dialogs.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "core/app_identity.hpp"

namespace rk::shell {

namespace {

constexpr const char* kOk = "OK";
constexpr const char* kCancel = "キャンセル";
// Looked up in this order, so a question lists "キャンセル" before "OK"; an alert has no cancel button,
// and its null lookup is skipped.
constexpr std::initializer_list<GtkResponseType> kResponses = {GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK};

// A dialog of ours on screen; the page waits until it goes.
struct OpenDialog {
    WebKitScriptDialog* script;
    WebKitWebView* view;  // held until the page has its answer
};

void on_response(GtkDialog* dialog, gint response, gpointer open) {
    WebKitScriptDialog* script = static_cast<OpenDialog*>(open)->script;
    // Only a confirm carries a yes or no. Escape arrives as a response other than GTK_RESPONSE_OK,
    // so it stores false.
    if (webkit_script_dialog_get_dialog_type(script) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(script, response == GTK_RESPONSE_OK);
    // Runs on_destroy at once, which deletes the record behind `open`: the answer must be set
    // before this, and `open` not used after it.
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// However the dialog goes (a button, Escape, the window closing), the page
// has its answer then; a question closed without "OK" is answered false.
void on_destroy(GtkWidget*, gpointer data) {
    auto* open = static_cast<OpenDialog*>(data);
    // Closing lets the page's call return, so it comes before the references taken in show are
    // dropped.
    webkit_script_dialog_close(open->script);
    webkit_script_dialog_unref(open->script);
    g_object_unref(open->view);
    delete open;
}

GtkWidget* new_dialog(GtkWindow* parent, const char* message, bool question) {
    // The message is an argument to "%s", so a percent sign in the page's text is shown as it is.
    // If the parent is destroyed the dialog goes with it, and on_destroy still answers the page.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", message);
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(kAppName).c_str());
    if (question) gtk_dialog_add_button(GTK_DIALOG(dialog), kCancel, GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), kOk, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return dialog;
}

// ---- Presses asked for by tests ---------------------------------------------

ShownScriptDialog as_shown(GtkWidget* dialog) {
    ShownScriptDialog shown;
    shown.title = gtk_window_get_title(GTK_WINDOW(dialog));
    gchar* text = nullptr;
    // g_object_get hands over a newly allocated copy, hence the g_free below.
    g_object_get(dialog, "text", &text, nullptr);
    shown.message = text != nullptr ? text : "";
    g_free(text);
    for (const GtkResponseType response : kResponses)
        if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response))
            shown.buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(button)));
    return shown;
}

struct Press {
    GtkWidget* dialog;
    std::string label;
};

// Clicks the button labelled as asked; a dialog without one is closed.
gboolean press(gpointer data) {
    const auto* pending = static_cast<Press*>(data);
    for (const GtkResponseType response : kResponses) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(pending->dialog), response);
        if (button != nullptr && pending->label == gtk_button_get_label(GTK_BUTTON(button))) {
            // The click emits "response", so the answer takes the same path as a user's. The
            // dialog is destroyed during this call; the reference in `pending` keeps its memory
            // until forget_press.
            gtk_button_clicked(GTK_BUTTON(button));
            return G_SOURCE_REMOVE;
        }
    }
    gtk_widget_destroy(pending->dialog);
    return G_SOURCE_REMOVE;
}

void forget_press(gpointer data) {
    auto* pending = static_cast<Press*>(data);
    g_object_unref(pending->dialog);
    delete pending;
}

gboolean on_mapped(GtkWidget* dialog, GdkEvent*, gpointer label) {
    // The label belongs to the signal connection and can go with the dialog, so the press takes
    // its own copy.
    auto* pending = new Press{GTK_WIDGET(g_object_ref(dialog)), *static_cast<std::string*>(label)};
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, press, pending, forget_press);
    return FALSE;
}

// Once the display has mapped the dialog, on the next turn of the loop.
void press_when_shown(GtkWidget* dialog, std::string label) {
    g_signal_connect_data(
        dialog, "map-event", G_CALLBACK(on_mapped), new std::string(std::move(label)),
        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace

ScriptDialogs::ScriptDialogs(WebKitWebView* view, GtkWindow* parent, bool automation)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), parent_(parent), automation_(automation) {
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&ScriptDialogs::on_script_dialog), this);
}

ScriptDialogs::~ScriptDialogs() {
    // The view may outlive this object through other references, and would then call the handler
    // with a dangling pointer. Dialogs still open are unaffected, as their handlers use only their
    // OpenDialog.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
}

void ScriptDialogs::press_buttons(std::vector<std::string> labels) {
    for (auto& label : labels) presses_.push_back(std::move(label));
}

std::vector<ShownScriptDialog> ScriptDialogs::take_shown() { return std::exchange(shown_, {}); }

gboolean ScriptDialogs::on_script_dialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer data) {
    auto& self = *static_cast<ScriptDialogs*>(data);
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
    // The page asks for no typed answer and no question on leaving: those
    // would stay WebKit's.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    // FALSE leaves the dialog to WebKit. Without automation ours is shown whether or not a label
    // is queued.
    if (self.automation_ && self.presses_.empty()) return FALSE;
    self.show(view, script);
    return TRUE;
}

// Shown and left: the page's call returns when the dialog goes.
void ScriptDialogs::show(WebKitWebView* view, WebKitScriptDialog* script) {
    const bool question = webkit_script_dialog_get_dialog_type(script) == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* dialog = new_dialog(parent_, webkit_script_dialog_get_message(script), question);
    auto* open = new OpenDialog{webkit_script_dialog_ref(script), WEBKIT_WEB_VIEW(g_object_ref(view))};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), open);
    if (!presses_.empty()) {
        shown_.push_back(as_shown(dialog));
        // Connected before the dialog is shown below, so that its "map-event" can't be missed.
        press_when_shown(dialog, std::move(presses_.front()));
        presses_.pop_front();
    }
    gtk_widget_show(dialog);
}

}  // namespace rk::shell
