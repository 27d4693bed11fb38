#include "app/dispatcher.hpp"

#include <malloc.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/log.hpp"
#include "core/panic.hpp"
#include "core/runtime.hpp"
#include "providers/cancel.hpp"

namespace lumarro {

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

namespace {

// Runs a handler beside a watch on the call's job tag and answers whichever
// ends first: the handler's result, or "cancelled". A cancelled handler is
// left to end on its own; its context's cancelled() turns true so it can stop
// early. A handler that committed a change (CommandContext::commit) is
// always answered with its own result: from then on the cancel no longer
// ends the call. An absent or empty tag runs the handler alone.
Result<json::Out> run_cancellable(const Handler& handler, const std::shared_ptr<CommandContext>& ctx) {
    std::optional<std::string> tag = ctx->job_tag();
    if (!tag || tag->empty()) return handler(*ctx);
    if (is_cancelled(*tag)) return fail("cancelled");

    // Who decides the answer: nobody yet, the handler's commit, or the cancel.
    enum Decision : int { kOpen, kCommitted, kCancelled };
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        std::optional<Result<json::Out>> result;
        std::atomic<int> decision{kOpen};
        // Settles the decision once; true when it is (now or already) `to`.
        bool settle(int to) {
            int open = kOpen;
            return decision.compare_exchange_strong(open, to) || open == to;
        }
        void cancel() {
            std::lock_guard g(m);
            if (settle(kCancelled)) cv.notify_all();
        }
    };
    auto shared = std::make_shared<Shared>();
    ctx->set_cancelled([shared] { return shared->decision.load() == kCancelled; });
    // A cancel already in the registry wins over a commit, even before the
    // watch below has woken to it.
    ctx->set_commit([shared, tag = *tag] {
        if (is_cancelled(tag)) shared->cancel();
        return shared->settle(kCommitted);
    });
    // The handler gets a thread of its own: this command already holds a slot
    // of the task pool while it waits, and a burst of tagged commands must
    // never fill the pool with waiters whose jobs sit queued behind them.
    auto run = [shared, handler, ctx] {
        Result<json::Out> r = fail("cancelled");
        try {
            r = handler(*ctx);
        } catch (...) {
            std::string what = report_panic(std::current_exception(), "task");
            r = fail(fmt::format("background task failed: task panicked with message {}", json_quote_for_panic(what)));
        }
        std::lock_guard g(shared->m);
        shared->result = std::move(r);
        shared->cv.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        ctx->set_cancelled({});
        ctx->set_commit({});
        return handler(*ctx);  // no thread to spare: the handler runs here, not cancellable
    }
    std::jthread watch([shared, tag = *tag](std::stop_token stop) {
        if (wait_cancelled(tag, stop)) shared->cancel();
    });
    std::unique_lock lock(shared->m);
    shared->cv.wait(lock, [&] { return shared->result.has_value() || shared->decision.load() == kCancelled; });
    // A handler that saw the cancel and stopped may answer before this wait
    // wakes: its failure is the cancel, not an error of its own.
    if (shared->result && (shared->result->has_value() || shared->decision.load() != kCancelled))
        return std::move(*shared->result);
    return fail("cancelled");
}

}  // namespace

// ---- dispatcher --------------------------------------------------------------

Dispatcher::Dispatcher(Host& host, RenderState& render) : host_(host), render_(render) {
    const auto& table = command_table();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].handler) handlers_[i] = table[i].handler;
}

void Dispatcher::set_handler(std::string_view name, Handler handler) {
    auto i = find_command(name);
    if (!i) panic(fmt::format("no command named {} in the command table", name));
    handlers_[*i] = std::move(handler);
}

std::optional<CommandKind> Dispatcher::kind_of(std::string_view name) const {
    auto i = find_command(name);
    if (!i) return std::nullopt;
    return command_table()[*i].kind;
}

void Dispatcher::run(size_t index, Request& request, uint64_t sequence) {
    const Handler& handler = handlers_[index];
    if (!handler) {
        request.responder.reject(
            fmt::format("{} is not available in this build of Lumarro yet", command_table()[index].name));
        return;
    }
    const uint32_t flags = command_table()[index].flags;
    {
        auto ctx = std::make_shared<CommandContext>(request.name, std::move(request.payload), host_, render_, sequence);
        try {
            auto result = flags & kCancellableByJobTag ? run_cancellable(handler, ctx) : handler(*ctx);
            if (result && (flags & kAnswersJsonText) && result->is_string())
                request.responder.resolve_text(std::move(result->get_ref<std::string&>()));
            else if (result)
                request.responder.resolve(*result);
            else
                request.responder.reject(std::move(result).error());
        } catch (...) {
            std::string what = report_panic(std::current_exception(), request.name);
            request.responder.reject(
                fmt::format("background task failed: task panicked with message {}", json::debug_quote(what)));
        }
    }
    // The call's arguments and answer are freed by now.
    if (flags & kHandsBackHeap) malloc_trim(0);
}

bool Dispatcher::dispatch(Request request) {
    auto index = find_command(request.name);
    if (!index) return false;
    static std::atomic<uint64_t> calls{0};
    uint64_t sequence = ++calls;
    if (command_table()[*index].kind == CommandKind::Sync) {
        run(*index, request, sequence);
        return true;
    }
    auto shared = std::make_shared<Request>(std::move(request));
    size_t i = *index;
    ThreadPool& pool = command_table()[i].flags & kLongHeld ? blocking_pool() : task_pool();
    pool.post([this, i, shared, sequence] { run(i, *shared, sequence); });
    return true;
}

Dispatch Dispatcher::dispatch_function() {
    return [this](Request request) { handle(std::move(request)); };
}

void Dispatcher::handle(Request request) {
    Responder responder = request.responder;
    std::string name = request.name;
    if (!dispatch(std::move(request))) responder.reject(command_not_found(name));
}

}  // namespace lumarro
