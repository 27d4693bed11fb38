#pragma once
// One call of a command as the transports carry it: the command's name, its
// payload (JSON arguments or a raw byte body) and the channel of its answer.
// The window and the command-line tool build calls and hand them to a
// `Dispatch` function; the dispatcher above them answers each call.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "json/value.hpp"

namespace lumarro {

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
    // Answers JSON text the command wrote itself.
    void resolve_text(std::string json_text) const;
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

// Answers one call: runs the command of that name, or answers that there is
// no such command.
using Dispatch = std::function<void(Request)>;

}  // namespace lumarro
