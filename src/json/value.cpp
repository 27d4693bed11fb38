#include "json/value.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "core/quote.hpp"

namespace lumarro::json {

double Value::as_number() const {
    switch (kind()) {
        case Kind::Int:
            return static_cast<double>(as_int());
        case Kind::Uint:
            return static_cast<double>(as_uint());
        case Kind::Float:
            return as_float();
        default:
            return 0.0;
    }
}

const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (const auto& [k, v] : as_object())
        if (k == key) return &v;
    return nullptr;
}

size_t Value::count(std::string_view key) const {
    if (!is_object()) return 0;
    size_t n = 0;
    for (const auto& m : as_object())
        if (m.first == key) ++n;
    return n;
}

namespace {

bool has_members(const Value& v) {
    return (v.is_array() && !v.as_array().empty()) || (v.is_object() && !v.as_object().empty());
}

// Moves the children that have children of their own out to `out` and drops
// the rest, leaving `v` an empty array or object.
void move_nested(Value& v, std::vector<Value>& out) {
    if (v.is_array()) {
        for (auto& e : v.as_array())
            if (has_members(e)) out.push_back(std::move(e));
        v.as_array().clear();
    } else if (v.is_object()) {
        for (auto& m : v.as_object())
            if (has_members(m.second)) out.push_back(std::move(m.second));
        v.as_object().clear();
    }
}

// An empty array or object of the same kind as `v`, or a copy of a scalar.
Value shell_of(const Value& v) {
    if (v.is_array()) return Value(Value::Array{});
    if (v.is_object()) return Value(Value::Object{});
    switch (v.kind()) {
        case Kind::Bool:
            return Value(v.as_bool());
        case Kind::Int:
            return Value(v.as_int());
        case Kind::Uint:
            return Value(v.as_uint());
        case Kind::Float:
            return Value(v.as_float());
        case Kind::String:
            return Value(v.as_string());
        default:
            return Value();
    }
}

}  // namespace

Value::Value(const Value& other) : Value(shell_of(other)) {
    struct Job {
        const Value* from;
        Value* to;
    };
    std::vector<Job> jobs;
    if (has_members(other)) jobs.push_back({&other, this});
    while (!jobs.empty()) {
        auto [from, to] = jobs.back();
        jobs.pop_back();
        // Reserved to the full size first, so the addresses of the new
        // elements stay put while their own jobs wait.
        if (from->is_array()) {
            auto& dst = to->as_array();
            dst.reserve(from->as_array().size());
            for (const auto& e : from->as_array()) {
                dst.push_back(shell_of(e));
                if (has_members(e)) jobs.push_back({&e, &dst.back()});
            }
        } else {
            auto& dst = to->as_object();
            dst.reserve(from->as_object().size());
            for (const auto& [k, e] : from->as_object()) {
                dst.emplace_back(k, shell_of(e));
                if (has_members(e)) jobs.push_back({&e, &dst.back().second});
            }
        }
    }
}

Value& Value::operator=(const Value& other) {
    if (this != &other) *this = Value(other);
    return *this;
}

Value::~Value() {
    if (!has_members(*this)) return;
    std::vector<Value> pending;
    move_nested(*this, pending);
    while (!pending.empty()) {
        Value next = std::move(pending.back());
        pending.pop_back();
        move_nested(next, pending);
    }
}

namespace {

// Walks the text's bytes outside its strings (the quotes belong to a
// string): `at(i)` answers the offset of the last byte it took (i itself, or
// the end of a token it took whole), or npos to stop the walk.
template <class At>
void walk_outside_strings(std::string_view text, At&& at) {
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (i = at(i); i == std::string_view::npos) {
            return;
        }
    }
}

}  // namespace

std::optional<size_t> too_deep_at(std::string_view text, size_t limit) {
    size_t depth = 0;
    std::optional<size_t> found;
    walk_outside_strings(text, [&](size_t i) {
        char c = text[i];
        if (c == '[' || c == '{') {
            if (++depth > limit) {
                found = i;
                return std::string_view::npos;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
        return i;
    });
    return found;
}

namespace {

// nlohmann's error id for a number beyond the double range ("number overflow").
constexpr int kNumberOverflow = 406;

// A number of the text beyond the double range: its place among the text's
// numbers, counted from 0 in the order they are written, and its sign.
struct BeyondDouble {
    size_t ordinal;
    bool negative;
};

// Reads nothing; notes the number beyond the double range a text fails at.
class OverflowProbe : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<std::string> overflow;  // the number's text

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string& last_token, const nlohmann::detail::exception& ex) override {
        if (ex.id == kNumberOverflow) overflow = last_token;
        return false;
    }
};

// Whether a run of number characters is, read alone, a JSON number beyond
// the double range. Only one with an exponent or more than 309 digits can be.
bool beyond_double(std::string_view token) {
    if (token.size() <= 309 && token.find_first_of("eE") == std::string_view::npos) return false;
    OverflowProbe probe;
    nlohmann::json::sax_parse(token.begin(), token.end(), &probe, nlohmann::json::input_format_t::json, true,
                              /*ignore_comments=*/false);
    // The whole run must be that one number ("1e400e5" is no number).
    return probe.overflow == token;
}

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The text with every number beyond the double range blanked to a 0 followed
// by blanks (so the text keeps its length and an error its byte position),
// and where those numbers stood.
std::string blank_numbers_beyond_double(std::string_view text, std::vector<BeyondDouble>& found) {
    std::string out(text);
    size_t ordinal = 0;
    walk_outside_strings(text, [&](size_t i) {
        char c = text[i];
        if (c != '-' && (c < '0' || c > '9')) return i;
        size_t end = i + 1;
        while (end < text.size() && is_number_char(text[end])) ++end;
        if (beyond_double(text.substr(i, end - i))) {
            found.push_back({ordinal, c == '-'});
            out[i] = '0';
            std::fill(out.begin() + static_cast<ptrdiff_t>(i) + 1, out.begin() + static_cast<ptrdiff_t>(end), ' ');
        }
        ++ordinal;
        return end - 1;
    });
    return out;
}

// Builds a Value tree from nlohmann's SAX events, keeping repeated keys. The
// numbers listed in `beyond` (blanked in the text it reads) become infinities.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value root;
    std::string error;
    bool overflow = false;  // the text holds a number beyond the double range

    Builder() = default;
    explicit Builder(std::span<const BeyondDouble> beyond) : beyond_(beyond) {}

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t i) override { return put_number(Value(static_cast<int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) override { return put_number(Value(static_cast<uint64_t>(u))); }
    bool number_float(number_float_t d, const string_t&) override { return put_number(Value(d)); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        if (stack_.size() >= kMaxDepth) return too_deep();
        stack_.push_back(put_ref(Value(Value::Object{})));
        return true;
    }
    bool key(string_t& k) override {
        // The member's value is made in place: GCC takes a moved empty value for one that may be unset.
        stack_.back()->as_object().emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(k)),
                                                std::forward_as_tuple());
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (stack_.size() >= kMaxDepth) return too_deep();
        stack_.push_back(put_ref(Value(Value::Array{})));
        return true;
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        std::string what = ex.what();
        // nlohmann's text starts with "[json.exception.parse_error.101] parse error at ...".
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        error = fmt::format("{} (byte {})", what, position);
        overflow = ex.id == kNumberOverflow;
        return false;
    }

private:
    bool put_number(Value v) {
        if (next_ < beyond_.size() && beyond_[next_].ordinal == numbers_) {
            constexpr double kInf = std::numeric_limits<double>::infinity();
            v = Value(beyond_[next_].negative ? -kInf : kInf);
            ++next_;
        }
        ++numbers_;
        return put(std::move(v));
    }
    bool too_deep() {
        error = "recursion limit exceeded";
        return false;
    }
    bool put(Value v) {
        put_ref(std::move(v));
        return true;
    }
    Value* put_ref(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        Value* top = stack_.back();
        if (top->is_array()) {
            top->as_array().push_back(std::move(v));
            return &top->as_array().back();
        }
        auto& members = top->as_object();
        members.back().second = std::move(v);
        return &members.back().second;
    }
    std::vector<Value*> stack_;
    std::span<const BeyondDouble> beyond_;
    size_t next_ = 0;     // the next entry of beyond_
    size_t numbers_ = 0;  // numbers read so far
};

bool sax_parse(std::string_view text, Builder& b) {
    return nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true,
                                     /*ignore_comments=*/false);
}

}  // namespace

Result<Value> parse(std::string_view text) {
    // Refused before any of it is built; the builder checks again.
    if (auto at = too_deep_at(text, kMaxDepth)) return fail(fmt::format("recursion limit exceeded (byte {})", *at + 1));
    Builder b;
    if (sax_parse(text, b)) return std::move(b.root);
    if (b.overflow) {
        // nlohmann refuses a number beyond the double range, which the grammar
        // allows and a browser reads as an infinity: such numbers are blanked
        // and read again as the infinities of their signs, so one number does
        // not cost a whole document.
        std::vector<BeyondDouble> beyond;
        std::string blanked = blank_numbers_beyond_double(text, beyond);
        Builder again(beyond);
        if (sax_parse(blanked, again)) return std::move(again.root);
        b.error = std::move(again.error);
    }
    return fail(b.error.empty() ? std::string("invalid JSON") : b.error);
}

Out to_json(const Value& v) {
    switch (v.kind()) {
        case Kind::Null:
            return nullptr;
        case Kind::Bool:
            return v.as_bool();
        case Kind::Int:
            return v.as_int();
        case Kind::Uint:
            return v.as_uint();
        case Kind::Float:
            return v.as_float();
        case Kind::String:
            return v.as_string();
        case Kind::Array: {
            Out a = Out::array();
            for (const auto& e : v.as_array()) a.push_back(to_json(e));
            return a;
        }
        case Kind::Object: {
            Out o = Out::object();
            for (const auto& [k, e] : v.as_object()) o[k] = to_json(e);
            return o;
        }
    }
    return nullptr;
}

template <class J>
static Value from_any(const J& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return Value();
        case nlohmann::json::value_t::boolean:
            return Value(j.template get<bool>());
        case nlohmann::json::value_t::number_integer:
            return Value(j.template get<int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return Value(j.template get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return Value(j.template get<double>());
        case nlohmann::json::value_t::string:
            return Value(j.template get<std::string>());
        case nlohmann::json::value_t::array: {
            Value::Array a;
            for (const auto& e : j) a.push_back(from_any(e));
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            Value::Object o;
            for (auto it = j.begin(); it != j.end(); ++it) o.emplace_back(it.key(), from_any(it.value()));
            return Value(std::move(o));
        }
        default:
            return Value();
    }
}

Value from_json(const nlohmann::ordered_json& j) { return from_any(j); }
Value from_json(const nlohmann::json& j) { return from_any(j); }

std::string dump(const Value& v) { return to_json(v).dump(); }

namespace {

void write_with_infinities(const Value& v, std::string& out) {
    switch (v.kind()) {
        case Kind::Float:
            if (std::isinf(v.as_float())) {
                out += v.as_float() < 0 ? "-1e309" : "1e309";
                return;
            }
            break;
        case Kind::Array: {
            out += '[';
            bool first = true;
            for (const auto& e : v.as_array()) {
                if (!std::exchange(first, false)) out += ',';
                write_with_infinities(e, out);
            }
            out += ']';
            return;
        }
        case Kind::Object: {
            out += '{';
            bool first = true;
            for (const auto& [k, e] : v.as_object()) {
                if (!std::exchange(first, false)) out += ',';
                out += Out(k).dump(-1, ' ', false, Out::error_handler_t::replace);
                out += ':';
                write_with_infinities(e, out);
            }
            out += '}';
            return;
        }
        default:
            break;
    }
    out += to_json(v).dump(-1, ' ', false, Out::error_handler_t::replace);
}

}  // namespace

std::string dump_with_infinities(const Value& v) {
    std::string out;
    write_with_infinities(v, out);
    return out;
}

std::string format_float(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
    // Shortest round-trip digits in scientific form: "d.ddde±x".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string out;
    if (sci[0] == '-') {
        out += '-';
        sci.erase(0, 1);
    }
    auto epos = sci.find('e');
    int exp10 = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (size_t i = 0; i < epos; ++i)
        if (sci[i] != '.') digits += sci[i];
    int length = static_cast<int>(digits.size());
    int kk = exp10 + 1;  // position of the decimal point relative to the digits
    int k = kk - length;
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-kk), '0');
        out += digits;
    } else if (length == 1) {
        out += digits;
        out += 'e';
        out += std::to_string(kk - 1);
    } else {
        out += digits[0];
        out += '.';
        out += digits.substr(1);
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

std::string debug_quote(std::string_view s) { return lumarro::debug_quote(s); }

std::string unexpected(const Value& v) {
    switch (v.kind()) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return v.as_bool() ? "boolean `true`" : "boolean `false`";
        case Kind::Int:
            return fmt::format("integer `{}`", v.as_int());
        case Kind::Uint:
            return fmt::format("integer `{}`", v.as_uint());
        case Kind::Float:
            return fmt::format("floating point `{}`", format_float(v.as_float()));
        case Kind::String:
            return "string " + debug_quote(v.as_string());
        case Kind::Array:
            return "sequence";
        case Kind::Object:
            return "map";
    }
    return "value";
}

}  // namespace lumarro::json
