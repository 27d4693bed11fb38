/*
 * Delivers one answer per call: copies of a Responder share a sink and a flag, and whichever of
 * them sets the flag first calls the sink.
 */
#include "platform/command_call.hpp"

#include <atomic>

namespace lumarro {

struct Responder::Shared {
    Sink sink;
    std::atomic<bool> done{false};
    ~Shared() {
        if (!done.exchange(true) && sink) sink(false, "the command ended without an answer");
    }
};

Responder::Responder(Sink sink) : s_(std::make_shared<Shared>()) { s_->sink = std::move(sink); }

void Responder::resolve(const json::Out& value) const {
    if (!s_ || s_->done.exchange(true)) return;
    // Invalid UTF-8 is replaced because the strict default would throw here, with done already set
    // and the sink never called.
    s_->sink(true, value.dump(-1, ' ', false, json::Out::error_handler_t::replace));
}

void Responder::resolve_text(std::string json_text) const {
    if (!s_ || s_->done.exchange(true)) return;
    s_->sink(true, std::move(json_text));
}

void Responder::reject(std::string message) const {
    if (!s_ || s_->done.exchange(true)) return;
    s_->sink(false, std::move(message));
}

bool Responder::answered() const { return s_ && s_->done.load(); }

}  // namespace lumarro
