/*
 * Runs the desktop window: a GTK 3 window around one WebKitGTK view whose page is served through a
 * custom address scheme. The scheme handler gets the page's requests and may answer from another
 * thread; on_main_thread brings those answers, and the events emit sends to the page as scripts,
 * back to the thread that owns GTK. Native operations such as dialogs, links and closing come in
 * through the same handler and answer through a Responder, often after the starting method has
 * returned. WindowHost::Impl holds the shared window, drag, dialog and exit state. The order is
 * construction, then run, which opens the window, runs the caller's setup, loads the page and
 * blocks in the GTK loop until exit or the window's destruction ends it.
 */
#include "platform/window_host.hpp"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <fmt/format.h>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "core/ascii.hpp"
#include "core/identity.hpp"
#include "core/log.hpp"
#include "platform/dropped_files.hpp"
#include "platform/media_server.hpp"
#include "platform/save_name.hpp"
#include "platform/scheme_handler.hpp"
#include "platform/window_icon.hpp"

// ---- a GInputStream over one byte range of a file ------------------------------

extern "C" {

// The parent instance has to stay the first member, because GObject and the casts below treat a
// pointer to this struct as a pointer to a GInputStream.
typedef struct {
    GInputStream parent;
    // Owned by the stream; -1 means that none is open. Close and finalize both test it, so the
    // descriptor is closed once.
    int fd;
    // Absolute position in the file of the next read. It is kept here because pread neither uses
    // nor moves the descriptor's own position.
    guint64 offset;
    // Bytes of the range still to deliver. Zero makes the next read report the end of the stream.
    guint64 remaining;
} LumSliceStream;

typedef struct {
    GInputStreamClass parent_class;
} LumSliceStreamClass;

// Generates the get_type function and lum_slice_stream_parent_class, and expects the class_init
// and init functions below under exactly these names.
G_DEFINE_TYPE(LumSliceStream, lum_slice_stream, G_TYPE_INPUT_STREAM)

static gssize lum_slice_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
    auto* self = reinterpret_cast<LumSliceStream*>(stream);
    if (self->remaining == 0 || self->fd < 0) return 0;
    // Clamps the request to the range: with 10 bytes remaining and a 4096-byte buffer it asks for
    // 10, so bytes after the slice are not handed out.
    gsize want = count < self->remaining ? count : static_cast<gsize>(self->remaining);
    ssize_t n;
    do {
        // A signal can interrupt the read before any byte arrives; that is no failure, so the same
        // read is tried again at the unchanged offset.
        n = pread(self->fd, buffer, want, static_cast<off_t>(self->offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        // Saved first, since the calls that build the error may change errno themselves.
        int e = errno;
        g_set_error(error, G_IO_ERROR, g_io_error_from_errno(e), "%s", std::strerror(e));
        return -1;
    }
    self->offset += static_cast<guint64>(n);
    // Zero bytes while some were still expected means the file ends before the range does.
    // Dropping the rest to zero makes later reads report the end without another system call.
    // Otherwise a read of 4096 from 10000 leaves 5904.
    self->remaining = n == 0 ? 0 : self->remaining - static_cast<guint64>(n);
    return n;
}

static gboolean lum_slice_stream_close(GInputStream* stream, GCancellable*, GError**) {
    auto* self = reinterpret_cast<LumSliceStream*>(stream);
    if (self->fd >= 0) ::close(self->fd);
    // Marks the descriptor as gone, so that finalize does not close a number the process may have
    // reused in the meantime.
    self->fd = -1;
    return TRUE;
}

static void lum_slice_stream_finalize(GObject* object) {
    auto* self = reinterpret_cast<LumSliceStream*>(object);
    // Covers a stream that is released while its descriptor is still open.
    if (self->fd >= 0) ::close(self->fd);
    // The parent's finalize frees what GInputStream and GObject hold, so it comes last, after this
    // type's own field has been dealt with.
    G_OBJECT_CLASS(lum_slice_stream_parent_class)->finalize(object);
}

static void lum_slice_stream_class_init(LumSliceStreamClass* klass) {
    // GInputStream's public read and close functions call through these slots; the rest of its
    // behaviour is inherited.
    G_INPUT_STREAM_CLASS(klass)->read_fn = lum_slice_stream_read;
    G_INPUT_STREAM_CLASS(klass)->close_fn = lum_slice_stream_close;
    G_OBJECT_CLASS(klass)->finalize = lum_slice_stream_finalize;
}

static void lum_slice_stream_init(LumSliceStream* self) {
    // New instances start as an empty stream: with this descriptor and nothing remaining, a read
    // returns 0 until open_slice fills the fields in.
    self->fd = -1;
    self->offset = 0;
    self->remaining = 0;
}

}  // extern "C"

namespace lumarro::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWindowHostLog = "lumarro_lib::platform::window";
// The page's own memory limit in MiB: past half of it the engine collects and gives back what it no longer uses,
// past 70 % it does so at once.
constexpr unsigned kPageMemoryLimitMiB = 700;

// Returns a new stream that owns the opened descriptor, or null when the file cannot be opened.
// The request handler turns that null into a 404 answer.
GInputStream* open_slice(const FileSlice& slice) {
    int fd = ::open(slice.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto* s = static_cast<LumSliceStream*>(g_object_new(lum_slice_stream_get_type(), nullptr));
    s->fd = fd;
    s->offset = slice.offset;
    s->remaining = slice.length;
    return G_INPUT_STREAM(s);
}

GInputStream* memory_stream(std::string body) {
    // The body moves to the heap so that the stream can read it in place. The GBytes deletes the
    // string when its last reference goes.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    GInputStream* s = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, so dropping this one leaves the stream as
    // their owner.
    g_bytes_unref(bytes);
    return s;
}

// Reads in blocks of up to 64 KiB until the stream ends. A null stream gives an empty string, and
// a read error ends the loop just as the end of data does, returning what had arrived by then.
std::string read_all(GInputStream* in) {
    std::string out;
    if (!in) return out;
    char buf[64 * 1024];
    for (;;) {
        gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

// Runs fn at once when the calling thread currently owns the default main context, which is the
// case inside callbacks of the GTK loop. A caller therefore cannot assume that fn is still
// pending, or already done, when this returns. Before the loop starts even the main thread is not
// the owner, so its calls are queued and run once gtk_main begins.
void on_main_thread(std::function<void()> fn) {
    GMainContext* loop = g_main_context_default();
    if (g_main_context_is_owner(loop)) {
        fn();
        return;
    }
    // Always queued otherwise: a worker must never take the idle loop over
    // and run GTK work itself (before the loop starts, or after it ended
    // while the window is being torn down).
    auto* boxed = new std::function<void()>(std::move(fn));
    GSource* source = g_idle_source_new();
    // Idle sources normally wait behind other work. The default priority puts the queued function
    // level with ordinary events and timeouts, so a busy window does not hold it back.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // The first lambda runs the function once and removes the source; the second deletes the boxed
    // function when the source is destroyed, which also covers a source that is never run.
    g_source_set_callback(
        source,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    g_source_attach(source, loop);
    // The context keeps its own reference after the attach, so the source lives on until it has
    // run.
    g_source_unref(source);
}

namespace {

// Returns null both for a missing key and for a value that is not a string, so callers need one
// test. The pointer borrows from args and must not be used after args is gone.
const char* json_string(const json::Value& args, std::string_view key) {
    const json::Value* v = args.find(key);
    return v && v->is_string() ? v->as_string().c_str() : nullptr;
}

// A missing key or a value of another type counts as false.
bool json_bool(const json::Value& args, std::string_view key) {
    const json::Value* v = args.find(key);
    return v && v->is_bool() && v->as_bool();
}

// The window's icon: the logo's 32-pixel rendering, compiled in.
GdkPixbuf* window_icon() {
    std::span<const unsigned char> pixels = window_icon_rgba();
    // The bytes are wrapped without a copy, which works because the pixels are compiled in and
    // outlive the icon.
    GBytes* bytes = g_bytes_new_static(pixels.data(), pixels.size());
    // Four bytes a pixel, 8 bits for each of red, green, blue and alpha, with no padding between
    // rows: 32 pixels make a row of 128 bytes.
    GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize, kWindowIconSize,
                                                kWindowIconSize * 4);
    g_bytes_unref(bytes);
    return icon;
}

// Carries a "show in folder" call across the asynchronous D-Bus request. One owner at a time holds
// it, and whoever answers the responder also deletes it.
struct RevealState {
    std::string path;
    Responder responder;
};

// Opens the folder that holds a file with the desktop's default handler;
// answers the call and frees its state.
void open_containing_folder(RevealState* st) {
    GFile* folder = g_file_new_for_path(fs::path(st->path).parent_path().c_str());
    char* uri = g_file_get_uri(folder);
    g_object_unref(folder);
    GError* err = nullptr;
    // Both outcomes answer the responder, and the failure text uses the path and the error
    // message, so the state and the error are released only after this.
    if (g_app_info_launch_default_for_uri(uri, nullptr, &err))
        st->responder.resolve(nullptr);
    else
        st->responder.reject(fmt::format("could not show {}: {}", st->path, err ? err->message : ""));
    g_clear_error(&err);
    g_free(uri);
    delete st;
}

}  // namespace

std::string event_script(std::string_view event, const json::Out& payload) {
    json::Out detail = json::Out::object();
    detail["event"] = std::string(event);
    detail["payload"] = payload;
    // Doubled braces are literal braces to fmt. The replace handler puts a substitute character
    // where a string is not valid UTF-8, for instance in a file name; the default handler would
    // throw there.
    return fmt::format("window.dispatchEvent(new CustomEvent(\"lumarro:native-event\",{{detail:{}}}));",
                       detail.dump(-1, ' ', false, json::Out::error_handler_t::replace));
}

// State behind WindowHost. Its GTK and WebKit callbacks get this object as a plain pointer, so it
// has to stay at one address for as long as the loop can call them. The window and view pointers
// become null when the window is destroyed, and callbacks that can run later test them first.
struct WindowHost::Impl {
    WindowHost& host;
    // Made once per host and used in two places: the scheme handler receives it, and a script
    // injected at document start hands it to the page.
    std::string key = new_invoke_key();
    std::unique_ptr<SchemeHandler> scheme;
    // Null when the media server could not start; the page is then given an empty media address.
    std::unique_ptr<MediaServer> media;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* context = nullptr;
    // Set again in open to the thread that initialises GTK. Answers to scheme requests are
    // compared with it to decide whether they can be finished directly.
    std::thread::id main_thread = std::this_thread::get_id();
    // Guards running, exit_requested and exit_code, which exit may touch from another thread while
    // run is reading them.
    std::mutex m;
    // True from just before gtk_main until just after it, the time in which exit has to ask the
    // loop to stop.
    bool running = false;
    bool exit_requested = false;
    int exit_code = 0;
    bool automation = false;
    // Tests (automation only) queue the answers of the next native dialogs and read back what each one asked.
    std::mutex dialogs_m;
    // Answers are used in the order they were queued, one per dialog; dialogs_m guards this queue
    // and the record below.
    std::deque<json::Out> dialog_answers;
    json::Out dialogs_asked = json::Out::array();
    // The page was told the window is closing; it saves, then closes the window itself.
    bool close_asked = false;
    // How long the window waits for the page after asking it to close.
    static constexpr guint kCloseWaitMs = 5000;
    // A drag of files from the desktop is over the view. The page is told where it hovers, where it drops
    // and with which files, and when it leaves; the web view itself never sees it.
    bool file_drag = false;
    // Set when a file drag leaves the view, and taken back by a new motion or a drop. What is
    // still set when the loop goes idle was a real leave.
    bool leave_pending = false;
    // Separates the data this code asked for after a drop from data the web view asks for itself,
    // since both arrive through the same signal.
    bool drop_data_asked = false;
    // The drop position is kept from the drop signal, because the file list arrives in a later
    // one.
    int drop_x = 0;
    int drop_y = 0;

    explicit Impl(WindowHost& h) : host(h) {}

    // With a queued test answer the dialog is not shown: the call is recorded and answered from the queue.
    bool answer_from_queue(const std::string& op, const json::Value& args, Responder& responder) {
        // Outside automation nothing is recorded and the dialog is shown as usual. The responder
        // comes by reference, so after a false return the caller can still pass it on to the real
        // dialog.
        if (!automation) return false;
        std::lock_guard lock(dialogs_m);
        json::Out asked = json::Out::object();
        asked["op"] = op;
        asked["args"] = json::to_json(args);
        dialogs_asked.push_back(std::move(asked));
        // The call has been recorded by now, so a test can also see dialogs for which it had
        // queued no answer.
        if (dialog_answers.empty()) return false;
        json::Out answer = dialog_answers.front();
        dialog_answers.pop_front();
        // A queued save name is completed as a typed one is.
        if (op == "dialog_save" && answer.is_string())
            answer = with_filter_extension(answer.get<std::string>(), save_options(args));
        responder.resolve(answer);
        return true;
    }

    // Returns the "options" object of a dialog call, for opening as well as saving. Missing or
    // malformed options give a shared empty object, so callers can look up keys without a null
    // test; it is static because a reference to it is returned.
    static const json::Value& save_options(const json::Value& args) {
        static const json::Value kEmpty{json::Value::Object{}};
        const json::Value* o = args.find("options");
        return o && o->is_object() ? *o : kEmpty;
    }

    // A GET returns the dialogs recorded so far without clearing them; another method queues
    // answers. A body of {"answers":["/tmp/a.txt",null]} answers the next dialog with that path
    // and the one after it with null, which is also what a cancelled file dialog gives.
    SchemeResponse test_dialogs(const SchemeRequest& request) {
        SchemeResponse r{200, "application/json", {}, "null", std::nullopt};
        std::lock_guard lock(dialogs_m);
        if (request.method == "GET") {
            r.body = dialogs_asked.dump();
            return r;
        }
        auto body = json::parse(request.body);
        const json::Value* answers = body ? body->find("answers") : nullptr;
        // Checked before anything is queued, so a rejected body leaves the queue as it was.
        if (!answers || !answers->is_array())
            return SchemeResponse{400, "text/plain; charset=utf-8", {}, "answers must be a list", std::nullopt};
        for (const auto& a : answers->as_array()) dialog_answers.push_back(json::to_json(a));
        return r;
    }

    // ---- requests of the page ---------------------------------------------------

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        SchemeRequest r;
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        r.method = method ? method : "GET";
        r.uri = webkit_uri_scheme_request_get_uri(request);
        if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
            // Names are stored in lower case so that lookups need not care how the sender wrote
            // them. When a header appears twice, the later value replaces the earlier one.
            soup_message_headers_foreach(
                headers,
                [](const char* name, const char* value, gpointer out) {
                    (*static_cast<std::map<std::string, std::string>*>(out))[ascii_lower(name)] = value;
                },
                &r.headers);
        }
        if (r.method == "POST") r.body = read_all(webkit_uri_scheme_request_get_http_body(request));
        // Tells the handler whether the request came from this window's own view, by comparing
        // pointers.
        r.from_own_view = webkit_uri_scheme_request_get_web_view(request) == self->view;

        // The answer may come long after this callback has returned, so the request is kept alive
        // until then. The matching unref is the last step of finish, which therefore has to run
        // exactly once per request.
        g_object_ref(request);
        auto finish = [request](SchemeResponse response) {
            GInputStream* stream = nullptr;
            if (response.file) {
                // A file answer is streamed from disk instead of being loaded whole. If the file
                // cannot be opened, the new response carries no file, and its short text goes out
                // through the memory stream below.
                stream = open_slice(*response.file);
                if (!stream) {
                    response = SchemeResponse{404, "text/plain; charset=utf-8", {}, "not found", std::nullopt};
                }
            }
            if (!stream) stream = memory_stream(std::move(response.body));
            auto length = static_cast<gint64>(response.content_length());
            WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, length);
            webkit_uri_scheme_response_set_status(resp, static_cast<guint>(response.status), nullptr);
            // The view takes the bare type; text is always UTF-8 here.
            std::string mime = response.mime.substr(0, response.mime.find(';'));
            // For "text/plain; charset=utf-8" the search stops at index 10 and leaves
            // "text/plain"; without a semicolon the whole string is kept.
            webkit_uri_scheme_response_set_content_type(resp, mime.c_str());
            SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
            for (const auto& [k, v] : response.headers) soup_message_headers_append(h, k.c_str(), v.c_str());
            // Replacing after the loop makes the full type, charset included, the single
            // Content-Type even if the handler's own headers also held one.
            soup_message_headers_replace(h, "Content-Type", response.mime.c_str());
            webkit_uri_scheme_response_set_http_headers(resp, h);  // takes ownership
            webkit_uri_scheme_request_finish_with_response(request, resp);
            g_object_unref(resp);
            g_object_unref(stream);
            g_object_unref(request);
        };
        // Copied out so that the answering thread compares with its own copy and does not reach
        // into this object.
        std::thread::id main = self->main_thread;
        self->scheme->handle(std::move(r), [finish, main](SchemeResponse response) mutable {
            // WebKit objects may be used only on the thread that runs GTK, so an answer from a
            // worker is queued to it. An answer given on that thread is finished right away.
            if (std::this_thread::get_id() == main) {
                finish(std::move(response));
                return;
            }
            // std::function needs a copyable closure. Sharing the response means that a copy of
            // the closure does not duplicate a large body.
            auto shared = std::make_shared<SchemeResponse>(std::move(response));
            on_main_thread([finish, shared]() mutable { finish(std::move(*shared)); });
        });
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
        // FALSE leaves the remaining kinds of decision, such as how to treat a response, to
        // WebKit's default.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        std::string_view u = uri ? uri : "";
        std::string own = std::string(kStartUrl);
        // An address belongs to the interface when it begins with the start address and what
        // follows does not begin with "__"; addresses with that prefix are not pages to navigate
        // to.
        bool ours = u.starts_with(own) && !u.substr(own.size()).starts_with("__");
        // A request for a new window does not pass here even for the page's own address: it
        // reaches the ignore below, so the interface stays in its one view.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (ours || u == "about:blank")) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        // Links to the web open in the system browser; nothing else leaves the page.
        if ((u.starts_with("http://") || u.starts_with("https://")) &&
            webkit_navigation_action_is_user_gesture(action)) {
            GError* err = nullptr;
            // Reached only after a click or key press of the user. A script that navigates to a
            // web address by itself falls into the branch below and is refused.
            if (!g_app_info_launch_default_for_uri(uri, nullptr, &err)) {
                log::warn(kWindowHostLog, "could not open a link in the browser: {}", err ? err->message : "");
                g_clear_error(&err);
            }
        } else if (!ours) {
            log::warn(kWindowHostLog, "refused a navigation away from the interface");
        }
        // Also covers links handed to the browser, so the view itself stays on the page it shows.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    // Gives the automation session the existing view instead of a new one. That view was built
    // with is-controlled-by-automation set, which WebKit requires of a view returned here.
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
        return static_cast<Impl*>(data)->view;
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, std::string(kProductName).c_str());
        webkit_application_info_set_version(info, 4, 5, 0);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        // The session asks for its view through this signal, so it is connected as soon as the
        // session starts.
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
    }

    // ---- window operations --------------------------------------------------------

    void native_operation(const std::string& op, json::Value args, Responder responder) {
        if (op == "open_url") {
            const char* url = json_string(args, "url");
            // The address is checked before it reaches the desktop, because the default handler
            // could be any program registered for its scheme.
            if (!url || !url_allowed_to_open(url)) {
                responder.reject("only web, mail and telephone addresses can be opened");
                return;
            }
            GError* err = nullptr;
            if (!g_app_info_launch_default_for_uri(url, nullptr, &err)) {
                responder.reject(fmt::format("could not open {}: {}", url, err ? err->message : ""));
                g_clear_error(&err);
                return;
            }
            responder.resolve(nullptr);
        } else if (op == "reveal_item_in_dir") {
            const char* path = json_string(args, "path");
            // A relative path would depend on the folder the program was started from.
            if (!path || !fs::path(path).is_absolute()) {
                responder.reject("the item to show needs an absolute path");
                return;
            }
            reveal(path, std::move(responder));
        } else if (op == "window_progress") {
            // GTK 3 has no taskbar progress on Linux desktops; accepted and ignored.
            responder.resolve(nullptr);
        } else if (op == "window_attention") {
            // A window that already has the focus needs no hint. The focus-in handler set up in
            // open clears it again.
            if (window && !gtk_window_is_active(GTK_WINDOW(window)))
                gtk_window_set_urgency_hint(GTK_WINDOW(window), TRUE);
            responder.resolve(nullptr);
        } else if (op == "window_close") {
            responder.resolve(nullptr);
            // Answered first, because destroying the window clears the view and ends the loop.
            // Destroying it directly also skips the delete-event handler, so the page is not asked
            // to save a second time.
            if (window) on_main_thread([w = window] { gtk_widget_destroy(w); });
        } else if ((op == "dialog_open" || op == "dialog_save" || op == "dialog_message") &&
                   answer_from_queue(op, args, responder)) {
            // Answered from the queue. When answer_from_queue returns false, the chain goes on to
            // the real dialogs, which is why this test stands before them.
            return;
        } else if (op == "dialog_open" || op == "dialog_save") {
            file_dialog(op == "dialog_save", args, std::move(responder));
        } else if (op == "dialog_message") {
            message_dialog(args, std::move(responder));
        } else {
            responder.reject(fmt::format("the window operation {} is not allowed", op));
        }
    }

    // Shows a file selected in the file manager (the freedesktop FileManager1
    // service); without that service, opens the folder that holds it.
    static void reveal(const std::string& path, Responder responder) {
        // Handed to the D-Bus callback, or to open_containing_folder when there is no session bus;
        // either one answers and deletes it.
        auto* state = new RevealState{path, std::move(responder)};
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) {
            open_containing_folder(state);
            return;
        }
        GFile* file = g_file_new_for_path(path.c_str());
        char* uri = g_file_get_uri(file);
        g_object_unref(file);
        const char* uris[] = {uri, nullptr};
        // Does not block. After 3000 ms without a reply the call fails, and the callback treats
        // that like a missing service. Building the variant copies the address strings, so uri can
        // be freed below while the call is pending.
        g_dbus_connection_call(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer p) {
                auto* st = static_cast<RevealState*>(p);
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                // Whatever the reason for the failure, opening the folder is the next attempt, so
                // the error itself is not asked for.
                if (!reply) {
                    open_containing_folder(st);
                    return;
                }
                g_variant_unref(reply);
                st->responder.resolve(nullptr);
                delete st;
            },
            state);
        // The pending call holds its own reference to the connection.
        g_object_unref(bus);
        g_free(uri);
    }

    // `start_at` replaces the options' default path (the save dialog shown again after "replace?" was declined).
    void file_dialog(bool save, const json::Value& args, Responder responder, const char* start_at = nullptr) {
        const json::Value& options = save_options(args);
        bool directory = json_bool(options, "directory");
        bool multiple = json_bool(options, "multiple");
        const char* title = json_string(options, "title");
        GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title ? title : (save ? "Save" : "Open"),
                                                                   GTK_WINDOW(window), action, nullptr, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // Saving yields one name, so a request for several files counts only when opening.
        gtk_file_chooser_set_select_multiple(chooser, multiple && !save);
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (const char* def = start_at ? start_at : json_string(options, "defaultPath")) {
            fs::path p(def);
            // Saving with "/tmp/clip.mp4" opens /tmp with "clip.mp4" typed in, and a bare
            // "clip.mp4" sets just the name. If the path is an existing folder, the dialog opens
            // inside it. Otherwise, when opening, the file itself is preselected.
            if (save && p.has_filename() && !fs::is_directory(p)) {
                if (p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
                gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
            } else if (fs::is_directory(p)) {
                gtk_file_chooser_set_current_folder(chooser, p.c_str());
            } else {
                gtk_file_chooser_set_filename(chooser, p.c_str());
            }
        }
        if (const json::Value* filters = options.find("filters"); filters && filters->is_array()) {
            for (const auto& f : filters->as_array()) {
                // The filter starts with a floating reference which the chooser takes over, so it
                // is not released here. An extension such as "mp4" becomes the pattern "*.mp4";
                // entries that are not strings are skipped.
                GtkFileFilter* filter = gtk_file_filter_new();
                if (const char* name = json_string(f, "name")) gtk_file_filter_set_name(filter, name);
                if (const json::Value* exts = f.find("extensions"); exts && exts->is_array())
                    for (const auto& e : exts->as_array())
                        if (e.is_string()) gtk_file_filter_add_pattern(filter, ("*." + e.as_string()).c_str());
                gtk_file_chooser_add_filter(chooser, filter);
            }
        }
        struct FileDialogState {
            Impl* self;
            Responder responder;
            bool multiple;
            bool save;
            json::Value args;
        };
        // args is copied because the response arrives after this method has returned. When
        // confirm_replace calls it, the state holding the original args is deleted right
        // afterwards.
        auto* state = new FileDialogState{this, std::move(responder), multiple && !save, save, args};
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, int response, gpointer p) {
                             auto* st = static_cast<FileDialogState*>(p);
                             // Stays null unless the user accepts, and null is how the page learns
                             // of a cancelled dialog.
                             json::Out answer = nullptr;
                             if (response == GTK_RESPONSE_ACCEPT) {
                                 GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                                 json::Out list = json::Out::array();
                                 // The caller owns the returned names as well as the list, so each
                                 // name is freed once its text has been copied, and the list nodes
                                 // after the loop.
                                 for (GSList* it = files; it; it = it->next) {
                                     list.push_back(static_cast<char*>(it->data));
                                     g_free(it->data);
                                 }
                                 g_slist_free(files);
                                 // The shape follows the request, not the number picked: with
                                 // multiple set, one chosen file is still a list of one; without
                                 // it the answer is a plain string.
                                 if (st->multiple)
                                     answer = list;
                                 else if (!list.empty())
                                     answer = list[0];
                             }
                             // A native dialog is not owned by its parent window, so the reference
                             // from its creation is released here, after the names have been read.
                             g_object_unref(d);
                             if (st->save && answer.is_string()) {
                                 // GTK confirmed replacing the typed name only; the name with its extension is
                                 // checked here.
                                 std::string typed = answer.get<std::string>();
                                 std::string chosen = with_filter_extension(typed, save_options(st->args));
                                 std::error_code ec;
                                 // If the typed "clip" became "clip.mp4", GTK had asked about
                                 // "clip" only, so an existing "clip.mp4" needs its own question.
                                 // An unchanged name was already confirmed and is not asked about
                                 // twice. With the error code, a failed lookup counts as not
                                 // existing instead of throwing.
                                 if (chosen != typed && fs::exists(chosen, ec)) {
                                     // The responder moves on to the new dialog, so this handler
                                     // returns without answering and deletes only the emptied
                                     // state.
                                     st->self->confirm_replace(chosen, typed, std::move(st->args),
                                                               std::move(st->responder));
                                     delete st;
                                     return;
                                 }
                                 answer = chosen;
                             }
                             st->responder.resolve(answer);
                             delete st;
                         }),
                         state);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    }

    // Asks before a save replaces an existing file; declining shows the save dialog again at the typed name.
    void confirm_replace(const std::string& chosen, const std::string& typed, json::Value args, Responder responder) {
        fs::path p(chosen);
        GtkWidget* dialog = gtk_message_dialog_new(
            GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
            "A file named \u201c%s\u201d already exists. Do you want to replace it?", p.filename().c_str());
        gtk_message_dialog_format_secondary_text(
            GTK_MESSAGE_DIALOG(dialog),
            "The file already exists in \u201c%s\u201d. Replacing it will overwrite its contents.",
            p.parent_path().c_str());
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Replace", GTK_RESPONSE_ACCEPT);
        // Pressing Enter at once therefore keeps the existing file.
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        struct State {
            Impl* self;
            std::string chosen, typed;
            json::Value args;
            Responder responder;
        };
        auto* state = new State{this, chosen, typed, std::move(args), std::move(responder)};
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer p) {
                             auto* st = static_cast<State*>(p);
                             // The question goes away before the save dialog is shown again, so
                             // the two modal dialogs do not overlap.
                             gtk_widget_destroy(GTK_WIDGET(d));
                             if (response == GTK_RESPONSE_ACCEPT)
                                 st->responder.resolve(st->chosen);
                             else
                                 st->self->file_dialog(true, st->args, std::move(st->responder), st->typed.c_str());
                             // Deleted last: file_dialog reads the typed name and copies args
                             // before it returns.
                             delete st;
                         }),
                         state);
        gtk_widget_show_all(dialog);
    }

    // Shows a message box and answers with the label of the button pressed. An unknown kind shows
    // as information, and an unknown button set leaves the single "Ok".
    void message_dialog(const json::Value& args, Responder responder) {
        const char* text = json_string(args, "message");
        const char* title = json_string(args, "title");
        const char* kind = json_string(args, "kind");
        GtkMessageType type = GTK_MESSAGE_INFO;
        if (kind && std::string_view(kind) == "warning") type = GTK_MESSAGE_WARNING;
        if (kind && std::string_view(kind) == "error") type = GTK_MESSAGE_ERROR;
        // The button labels, first the one that accepts.
        std::vector<std::string> labels{"Ok"};
        if (const json::Value* b = args.find("buttons")) {
            if (b->is_string()) {
                const std::string& s = b->as_string();
                if (s == "OkCancel")
                    labels = {"Ok", "Cancel"};
                else if (s == "YesNo")
                    labels = {"Yes", "No"};
                else if (s == "YesNoCancel")
                    labels = {"Yes", "No", "Cancel"};
            } else if (b->is_object() && !b->as_object().empty()) {
                // Custom labels come as an object whose first entry holds one string or a list of
                // strings; its key is not looked at. A value of ["Save","Discard"] gives those two
                // buttons in that order.
                const auto& [name, value] = b->as_object().front();
                labels.clear();
                if (value.is_string()) labels.push_back(value.as_string());
                if (value.is_array())
                    for (const auto& l : value.as_array())
                        if (l.is_string()) labels.push_back(l.as_string());
                // A box without buttons would offer no answer, and the response handler below
                // relies on at least one label when it takes the last.
                if (labels.empty()) labels = {"Ok"};
            }
        }
        // The text is passed through "%s", so a percent sign in it is shown as it is and not read
        // as a format.
        GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                                   text ? text : "");
        if (title) gtk_window_set_title(GTK_WINDOW(dialog), title);
        // The index of a label is also its response number, which lets the handler turn the
        // response back into text.
        for (size_t i = 0; i < labels.size(); ++i)
            gtk_dialog_add_button(GTK_DIALOG(dialog), labels[i].c_str(), static_cast<int>(i));
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
        struct State {
            Responder responder;
            std::vector<std::string> labels;
        };
        auto* state = new State{std::move(responder), labels};
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer p) {
                             // GTK's own responses are negative. With Yes, No and Cancel, response
                             // 1 answers "No", while closing the box sends -4 and answers
                             // "Cancel".
                             auto* st = static_cast<State*>(p);
                             // Closing the box counts as its last button (cancel, or the only OK).
                             size_t i = response >= 0 && static_cast<size_t>(response) < st->labels.size()
                                            ? static_cast<size_t>(response)
                                            : st->labels.size() - 1;
                             st->responder.resolve(st->labels[i]);
                             delete st;
                             gtk_widget_destroy(GTK_WIDGET(d));
                         }),
                         state);
        gtk_widget_show_all(dialog);
    }

    // ---- files dragged in from the desktop ------------------------------------------

    // A drag that comes from outside the application and carries a URI list.
    static bool is_file_drag(GdkDragContext* context) {
        // GTK knows the source widget only for drags that began in this program, so a non-null one
        // is a drag within the page and is left to the web view.
        if (gtk_drag_get_source_widget(context) != nullptr) return false;
        // Atoms are interned, one value per name, so comparing them compares the names.
        GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
        for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
            if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
        return false;
    }

    // Coordinates are those of the view, with its top left corner as the origin, as GTK passes
    // them to the drag signals.
    static json::Out position(int x, int y) {
        json::Out p = json::Out::object();
        p["x"] = x;
        p["y"] = y;
        return p;
    }

    // TRUE claims the drag and stops the signal before the web view handles it. FALSE, for drags
    // that are not files from outside, lets the view's own drag and drop work as usual.
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (!is_file_drag(context)) return FALSE;
        self->file_drag = true;
        // The drag is back over the view, so a leave that has not been reported yet no longer
        // holds.
        self->leave_pending = false;
        // Tells the source that a drop would be accepted here as a copy. The drop site asks GTK
        // for no default handling, so this answer has to come from the handler.
        gdk_drag_status(context, GDK_ACTION_COPY, time);
        json::Out payload = json::Out::object();
        payload["position"] = position(x, y);
        self->host.emit("window://drag-over", payload);
        return TRUE;
    }

    // GTK also signals a leave just before a drop: the page hears of it only when no drop follows.
    static void on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Leaves of other drags go on to the web view, which saw their motion too.
        if (!self->file_drag) return;
        // This signal has no return value to claim it with, so its emission is stopped to keep the
        // web view from seeing the end of a drag it was never shown.
        g_signal_stop_emission_by_name(widget, "drag-leave");
        self->file_drag = false;
        self->leave_pending = true;
        // The decision waits for the idle call. If a drop follows, on_drag_drop clears
        // leave_pending first and nothing is sent. The view is tested because the window may be
        // gone by then.
        g_idle_add(
            +[](gpointer p) -> gboolean {
                auto* impl = static_cast<Impl*>(p);
                if (impl->leave_pending && impl->view) impl->host.emit("window://drag-leave", json::Out::object());
                impl->leave_pending = false;
                return G_SOURCE_REMOVE;
            },
            self);
    }

    static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                 gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (!is_file_drag(context)) return FALSE;
        self->leave_pending = false;
        self->file_drag = false;
        // Has to be set before the data is requested, since the receiving handler ignores data
        // while it is false.
        self->drop_data_asked = true;
        self->drop_x = x;
        self->drop_y = y;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
        // TRUE accepts the drop, which obliges this code to call gtk_drag_finish later;
        // on_drag_data_received does so.
        return TRUE;
    }

    static void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                      GtkSelectionData* selection, guint, guint time, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (!self->drop_data_asked) return;
        g_signal_stop_emission_by_name(widget, "drag-data-received");
        self->drop_data_asked = false;
        const guchar* bytes = gtk_selection_data_get_data(selection);
        gint length = gtk_selection_data_get_length(selection);
        // GTK reports a length of -1 when the transfer failed; that gives an empty list, and so no
        // files.
        std::string list = bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : "";
        std::vector<std::string> files = dropped_files(list);
        // Called even without files, because the source waits for the end of the drop. The second
        // flag stays FALSE so that the source does not delete its files, as it would after a move.
        gtk_drag_finish(context, files.empty() ? FALSE : TRUE, FALSE, time);
        json::Out paths = json::Out::array();
        for (auto& f : files) paths.push_back(std::move(f));
        json::Out payload = json::Out::object();
        payload["paths"] = std::move(paths);
        payload["position"] = position(self->drop_x, self->drop_y);
        // With no usable files the event still goes out, carrying an empty list of paths.
        self->host.emit("window://drag-drop", payload);
    }

    void accept_file_drops() {
        GtkWidget* w = GTK_WIDGET(view);
        // The web view registers itself as a drop site; make sure URI lists are among what it takes.
        if (!gtk_drag_dest_get_target_list(w)) gtk_drag_dest_set(w, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
        // Adds to the targets the view already has, so the drags it handles itself are still
        // accepted.
        gtk_drag_dest_add_uri_targets(w);
        g_signal_connect(w, "drag-motion", G_CALLBACK(on_drag_motion), this);
        g_signal_connect(w, "drag-leave", G_CALLBACK(on_drag_leave), this);
        g_signal_connect(w, "drag-drop", G_CALLBACK(on_drag_drop), this);
        g_signal_connect(w, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
    }

    // ---- building the window ------------------------------------------------------

    Status open(Dispatch dispatch, const AssetTable& ui, bool automation) {
        // Comes before any other GTK call and reports a missing display as an error, where
        // gtk_init would end the program.
        if (!gtk_init_check(nullptr, nullptr)) return fail("the display could not be opened");
        // GTK takes every locale category from the environment. Numbers the
        // program writes and reads (filter graphs, JSON, model prices) must
        // keep "." as the decimal mark whatever the user's language.
        std::setlocale(LC_NUMERIC, "C");
        main_thread = std::this_thread::get_id();

        // Without the media server the page can still play media through blobs.
        media = std::make_unique<MediaServer>(host.scope_, std::string(kOrigin));
        if (auto s = media->start(); !s) {
            log::warn(kWindowHostLog, "{}", s.error());
            // The pointer also serves as the flag: below, a null one gives an empty origin and an
            // empty media address.
            media.reset();
        }
        // Created after the media server because its options include that server's origin, and
        // before the scheme is registered because on_scheme_request uses it without a test.
        scheme = std::make_unique<SchemeHandler>(ui, host.scope_, std::move(dispatch), host, key,
                                                 SchemeHandler::Options{automation, media ? media->origin() : ""});
        scheme->set_native_operation(
            [this](const std::string& op, json::Value args, Responder r) { native_operation(op, std::move(args), r); });
        this->automation = automation;
        // Without automation the handler is given no function for the test dialogs.
        if (automation) scheme->set_test_dialogs([this](const SchemeRequest& r) { return test_dialogs(r); });

        // The page's storage (local storage included) lives under the data folder.
        fs::path store = host.folders_.data / "webview";
        WebKitWebsiteDataManager* data =
            webkit_website_data_manager_new("base-data-directory", (store / "data").c_str(), "base-cache-directory",
                                            (store / "cache").c_str(), nullptr);
        // The page is one long-lived view whose stages build and drop large trees (a long project's rows, its
        // derived lanes): the engine gives freed memory back only under memory pressure, whose limit by default
        // follows the machine's memory, so the page would keep the peak of every stage visited. A limit of its own
        // makes it collect and hand back what earlier stages left once it grows past a few hundred MiB.
        WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
        webkit_memory_pressure_settings_set_memory_limit(pressure, kPageMemoryLimitMiB);
        // The strict threshold first: the conservative one must stay below the strict one in force when it is set
        // (0.5 by default), so set the other way round it would be refused and left at its default.
        webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.7);
        webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.5);
        webkit_memory_pressure_settings_set_poll_interval(pressure, 2.0);
        // Never past it: a page over its limit is slowed by collections, not killed.
        webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
        // Both properties can be set only while the context is being constructed, so the data
        // manager and the pressure settings are prepared first.
        context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", pressure, nullptr));
        webkit_memory_pressure_settings_free(pressure);
        g_object_unref(data);
        // The page is our own, read from this machine: keeping the resources and decoded pictures of earlier views
        // in memory (a browser's cache) only holds on to what stages no longer show.
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        // Registered before the page is loaded, since the start address uses this scheme.
        webkit_web_context_register_uri_scheme(context, std::string(kScheme).c_str(), on_scheme_request, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
        // Treats the custom scheme like https, so the page counts as a secure context and can use
        // the web features limited to those.
        webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kScheme).c_str());
        if (automation) {
            webkit_web_context_set_automation_allowed(context, TRUE);
            g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
        }

        WebKitSettings* settings = webkit_settings_new();
        // The inspector, and console output on stdout, are on just for automated runs.
        webkit_settings_set_enable_developer_extras(settings, automation);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation);
        webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
        // Canvas filters (blur, brightness ...) are off by default in WebKitGTK.
        WebKitFeatureList* features = webkit_settings_get_all_features();
        // The feature is looked up by its identifier, so an engine that does not list it simply
        // leaves the settings unchanged.
        for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
            WebKitFeature* f = webkit_feature_list_get(features, i);
            if (std::string_view(webkit_feature_get_identifier(f)) == "CanvasFilters")
                webkit_settings_set_feature_enabled(settings, f, TRUE);
        }
        webkit_feature_list_unref(features);

        // The invoke key reaches only our own page, in its top frame, before its scripts run.
        std::string key_script = fmt::format(
            "if(location.protocol===\"{}:\"&&location.host===\"localhost\")Object.defineProperty(window,"
            "\"__LUMARRO_IPC__\",{{value:Object.freeze({{key:\"{}\",automation:{},media:\"{}\"}}),"
            "configurable:false,writable:false}});",
            kScheme, key, automation ? "true" : "false", media ? media->base_url() : "");
        // The property is neither writable nor configurable and its object is frozen, so scripts
        // that run later can read the values but not replace them. The test on protocol and host
        // leaves other documents, such as about:blank, without the key.
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        WebKitUserScript* script =
            webkit_user_script_new(key_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);

        // The context, the content manager and the automation flag can be given only at
        // construction, so the script is added beforehand and is in place for the first document.
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
        g_object_unref(settings);
        g_object_unref(content);
        // A light grey, 249/255 or about 0.976 in each channel, that fills the view until the page
        // paints over it.
        GdkRGBA background{249.0 / 255.0, 249.0 / 255.0, 249.0 / 255.0, 1.0};
        webkit_web_view_set_background_color(view, &background);
        g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
        accept_file_drops();
        g_signal_connect(view, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
                             log::error(kWindowHostLog, "the page's web process ended ({})",
                                        reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                                        : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
                                                                                             : "ended by the window");
                         }),
                         nullptr);
        // WebKit sends this when the page calls window.close(), which is how the page ends the
        // close request made below. The window may already be gone, hence the test.
        g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer p) {
                             auto* self = static_cast<Impl*>(p);
                             if (self->window) gtk_widget_destroy(self->window);
                         }),
                         this);

        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_set_name(window, "main");
        gtk_window_set_role(GTK_WINDOW(window), "main");
        gtk_window_set_title(GTK_WINDOW(window), std::string(kProductName).c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
        GdkGeometry geometry{};
        geometry.min_width = 1080;
        geometry.min_height = 700;
        // The limits apply to resizing; the default size of 1360 by 860 lies above the minimum of
        // 1080 by 700.
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
        GdkPixbuf* icon = window_icon();
        gtk_window_set_icon(GTK_WINDOW(window), icon);
        // The window keeps its own reference to the icon.
        g_object_unref(icon);
        g_signal_connect(window, "focus-in-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                             gtk_window_set_urgency_hint(GTK_WINDOW(w), FALSE);
                             // FALSE lets GTK go on with its normal focus handling.
                             return FALSE;
                         }),
                         nullptr);
        // Asked to close, the page first saves the open project and then closes the window itself; a page that
        // does not answer in time is not waited for.
        g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) -> gboolean {
                             auto* self = static_cast<Impl*>(p);
                             // FALSE lets GTK destroy the window. That happens on a second close
                             // request, so a user who closes again during the wait does not have
                             // to sit it out.
                             if (!self->view || self->close_asked) return FALSE;
                             self->close_asked = true;
                             self->host.emit("window://close-requested", json::Out::object());
                             // The timer is not cancelled when the page closes the window in time;
                             // the null test in its callback makes it do nothing then.
                             g_timeout_add(
                                 kCloseWaitMs,
                                 +[](gpointer q) -> gboolean {
                                     auto* impl = static_cast<Impl*>(q);
                                     if (impl->window) gtk_widget_destroy(impl->window);
                                     return G_SOURCE_REMOVE;
                                 },
                                 self);
                             // TRUE keeps the window open while the page saves.
                             return TRUE;
                         }),
                         this);
        g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                             auto* self = static_cast<Impl*>(p);
                             // Cleared before exit is called, so that queued events and the close
                             // timer find null instead of destroyed widgets.
                             self->window = nullptr;
                             self->view = nullptr;
                             // Zero applies only when no exit was requested earlier; after
                             // exit(3), closing the window still leaves 3 as the result.
                             self->host.exit(0);
                         }),
                         this);
        // The container takes over the view's floating reference, so destroying the window
        // destroys the view with it.
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        return {};
    }
};

// Stores the options and sets up file access but creates nothing of GTK; that waits for run. The
// Impl only keeps the reference to this object while it is being constructed.
WindowHost::WindowHost(AppFolders folders, const AssetTable& ui, WindowOptions options)
    : folders_(std::move(folders)), ui_(ui), options_(options), impl_(std::make_unique<Impl>(*this)) {
    // The interface's workspace is readable from the start: the private one
    // the commands write to, and only once it is known to be our own folder
    // (never a folder or link that someone else made in the shared temporary
    // folder). Without it the page simply cannot read scratch files.
    fs::path workspace = workspace_root();
    if (auto own = ensure_private_dir(workspace); own)
        (void)scope_.allow(workspace, AssetScope::Depth::Recursive);
    else
        log::warn(kWindowHostLog, "the workspace is not readable by the page: {}", own.error());
}

// Defined here because the unique_ptr needs the complete Impl in order to delete it.
WindowHost::~WindowHost() = default;

// Builds the script on the calling thread, so payload need not outlive the call, and evaluates it
// on the GTK thread. Once the window is destroyed the view is null and the event is dropped. The
// queued function holds a plain pointer to the Impl, so the host has to outlive it.
void WindowHost::emit(std::string_view event, const json::Out& payload) {
    std::string script = event_script(event, payload);
    on_main_thread([impl = impl_.get(), script = std::move(script)] {
        if (impl->view)
            webkit_web_view_evaluate_javascript(impl->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
    });
}

// Widens what the page may read: the whole tree below dir when recursive, otherwise one level.
Status WindowHost::grant_dir(const fs::path& dir, bool recursive) {
    return scope_.allow(dir, recursive ? AssetScope::Depth::Recursive : AssetScope::Depth::OneLevel);
}

Status WindowHost::grant_file(const fs::path& file) { return scope_.allow(file, AssetScope::Depth::File); }

// Records the exit code and stops the loop if it is running. It can be called from another thread
// and more than once; the first call decides the code.
void WindowHost::exit(int code) {
    {
        std::lock_guard lock(impl_->m);
        if (impl_->exit_requested) return;
        impl_->exit_requested = true;
        impl_->exit_code = code;
        // Before gtk_main there is no loop to quit; run sees exit_requested and returns without
        // starting one.
        if (!impl_->running) return;
    }
    on_main_thread([] {
        // The level is tested because gtk_main_quit is valid only while a loop is running, and
        // this may be dispatched after it has ended.
        if (gtk_main_level() > 0) gtk_main_quit();
    });
}

// Must be called on the thread that is to own GTK, and blocks there until the window closes or
// exit is called. The result is the code recorded by exit.
Result<int> WindowHost::run(Dispatch dispatch, const std::function<Status()>& setup) {
    LUM_CHECK(impl_->open(std::move(dispatch), ui_, options_.automation));
    // Runs with the view and window in place but before the page loads. Events emitted here on
    // this thread are queued until the loop starts.
    LUM_CHECK(setup());
    webkit_web_view_load_uri(impl_->view, std::string(kStartUrl).c_str());
    gtk_widget_show_all(impl_->window);
    {
        std::lock_guard lock(impl_->m);
        // Checked and followed by running = true under one lock. An exit from another thread is
        // therefore either seen here, or sees running set and queues a quit that takes effect once
        // the loop starts.
        if (impl_->exit_requested) return impl_->exit_code;
        impl_->running = true;
    }
    gtk_main();
    std::lock_guard lock(impl_->m);
    // From here on, exit no longer tries to stop a loop that has ended.
    impl_->running = false;
    return impl_->exit_code;
}

}  // namespace lumarro::platform
