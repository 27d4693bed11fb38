#pragma once
// The dispatcher: answers a call by name through the command table, either
// at once on the calling thread or as a task on the runtime.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_table.hpp"
#include "commands/command_context.hpp"
#include "platform/command_call.hpp"
#include "platform/host.hpp"
#include "render/render_state.hpp"

namespace lumarro {

using Handler = std::function<Result<json::Out>(CommandContext&)>;

class Dispatcher {
public:
    Dispatcher(Host& host, RenderState& render);

    // Replaces the handler of a command of the table (a name outside the
    // table is a programming error and panics); tests install their own
    // handlers this way. Commands without a handler answer that they are not
    // available in this build.
    void set_handler(std::string_view name, Handler handler);

    // Answers true when the name is a command of the table; false otherwise,
    // in which case the caller answers "Command {} not found".
    bool dispatch(Request request);

    // dispatch() plus the not-found answer, for transports.
    void handle(Request request);

    // handle() as the transports take it.
    Dispatch dispatch_function();

    std::optional<CommandKind> kind_of(std::string_view name) const;

private:
    void run(size_t index, Request& request, uint64_t sequence);

    Host& host_;
    RenderState& render_;
    std::array<Handler, kCommandCount> handlers_;
};

// The sentence of an unknown command.
std::string command_not_found(std::string_view name);

}  // namespace lumarro
