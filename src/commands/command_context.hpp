#pragma once
// What a command handler receives: its name, its arguments read through the
// typed reader, the host, the render state, and, for commands the table marks
// cancellable by job tag, whether their tag has been cancelled.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "platform/command_call.hpp"
#include "platform/host.hpp"
#include "render/render_state.hpp"

namespace lumarro {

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

    // The text of `req.jobTag` (or of `jobTag` for arguments without `req`)
    // when the arguments carry one; nothing otherwise
    // (the handler's own reading reports malformed arguments).
    std::optional<std::string> job_tag() const;

    // True once the call's job tag is cancelled; always false for calls that
    // cannot be cancelled. Long transfers poll it to stop early.
    bool cancelled() const { return cancelled_ && cancelled_(); }
    void set_cancelled(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

    // A cancellable call may be answered "cancelled" while its handler still
    // runs. A handler calls commit() just before a change that must not go
    // unreported (a new file replacing the older ones): true binds the call
    // to the handler's own answer, whatever cancel comes later; false means
    // the call was cancelled first, and the handler then changes nothing.
    // Always true for calls that cannot be cancelled.
    bool commit() const { return !commit_ || commit_(); }
    void set_commit(std::function<bool()> commit) { commit_ = std::move(commit); }

private:
    Result<const json::Value*> lookup(std::string_view key, bool required) const;

    std::string name_;
    Payload payload_;
    Host& host_;
    RenderState& render_;
    uint64_t sequence_;
    std::function<bool()> cancelled_;
    std::function<bool()> commit_;
};

// A command handler, as the command table names it.
using CommandFn = Result<json::Out> (*)(CommandContext&);

}  // namespace lumarro
