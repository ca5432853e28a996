#pragma once
// Files dragged onto the window from outside the app reach the page as the
// events "drop-enter", "drop-over", "drop-leave" and "drop", with their paths
// and a position in physical pixels. Drags inside the page stay WebKit's.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "core/app_host.hpp"

namespace rk::shell {

class DropTarget {
public:
    DropTarget(WebKitWebView* view, AppHost& host);
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // Hands dropped files to the page; (x, y) in the view's logical pixels.
    void deliver_drop(const std::vector<std::string>& paths, int x, int y);

    struct Drag;

private:
    WebKitWebView* view_;
    AppHost& host_;
    Drag* drag_;
};

}  // namespace rk::shell
