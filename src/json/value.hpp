#pragma once
// A JSON tree that keeps what a plain DOM loses: integer versus floating-point
// numbers (30 is not 30.0), signed versus unsigned integers, and repeated keys
// of an object (kept in order, so a typed reader can refuse them).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace lumarro::json {

// Answers and files are written with nlohmann's ordered type (member order as
// inserted); files that need sorted keys use nlohmann::json.
using Out = nlohmann::ordered_json;

enum class Kind { Null, Bool, Int, Uint, Float, String, Array, Object };

class Value {
public:
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Object = std::vector<Member>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<int64_t>(i)) { normalise(); }
    Value(int64_t i) : v_(i) { normalise(); }
    Value(uint64_t u) : v_(u) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Object o) : v_(std::move(o)) {}

    // Copying and destroying walk the tree with a stack of their own instead
    // of recursing, so a deeply nested tree cannot exhaust the thread's stack.
    Value(const Value& other);
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&&) noexcept = default;
    ~Value();

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_integer() const { return kind() == Kind::Int || kind() == Kind::Uint; }
    bool is_number() const { return is_integer() || kind() == Kind::Float; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    bool as_bool() const { return std::get<bool>(v_); }
    int64_t as_int() const { return std::get<int64_t>(v_); }
    uint64_t as_uint() const { return std::get<uint64_t>(v_); }
    double as_float() const { return std::get<double>(v_); }
    // Any number as a double.
    double as_number() const;
    const std::string& as_string() const { return std::get<std::string>(v_); }
    const Array& as_array() const { return std::get<Array>(v_); }
    Array& as_array() { return std::get<Array>(v_); }
    const Object& as_object() const { return std::get<Object>(v_); }
    Object& as_object() { return std::get<Object>(v_); }

    // First member with this key, or nullptr (also when this is no object).
    const Value* find(std::string_view key) const;
    // Number of members with this key.
    size_t count(std::string_view key) const;

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    void normalise() {
        // Non-negative integers are always stored unsigned, as the parser does.
        if (auto* i = std::get_if<int64_t>(&v_); i && *i >= 0) v_ = static_cast<uint64_t>(*i);
    }
    std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, Array, Object> v_;
};

// Deepest nesting of arrays and objects that parse() accepts. Everything that
// walks a tree (conversions, writers, typed readers) may recurse once per
// level, so text from the page or from files must not choose the depth: 128
// levels is far beyond any document the program writes and far below what a
// thread's stack holds.
inline constexpr size_t kMaxDepth = 128;

// Parses JSON text strictly (no comments, no trailing commas). Numbers beyond
// the 64-bit integer range become floating point, as in the usual readers;
// a number beyond the double range (1e309) becomes the infinity of its sign,
// as a browser reads it. Nesting deeper than kMaxDepth is refused with
// "recursion limit exceeded".
Result<Value> parse(std::string_view text);

// The byte offset of the first bracket that opens a level of arrays and
// objects beyond the limit (brackets inside strings do not count), or nothing.
// For texts that go to other JSON readers, which have no depth limit.
std::optional<size_t> too_deep_at(std::string_view text, size_t limit = kMaxDepth);

// Conversions to and from nlohmann's types. A repeated key keeps its last
// value when converted to nlohmann (which cannot hold both).
Out to_json(const Value& v);
Value from_json(const nlohmann::ordered_json& j);
Value from_json(const nlohmann::json& j);

// Compact JSON text.
std::string dump(const Value& v);

// Compact JSON text as dump() writes it, except that an infinity is written
// as 1e309 or -1e309 rather than null: a number read from beyond the double
// range goes out as one, and the next reader reads the same infinity. Every
// member of an object is written, a repeated key too.
std::string dump_with_infinities(const Value& v);

// The shortest decimal text of a double that reads back to it, written the
// way the reference reader does: positional up to 16 integer digits ("30.0",
// "0.001234"), scientific beyond ("1.8446744073709552e19", "1e-7").
std::string format_float(double d);

// A description of a value for type errors: "null", "boolean `true`",
// "integer `-1`", "floating point `30.0`", "string \"abc\"", "sequence", "map".
std::string unexpected(const Value& v);

// Text quoted the way the reference reader quotes strings in messages.
std::string debug_quote(std::string_view s);

}  // namespace lumarro::json
