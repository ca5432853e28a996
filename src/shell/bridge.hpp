#pragma once
// The page's way to the core: the script message handler "reelkeep" with
// reply. Commands go to the command dispatcher; a few shell services (native
// dialogs, test hooks) are answered here before it. Events go back to the
// page through window.__reelkeepEmit.
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "commands/dispatcher.hpp"
#include "commands/host.hpp"

namespace rk::shell {

// Runs `work` on the main thread: at once when called there, otherwise from
// an idle source. Every GTK and WebKit call goes through here from workers.
void on_main_thread(std::function<void()> work);

// A message the shell answers itself: gets the message's args, answers once.
using ShellService = std::function<void(const Json& args, ReplyFn reply)>;

class Bridge final : public AppHost {
public:
    explicit Bridge(WebKitWebView* view);
    ~Bridge() override;
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void add_service(std::string name, ShellService service);
    // Commands are served from the moment the start-up hook hands this over.
    void set_state(ProgramState* state) { state_ = state; }

    void emit(std::string_view event, std::string json_payload) override;
    void set_window_theme(std::string_view theme) override;
    void run_task(std::function<void()> task) override;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
    void handle(const std::string& message_json, ReplyFn reply);

    WebKitWebView* view_;
    WebKitUserContentManager* content_manager_;
    ProgramState* state_ = nullptr;
    std::map<std::string, ShellService, std::less<>> services_;
};

}  // namespace rk::shell
