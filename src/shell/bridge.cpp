#include "shell/bridge.hpp"

#include <memory>

#include "core/json_writer.hpp"
#include "shell/host.hpp"

namespace rk::shell {

namespace {

constexpr const char* kHandlerName = "reelkeep";

// A page call waiting for its answer. Released on the main thread, whichever
// thread lets go of it last.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

void answer_page(const PendingReply& pending, CommandReply answer) {
    if (!answer.ok) {
        webkit_script_message_reply_return_error_message(pending.reply, answer.body.c_str());
        return;
    }
    // The answer crosses to the page as JSON text, parsed there: handing WebKit a
    // built object makes it copy the value node by node between processes, about
    // ten times slower for a 100,000-item library.
    // All ASCII: the page's engine then holds it as one byte per character,
    // where a single wider character would make the whole answer two. Made
    // from bytes, whose ASCII text the engine takes in one copy; from a C
    // string it is first widened to two bytes a character, ten times slower
    // for a large answer.
    auto* text = new std::string(ascii_only_json(std::move(answer.body)));
    GBytes* bytes = g_bytes_new_with_free_func(
        text->data(), text->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, text);
    JSCValue* value = jsc_value_new_string_from_bytes(pending.context, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
}

ReplyFn reply_channel(JSCValue* message, WebKitScriptMessageReply* reply) {
    auto* raw = new PendingReply{webkit_script_message_reply_ref(reply),
                                 JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
    std::shared_ptr<PendingReply> pending(raw, [](PendingReply* p) {
        on_main_thread([p] {
            webkit_script_message_reply_unref(p->reply);
            g_object_unref(p->context);
            delete p;
        });
    });
    return [pending](CommandReply answer) {
        on_main_thread([pending, answer = std::move(answer)]() mutable { answer_page(*pending, std::move(answer)); });
    };
}

}  // namespace

Bridge::Bridge(WebKitWebView* view, AppHost& host)
    : content_manager_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      host_(host) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_, kHandlerName, nullptr);
    g_signal_connect(content_manager_, "script-message-with-reply-received::reelkeep", G_CALLBACK(&Bridge::on_message),
                     this);
}

Bridge::~Bridge() {
    g_signal_handlers_disconnect_by_data(content_manager_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_manager_, kHandlerName);
    g_object_unref(content_manager_);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) {
    char* json = jsc_value_to_json(message, 0);
    const std::string text = json != nullptr ? json : "";
    g_free(json);
    static_cast<Bridge*>(self)->handle(text, reply_channel(message, reply));
    return TRUE;
}

void Bridge::handle(const std::string& message_json, ReplyFn reply) {
    const Json message = Json::parse(message_json, nullptr, false);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        reply({false, "A message to the shell must be an object {cmd, args}"});
        return;
    }
    // The page may ask for the library listing in its compact columns ("form": "columns").
    AnswerForm form = AnswerForm::records;
    if (message.contains("form")) {
        if (message["form"] != "columns") {
            reply({false, "A message's form must be \"columns\" when it is given"});
            return;
        }
        form = AnswerForm::columns;
    }
    const std::string name = message["cmd"];
    Json args = message.contains("args") ? message["args"] : Json::object();
    command_dispatcher(CommandRequest{name, std::move(args), form}, std::move(reply), state_, host_);
}

}  // namespace rk::shell
