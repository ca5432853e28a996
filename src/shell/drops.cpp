/*
 * Turns GTK's drag signals on the web view into page events. One Drag record follows the current
 * drag: motion claims it and asks for its paths, the arriving data announces it, and a leave or a
 * drop ends it and clears the record for the next. A drop that comes before its data is only
 * noted, then finished when the data arrives. Drags started through deliver_drag bypass these
 * signals: each waits in pending_drops_ for its timer and ends in deliver_drop, as real drops with
 * files do.
 */
#include "shell/drops.hpp"

#include "core/events.hpp"

namespace rk::shell {

namespace {

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// Local files only: other schemes and files on other hosts are left out.
std::vector<std::string> local_paths(GtkSelectionData* selection) {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(selection);
    // `uris` is null when the selection holds no URI list; the result is then empty.
    for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
        gchar* host = nullptr;
        // Gives null for anything but a well-formed file URI, and leaves `host` null when the URI
        // names no host.
        gchar* path = g_filename_from_uri(*uri, &host, nullptr);
        if (path != nullptr && (host == nullptr || g_strcmp0(host, "localhost") == 0)) paths.emplace_back(path);
        g_free(path);
        g_free(host);
    }
    g_strfreev(uris);
    return paths;
}

// The page divides by its device pixel ratio to find the element under it.
DropPosition physical_position(WebKitWebView* view, int x, int y) {
    // At scale 2, the logical point (100, 50) becomes (200, 100).
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(view));
    return {x * scale, y * scale};
}

}  // namespace

// The one outside drag being followed. Its uri-list arrives asynchronously,
// so "drop-enter" waits for it; GTK sends "leave" right before every drop, so
// "drop-leave" waits for an idle moment and is cancelled by the drop.
struct DropTarget::Drag {
    DropTarget* owner;
    GtkTargetList* uri_targets = gtk_target_list_new(nullptr, 0);
    GdkDragContext* context = nullptr;
    bool data_requested = false;
    bool data_arrived = false;
    bool entered = false;
    // Set when the drop came before the paths did; on_data_received then finishes it.
    bool dropping = false;
    std::vector<std::string> paths;
    int x = 0;
    int y = 0;
    guint leave_source = 0;

    explicit Drag(DropTarget* target) : owner(target) { gtk_target_list_add(uri_targets, uri_list_atom(), 0, 0); }
    ~Drag() {
        reset();
        gtk_target_list_unref(uri_targets);
    }

    // Back to following nothing. The waiting leave goes first, since it would otherwise fire later
    // and end whichever drag is followed by then.
    void reset() {
        cancel_leave();
        if (context != nullptr) g_object_unref(context);
        context = nullptr;
        data_requested = data_arrived = entered = dropping = false;
        paths.clear();
    }

    void cancel_leave() {
        if (leave_source != 0) g_source_remove(leave_source);
        leave_source = 0;
    }

    bool is_followed(GdkDragContext* candidate) const { return context != nullptr && context == candidate; }

    // Drags from inside the app (the page's own) are WebKit's to handle.
    bool from_outside_with_files(GtkWidget* widget, GdkDragContext* candidate) const {
        return gtk_drag_get_source_widget(candidate) == nullptr &&
               gtk_drag_dest_find_target(widget, candidate, uri_targets) != GDK_NONE;
    }

    // The reference keeps the context alive while it is followed, so its address cannot be reused
    // by another drag and is_followed may compare plain pointers.
    void follow(GdkDragContext* candidate) {
        reset();
        context = GDK_DRAG_CONTEXT(g_object_ref(candidate));
    }

    // Motion calls this at every move and the drop may call it again; the flag keeps it to one
    // request per drag.
    void request_paths(GtkWidget* widget, guint time) {
        if (data_requested) return;
        data_requested = true;
        gtk_drag_get_data(widget, context, uri_list_atom(), time);
    }

    AppHost& host() const { return owner->host_; }

    DropPosition position() const { return physical_position(owner->view_, x, y); }

    // Ends the drag for the page and for GTK. reset() clears the paths and releases the followed
    // context, so the paths are delivered before it and a separate reference keeps the context
    // valid for gtk_drag_finish. With no local files, a page that saw "drop-enter" gets
    // "drop-leave" instead of a drop.
    void finish_drop(guint time) {
        GdkDragContext* dropped = GDK_DRAG_CONTEXT(g_object_ref(context));
        const bool has_files = !paths.empty();
        if (has_files) owner->deliver_drop(paths, x, y);
        else if (entered) DropLeaveEvent::emit(host());
        reset();
        // FALSE tells the source not to delete its files: the drop is a copy.
        gtk_drag_finish(dropped, has_files, FALSE, time);
        g_object_unref(dropped);
    }

    static gboolean on_motion(GtkWidget* widget, GdkDragContext* candidate, gint x, gint y, guint time, Drag* self) {
        if (!self->is_followed(candidate)) {
            if (!self->from_outside_with_files(widget, candidate)) return FALSE;
            self->follow(candidate);
        }
        self->cancel_leave();
        self->x = x;
        self->y = y;
        // Moves before the paths arrive only update x and y, so "drop-over" never comes ahead of
        // "drop-enter".
        if (self->entered) DropOverEvent::emit(self->host(), self->position());
        self->request_paths(widget, time);
        gdk_drag_status(candidate, GDK_ACTION_COPY, time);
        // TRUE claims the drag and keeps WebKit's own motion handler from running.
        return TRUE;
    }

    static void on_leave(GtkWidget* widget, GdkDragContext* candidate, guint, Drag* self) {
        if (!self->is_followed(candidate)) return;
        // This signal has no return value to claim it with, so WebKit's handler is held off by
        // stopping the emission.
        g_signal_stop_emission_by_name(widget, "drag-leave");
        self->cancel_leave();
        self->leave_source = g_idle_add(
            [](gpointer data) {
                auto* drag = static_cast<Drag*>(data);
                // Cleared first, because reset() would otherwise remove the source that is running
                // now.
                drag->leave_source = 0;
                if (drag->entered) DropLeaveEvent::emit(drag->host());
                drag->reset();
                return G_SOURCE_REMOVE;
            },
            self);
    }

    static gboolean on_drop(GtkWidget* widget, GdkDragContext* candidate, gint x, gint y, guint time, Drag* self) {
        if (!self->is_followed(candidate)) return FALSE;
        self->cancel_leave();
        self->x = x;
        self->y = y;
        // A quick drop can beat the paths; GTK is then answered later, from on_data_received.
        if (self->data_arrived) {
            self->finish_drop(time);
        } else {
            self->dropping = true;
            self->request_paths(widget, time);
        }
        return TRUE;
    }

    static void on_data_received(GtkWidget* widget, GdkDragContext* candidate, gint, gint, GtkSelectionData* selection,
                                 guint, guint time, Drag* self) {
        if (!self->is_followed(candidate)) return;
        g_signal_stop_emission_by_name(widget, "drag-data-received");
        self->paths = local_paths(selection);
        self->data_arrived = true;
        if (self->dropping) {
            self->finish_drop(time);
        } else if (!self->entered) {
            // Set once per drag. A drop that was already waiting takes the branch above, so the
            // page gets "drop" with no "drop-enter" before it.
            self->entered = true;
            DropEnterEvent::emit(self->host(), self->paths, self->position());
        }
    }
};

// A drag delivered by deliver_drag whose drop is still to come.
struct DropTarget::PendingDrop {
    DropTarget* owner;
    std::vector<std::string> paths;
    int x;
    int y;
    guint source = 0;
};

DropTarget::DropTarget(WebKitWebView* view, AppHost& host)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), host_(host), drag_(new Drag(this)) {
    g_signal_connect(view, "drag-motion", G_CALLBACK(&Drag::on_motion), drag_);
    g_signal_connect(view, "drag-leave", G_CALLBACK(&Drag::on_leave), drag_);
    g_signal_connect(view, "drag-drop", G_CALLBACK(&Drag::on_drop), drag_);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(&Drag::on_data_received), drag_);
}

DropTarget::~DropTarget() {
    // The timers hold bare pointers to the pending drops and must go before those are freed.
    // Likewise the signal handlers are disconnected before `drag_`, their user data, is deleted.
    for (const auto& pending : pending_drops_) g_source_remove(pending->source);
    g_signal_handlers_disconnect_by_data(view_, drag_);
    delete drag_;
    g_object_unref(view_);
}

void DropTarget::deliver_drop(const std::vector<std::string>& paths, int x, int y) {
    DropEvent::emit(host_, paths, physical_position(view_, x, y));
}

void DropTarget::deliver_drag(std::vector<std::string> paths, int x, int y, unsigned dwell_ms) {
    const DropPosition position = physical_position(view_, x, y);
    DropEnterEvent::emit(host_, paths, position);
    DropOverEvent::emit(host_, position);
    // The timer keeps the PendingDrop's own address, which stays the same when the vector grows or
    // loses other entries.
    auto& pending = pending_drops_.emplace_back(new PendingDrop{this, std::move(paths), x, y});
    pending->source = g_timeout_add(
        dwell_ms,
        [](gpointer data) {
            auto* drop = static_cast<PendingDrop*>(data);
            // Copied out because the erase below frees `drop`.
            DropTarget* owner = drop->owner;
            owner->deliver_drop(drop->paths, drop->x, drop->y);
            std::erase_if(owner->pending_drops_, [drop](const auto& held) { return held.get() == drop; });
            return G_SOURCE_REMOVE;
        },
        pending.get());
}

}  // namespace rk::shell
