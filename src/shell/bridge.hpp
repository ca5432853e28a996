#pragma once
// The page's way to the core: the script message handler "reelkeep" with
// reply. Every message goes to the command dispatcher; its answer goes back
// to the page on the main thread.
#include <webkit2/webkit2.h>

#include <string>

#include "commands/dispatcher.hpp"

namespace rk::shell {

class Bridge {
public:
    Bridge(WebKitWebView* view, AppHost& host);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Commands are served from the moment the start-up hook hands this over.
    void set_state(ProgramState* state) { state_ = state; }

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
    void handle(const std::string& message_json, ReplyFn reply);

    WebKitUserContentManager* content_manager_;
    AppHost& host_;
    ProgramState* state_ = nullptr;
};

}  // namespace rk::shell
