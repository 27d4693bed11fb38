#pragma once
// Typed reading of JSON values into records, with the reader sentences the
// interface shows ("missing field `x`", "duplicate field `x`",
// "invalid type: {}, expected {}", "invalid value: {}, expected {}",
// "invalid length {}, expected {}").
//
// Scalars, strings, lists, optionals and maps have readers here; a record type
// R gets one by defining, in its own namespace,
//     Result<R> read_json(const json::Value&, json::Tag<R>);
// usually with json::Record, which implements both the object and the array
// form of a record.

#include <fmt/format.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/value.hpp"

namespace lumarro::json {

template <class T>
struct Tag {};

// Error sentences.
std::string invalid_type(const Value& found, std::string_view expected);
std::string invalid_value(const Value& found, std::string_view expected);
std::string invalid_length(size_t n, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_variant(std::string_view found, const std::vector<std::string_view>& variants);

template <class T>
struct Reader;

template <class T>
Result<T> read(const Value& v) {
    return Reader<T>::read(v);
}

template <class T>
std::string expecting() {
    return Reader<T>::expecting();
}

// ---- scalars ---------------------------------------------------------------

template <>
struct Reader<bool> {
    static std::string expecting() { return "a boolean"; }
    static Result<bool> read(const Value& v) {
        if (!v.is_bool()) return fail(invalid_type(v, expecting()));
        return v.as_bool();
    }
};

template <>
struct Reader<std::string> {
    static std::string expecting() { return "a string"; }
    static Result<std::string> read(const Value& v) {
        if (!v.is_string()) return fail(invalid_type(v, expecting()));
        return v.as_string();
    }
};

template <class I>
constexpr const char* integer_name() {
    if constexpr (std::is_same_v<I, uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<I, uint16_t>)
        return "u16";
    else if constexpr (std::is_same_v<I, uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<I, uint64_t>)
        return "u64";
    else if constexpr (std::is_same_v<I, int8_t>)
        return "i8";
    else if constexpr (std::is_same_v<I, int16_t>)
        return "i16";
    else if constexpr (std::is_same_v<I, int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<I, int64_t>)
        return "i64";
    else
        return "integer";
}

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Reader<I> {
    static std::string expecting() { return integer_name<I>(); }
    static Result<I> read(const Value& v) {
        if (v.kind() == Kind::Uint) {
            uint64_t u = v.as_uint();
            if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) return fail(invalid_value(v, expecting()));
            return static_cast<I>(u);
        }
        if (v.kind() == Kind::Int) {
            int64_t i = v.as_int();
            if constexpr (std::is_unsigned_v<I>) {
                return fail(invalid_value(v, expecting()));
            } else {
                if (i < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                    i > static_cast<int64_t>(std::numeric_limits<I>::max()))
                    return fail(invalid_value(v, expecting()));
                return static_cast<I>(i);
            }
        }
        return fail(invalid_type(v, expecting()));
    }
};

template <class F>
    requires std::is_floating_point_v<F>
struct Reader<F> {
    static std::string expecting() { return std::is_same_v<F, float> ? "f32" : "f64"; }
    static Result<F> read(const Value& v) {
        if (!v.is_number()) return fail(invalid_type(v, expecting()));
        // A number beyond the double range reads as an infinity, which no field takes.
        if (!std::isfinite(v.as_number())) return fail(invalid_value(v, expecting()));
        return static_cast<F>(v.as_number());
    }
};

// Any JSON value, unread.
template <>
struct Reader<Value> {
    static std::string expecting() { return "any valid JSON value"; }
    static Result<Value> read(const Value& v) { return v; }
};

template <>
struct Reader<Out> {
    static std::string expecting() { return "any valid JSON value"; }
    static Result<Out> read(const Value& v) { return to_json(v); }
};

// ---- containers ------------------------------------------------------------

template <class T>
struct Reader<std::optional<T>> {
    static std::string expecting() { return "option"; }
    static Result<std::optional<T>> read(const Value& v) {
        if (v.is_null()) return std::optional<T>();
        auto r = Reader<T>::read(v);
        if (!r) return fail(std::move(r).error());
        return std::optional<T>(std::move(*r));
    }
};

template <class T>
struct Reader<std::vector<T>> {
    static std::string expecting() { return "a sequence"; }
    static Result<std::vector<T>> read(const Value& v) {
        if (!v.is_array()) return fail(invalid_type(v, expecting()));
        std::vector<T> out;
        out.reserve(v.as_array().size());
        for (const auto& e : v.as_array()) {
            auto r = Reader<T>::read(e);
            if (!r) return fail(std::move(r).error());
            out.push_back(std::move(*r));
        }
        return out;
    }
};

// A map from text keys; a repeated key keeps its last value.
template <class T>
struct Reader<std::map<std::string, T>> {
    static std::string expecting() { return "a map"; }
    static Result<std::map<std::string, T>> read(const Value& v) {
        if (!v.is_object()) return fail(invalid_type(v, expecting()));
        std::map<std::string, T> out;
        for (const auto& [k, e] : v.as_object()) {
            auto r = Reader<T>::read(e);
            if (!r) return fail(std::move(r).error());
            out.insert_or_assign(k, std::move(*r));
        }
        return out;
    }
};

// A fixed-size tuple written as an array, e.g. [startMs, endMs].
template <class A, class B>
struct Reader<std::pair<A, B>> {
    static std::string expecting() { return "a tuple of size 2"; }
    static Result<std::pair<A, B>> read(const Value& v) {
        if (!v.is_array()) return fail(invalid_type(v, expecting()));
        const auto& a = v.as_array();
        if (a.size() < 2) return fail(invalid_length(a.size(), expecting()));
        auto first = Reader<A>::read(a[0]);
        if (!first) return fail(std::move(first).error());
        auto second = Reader<B>::read(a[1]);
        if (!second) return fail(std::move(second).error());
        if (a.size() > 2) return fail(invalid_length(a.size(), "fewer elements in array"));
        return std::pair<A, B>(std::move(*first), std::move(*second));
    }
};

// Records: found through read_json(const Value&, Tag<R>) by argument-dependent lookup.
template <class R>
concept HasReadJson = requires(const Value& v) {
    { read_json(v, Tag<R>{}) } -> std::same_as<Result<R>>;
};

template <class R>
    requires HasReadJson<R>
struct Reader<R> {
    static Result<R> read(const Value& v) { return read_json(v, Tag<R>{}); }
};

// Unit-variant enums written as strings: name → value table.
template <class E>
Result<E> read_variant(const Value& v, std::string_view enum_name,
                       const std::vector<std::pair<std::string_view, E>>& variants) {
    if (!v.is_string()) return fail(invalid_type(v, fmt::format("enum {}", enum_name)));
    for (const auto& [name, value] : variants)
        if (name == v.as_string()) return value;
    std::vector<std::string_view> names;
    for (const auto& p : variants) names.push_back(p.first);
    return fail(unknown_variant(v.as_string(), names));
}

// ---- records ---------------------------------------------------------------

// Reads one record from its object form (keys matched exactly, unknown keys
// ignored, a repeated known key refused, the first missing required field in
// declaration order refused) or its array form (values in declaration order,
// trailing defaulted fields may be left off, a missing required field refused
// with its position, surplus values refused).
//
//     Record r(v, "RenderRequest");
//     r.required("fps", out.fps).with_default("loudness", out.loudness, false);
//     if (auto e = r.finish(); !e) return fail(e.error());
class Record {
public:
    Record(const Value& v, std::string name) : v_(v), name_(std::move(name)) {}

    template <class T>
    Record& required(std::string_view key, T& out) {
        fields_.push_back({key, true, [&out](const Value& v) { return assign(out, v); }, nullptr});
        return *this;
    }

    // Absent (object) or beyond the end (array) → the default.
    template <class T, class D>
    Record& with_default(std::string_view key, T& out, D dflt) {
        fields_.push_back({key, false, [&out](const Value& v) { return assign(out, v); },
                           [&out, d = std::move(dflt)]() { out = d; }});
        return *this;
    }

    // Absent, beyond the end or null → nothing.
    template <class T>
    Record& optional(std::string_view key, std::optional<T>& out) {
        fields_.push_back({key, false, [&out](const Value& v) { return assign(out, v); }, [&out]() { out.reset(); }});
        return *this;
    }

    // Reads every field; the first error ends the reading.
    Status finish();

private:
    struct Field {
        std::string_view key;
        bool required;
        std::function<Status(const Value&)> read;
        std::function<void()> set_default;
    };

    template <class T>
    static Status assign(T& out, const Value& v) {
        auto r = Reader<T>::read(v);
        if (!r) return fail(std::move(r).error());
        out = std::move(*r);
        return {};
    }

    const Value& v_;
    std::string name_;
    std::vector<Field> fields_;
};

}  // namespace lumarro::json
