#pragma once
// The command surface: the table of the interface's commands, the reading of
// their arguments, and the dispatcher that answers a call by name, either at
// once on the calling thread or as a task on the runtime.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/host.hpp"
#include "render/render_state.hpp"
#include "core/result.hpp"
#include "json/read.hpp"

namespace lumarro {

enum class CommandKind { Sync, Async };

// A raw byte body with its request headers (graphic_frame, graphic_sound).
struct RawBody {
    std::string bytes;
    std::map<std::string, std::string> headers;  // names in lower case
};

using Payload = std::variant<json::Value, RawBody>;

// The answer channel of one call: used exactly once. When the last copy is
// dropped without an answer the call is answered with a failure, so the page
// never waits forever.
class Responder {
public:
    // ok: the JSON text of the value; not ok: the error sentence.
    using Sink = std::function<void(bool ok, std::string text)>;
    explicit Responder(Sink sink);
    Responder() = default;

    void resolve(const json::Out& value) const;
    void reject(std::string message) const;
    bool answered() const;

private:
    struct Shared;
    std::shared_ptr<Shared> s_;
};

struct Request {
    std::string name;
    Payload payload;
    Responder responder;
};

// What a command receives: its name, its arguments and the application.
class CommandContext {
public:
    CommandContext(std::string name, Payload payload, Host& host, RenderState& render, uint64_t sequence = 0)
        : name_(std::move(name)), payload_(std::move(payload)), host_(host), render_(render), sequence_(sequence) {}

    const std::string& name() const { return name_; }
    Host& host() const { return host_; }
    RenderState& render_state() const { return render_; }
    // The call's place in the order the dispatcher received calls (rising),
    // for commands whose effects must follow the order of the calls.
    uint64_t sequence() const { return sequence_; }

    // The raw body of graphic_frame / graphic_sound, or nullptr for JSON calls.
    const RawBody* raw() const { return std::get_if<RawBody>(&payload_); }

    // The argument under this key, read as T; the error is the full
    // "invalid args `{}` for command `{}`: {}" sentence.
    template <class T>
    Result<T> arg(std::string_view key) const {
        const json::Value* v = LUM_TRY(lookup(key, true));
        auto r = json::read<T>(*v);
        if (!r) return fail(invalid_args(key, r.error()));
        return std::move(*r);
    }

    // An argument that may be absent or null.
    template <class T>
    Result<std::optional<T>> arg_opt(std::string_view key) const {
        const json::Value* v = LUM_TRY(lookup(key, false));
        if (!v || v->is_null()) return std::optional<T>();
        auto r = json::read<T>(*v);
        if (!r) return fail(invalid_args(key, r.error()));
        return std::optional<T>(std::move(*r));
    }

    std::string invalid_args(std::string_view key, std::string_view reason) const;

private:
    Result<const json::Value*> lookup(std::string_view key, bool required) const;

    std::string name_;
    Payload payload_;
    Host& host_;
    RenderState& render_;
    uint64_t sequence_;
};

using Handler = std::function<Result<json::Out>(CommandContext&)>;

struct CommandEntry {
    std::string_view name;
    CommandKind kind;
};

// The 92 commands of the interface, sorted by name.
const std::array<CommandEntry, 92>& command_table();

class Dispatcher {
public:
    Dispatcher(Host& host, RenderState& render);

    // Installs the handler of a command of the table (a name outside the table
    // is a programming error and panics). Commands without a handler answer
    // that they are not available in this build.
    void set_handler(std::string_view name, Handler handler);

    // Answers true when the name is a command of the table; false otherwise,
    // in which case the caller answers "Command {} not found".
    bool dispatch(Request request);

    // dispatch() plus the not-found answer, for transports.
    void handle(Request request);

    std::optional<CommandKind> kind_of(std::string_view name) const;

private:
    void run(size_t index, Request& request, uint64_t sequence);

    Host& host_;
    RenderState& render_;
    std::array<Handler, 92> handlers_;
};

// The sentence of an unknown command.
std::string command_not_found(std::string_view name);

// Installs the handlers of every command built so far.
void register_all_commands(Dispatcher& d);

}  // namespace lumarro
