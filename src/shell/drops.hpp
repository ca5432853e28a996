#pragma once
// Files dragged onto the window from outside the app reach the page as the
// events "drop-enter", "drop-over", "drop-leave" and "drop", with their paths
// and a position in physical pixels. Drags inside the page stay WebKit's.
#include <webkit2/webkit2.h>

#include <memory>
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

    // What a real drag sends: "drop-enter" and "drop-over" at (x, y) now,
    // then the drop once the pointer has rested there `dwell_ms`.
    void deliver_drag(std::vector<std::string> paths, int x, int y, unsigned dwell_ms);

    struct Drag;
    struct PendingDrop;

private:
    WebKitWebView* view_;
    AppHost& host_;
    Drag* drag_;
    std::vector<std::unique_ptr<PendingDrop>> pending_drops_;
};

}  // namespace rk::shell
