#pragma once
// What the page may load: its own origin, the media server, data: and blob:
// URLs, nothing else. An imported library or bookmark can thus never make the
// app contact the network. Two layers: a content security policy sent with
// every page file, and content rules in the web view that refuse any other
// load whatever the page does.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace rk::shell {

// The Content-Security-Policy header of the page's files; `media_base` is
// the media server's base URL ("http://127.0.0.1:PORT/TOKEN/").
std::string content_security_policy(std::string_view media_base);

// Compiles the content rules into `store_folder`, adds them to the view and
// then calls `ready`: the page must not load before the rules are in place.
// A failure to compile is written to standard error and `ready` still runs
// (the security policy still holds).
void refuse_foreign_loads(WebKitWebView* view, const std::filesystem::path& store_folder, std::string_view media_base,
                          std::function<void()> ready);

}  // namespace rk::shell
