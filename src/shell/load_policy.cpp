/*
 * Limits what the page may load in two ways: a content security policy, returned as text, and a
 * WebKit content filter attached to the view. The filter is compiled asynchronously from JSON
 * rules; `ready` travels with the view in a PendingRules and is called once compiling has ended.
 * Both are built around the same `media_base`, so media addresses have to start with it exactly.
 */
#include "shell/load_policy.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

#include "shell/page_files.hpp"

namespace rk::shell {

namespace {

// Content rules match URLs with a small regular-expression language; every
// character of the fixed prefixes is taken literally.
std::string literal_prefix(std::string_view text) {
    // Anchored at the start, with special characters escaped: "a.b/" becomes "^a\.b/", where the
    // dot matches only a dot.
    std::string pattern = "^";
    for (const char c : text) {
        if (std::string_view(".^$*+?()[]{}|\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Every load is blocked, then the allowed prefixes are let through again.
std::string content_rules(std::string_view media_base) {
    auto rules = nlohmann::json::array();
    // This has to be the first rule: "ignore-previous-rules" cancels only what stands before it.
    // The slash added to the page origin keeps a longer host name that begins the same way from
    // matching.
    rules.push_back({{"trigger", {{"url-filter", ".*"}}}, {"action", {{"type", "block"}}}});
    for (const std::string& allowed : {literal_prefix(std::string(kPageOrigin) + "/"), literal_prefix(media_base),
                                       std::string("^data:"), std::string("^blob:")})
        rules.push_back({{"trigger", {{"url-filter", allowed}}}, {"action", {{"type", "ignore-previous-rules"}}}});
    return rules.dump();
}

// Holds the view without a reference, so the view must still exist when compiling ends.
struct PendingRules {
    WebKitWebView* view;
    std::function<void()> ready;
};

void rules_compiled(GObject* store, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingRules> pending(static_cast<PendingRules*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (filter != nullptr) {
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(pending->view), filter);
        webkit_user_content_filter_unref(filter);
    } else {
        std::cerr << "[shell] content rules failed to compile: " << (error ? error->message : "unknown") << std::endl;
        g_clear_error(&error);
    }
    // Releases the reference refuse_foreign_loads got when it created the store.
    g_object_unref(store);
    pending->ready();
}

}  // namespace

// `media_base` is added for images, media and connections, but not for scripts. Kinds of load with
// no directive of their own fall back to default-src.
std::string content_security_policy(std::string_view media_base) {
    const std::string media(media_base);
    // The wasm WebP encoder needs 'wasm-unsafe-eval'; React sets style attributes.
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob: " +
           media + "; media-src 'self' data: blob: " + media + "; connect-src 'self' data: blob: " + media +
           "; font-src 'self' data:; worker-src 'self' blob:; "
           "object-src 'none'; frame-src 'none'; base-uri 'self'; form-action 'none'";
}

void refuse_foreign_loads(WebKitWebView* view, const std::filesystem::path& store_folder, std::string_view media_base,
                          std::function<void()> ready) {
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(store_folder.c_str());
    const std::string rules = content_rules(media_base);
    // Copies the text, so `rules` may go out of scope while compiling continues.
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    webkit_user_content_filter_store_save(store, "reelkeep-loads", source, nullptr, rules_compiled,
                                          new PendingRules{view, std::move(ready)});
    g_bytes_unref(source);
}

}  // namespace rk::shell
