#include "shell/bridge.hpp"

#include <fmt/format.h>

#include <memory>
#include <thread>

#include "core/json_writer.hpp"
#include "shell/window.hpp"

namespace rk::shell {

namespace {

// Static initialisation runs on the thread that runs the window.
const std::thread::id kMainThread = std::this_thread::get_id();

constexpr const char* kHandlerName = "reelkeep";

using Work = std::function<void()>;

gboolean run_work(gpointer work) {
    (*static_cast<Work*>(work))();
    return G_SOURCE_REMOVE;
}

void delete_work(gpointer work) { delete static_cast<Work*>(work); }

// One worker per logical processor, made when the first task arrives.
GThreadPool* worker_pool() {
    static GThreadPool* const pool = g_thread_pool_new(
        [](gpointer task, gpointer) {
            std::unique_ptr<Work> owned(static_cast<Work*>(task));
            (*owned)();
        },
        nullptr, static_cast<gint>(g_get_num_processors()), FALSE, nullptr);
    return pool;
}

// A page call waiting for its answer. Released on the main thread, whichever
// thread lets go of it last.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

void answer_page(const PendingReply& pending, const CommandReply& answer) {
    if (!answer.ok) {
        webkit_script_message_reply_return_error_message(pending.reply, answer.body.c_str());
        return;
    }
    // The answer crosses to the page as JSON text, parsed there: handing WebKit a
    // built object makes it copy the value node by node between processes, about
    // ten times slower for a 100,000-item library.
    // All ASCII: the page's engine then holds it as one byte per character,
    // where a single wider character would make the whole answer two.
    JSCValue* value = jsc_value_new_string(pending.context, ascii_only_json(answer.body).c_str());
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
        on_main_thread([pending, answer = std::move(answer)] { answer_page(*pending, answer); });
    };
}

}  // namespace

void on_main_thread(std::function<void()> work) {
    if (std::this_thread::get_id() == kMainThread) {
        work();
        return;
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, run_work, new Work(std::move(work)), delete_work);
}

Bridge::Bridge(WebKitWebView* view)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      content_manager_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)))) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_, kHandlerName, nullptr);
    g_signal_connect(content_manager_, "script-message-with-reply-received::reelkeep", G_CALLBACK(&Bridge::on_message),
                     this);
}

Bridge::~Bridge() {
    g_signal_handlers_disconnect_by_data(content_manager_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_manager_, kHandlerName);
    g_object_unref(content_manager_);
    g_object_unref(view_);
}

void Bridge::add_service(std::string name, ShellService service) { services_[std::move(name)] = std::move(service); }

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
    const std::string name = message["cmd"];
    Json args = message.contains("args") ? message["args"] : Json::object();
    if (const auto service = services_.find(name); service != services_.end()) {
        service->second(args, std::move(reply));
        return;
    }
    if (!command_dispatcher(CommandRequest{name, std::move(args)}, reply, state_, *this))
        reply({false, command_not_found(name)});
}

void Bridge::emit(std::string_view event, std::string json_payload) {
    // Re-serialised, so that what reaches the page is always a data literal.
    const Json payload = Json::parse(json_payload, nullptr, false);
    if (payload.is_discarded()) {
        g_warning("event %.*s dropped: its payload is not JSON", static_cast<int>(event.size()), event.data());
        return;
    }
    auto script = fmt::format("window.__reelkeepEmit?.({}, {});", Json(std::string(event)).dump(),
                              payload.dump(-1, ' ', false, Json::error_handler_t::replace));
    on_main_thread([view = view_, script = std::move(script)] {
        webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

void Bridge::set_window_theme(std::string_view theme) {
    on_main_thread([dark = theme == "dark"] { apply_window_theme(dark); });
}

void Bridge::run_task(std::function<void()> task) {
    g_thread_pool_push(worker_pool(), new Work(std::move(task)), nullptr);
}

}  // namespace rk::shell
