#include "json/value.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "core/quote.hpp"

namespace lumarro::json {

double Value::as_number() const {
    switch (kind()) {
        case Kind::Int: return static_cast<double>(as_int());
        case Kind::Uint: return static_cast<double>(as_uint());
        case Kind::Float: return as_float();
        default: return 0.0;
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

// Builds a Value tree from nlohmann's SAX events, keeping repeated keys.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value root;
    std::string error;

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t i) override { return put(Value(static_cast<int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) override { return put(Value(static_cast<uint64_t>(u))); }
    bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        stack_.push_back(put_ref(Value(Value::Object{})));
        return true;
    }
    bool key(string_t& k) override {
        stack_.back()->as_object().emplace_back(std::move(k), Value());
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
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
        return false;
    }

private:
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
};

}  // namespace

Result<Value> parse(std::string_view text) {
    Builder b;
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true,
                                        /*ignore_comments=*/false);
    if (!ok) return fail(b.error.empty() ? std::string("invalid JSON") : b.error);
    return std::move(b.root);
}

Out to_json(const Value& v) {
    switch (v.kind()) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return v.as_bool();
        case Kind::Int: return v.as_int();
        case Kind::Uint: return v.as_uint();
        case Kind::Float: return v.as_float();
        case Kind::String: return v.as_string();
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
        case nlohmann::json::value_t::null: return Value();
        case nlohmann::json::value_t::boolean: return Value(j.template get<bool>());
        case nlohmann::json::value_t::number_integer: return Value(j.template get<int64_t>());
        case nlohmann::json::value_t::number_unsigned: return Value(j.template get<uint64_t>());
        case nlohmann::json::value_t::number_float: return Value(j.template get<double>());
        case nlohmann::json::value_t::string: return Value(j.template get<std::string>());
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
        default: return Value();
    }
}

Value from_json(const nlohmann::ordered_json& j) { return from_any(j); }
Value from_json(const nlohmann::json& j) { return from_any(j); }

std::string dump(const Value& v) { return to_json(v).dump(); }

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
        case Kind::Null: return "null";
        case Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
        case Kind::Int: return fmt::format("integer `{}`", v.as_int());
        case Kind::Uint: return fmt::format("integer `{}`", v.as_uint());
        case Kind::Float: return fmt::format("floating point `{}`", format_float(v.as_float()));
        case Kind::String: return "string " + debug_quote(v.as_string());
        case Kind::Array: return "sequence";
        case Kind::Object: return "map";
    }
    return "value";
}

}  // namespace lumarro::json
