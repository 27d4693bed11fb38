// The JSON argument reader: strict parsing into the tree, copies, the
// conversions to nlohmann's types and back, and the typed readers that every
// command's arguments go through.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/stock/search.hpp"
#include "voiceover/audio_files.hpp"

using namespace lumarro;

namespace {

// True when no object in the tree repeats a key (to_json keeps one of them).
bool keys_unique(const json::Value& root) {
    std::vector<const json::Value*> todo{&root};
    while (!todo.empty()) {
        const json::Value* v = todo.back();
        todo.pop_back();
        if (v->is_array()) {
            for (const auto& e : v->as_array()) todo.push_back(&e);
        } else if (v->is_object()) {
            const auto& members = v->as_object();
            for (size_t i = 0; i < members.size(); ++i) {
                for (size_t j = 0; j < i; ++j)
                    if (members[j].first == members[i].first) return false;
                todo.push_back(&members[i].second);
            }
        }
    }
    return true;
}

// True when every number in the tree is finite (one beyond the double range reads as an infinity).
bool numbers_finite(const json::Value& root) {
    std::vector<const json::Value*> todo{&root};
    while (!todo.empty()) {
        const json::Value* v = todo.back();
        todo.pop_back();
        if (v->kind() == json::Kind::Float && !std::isfinite(v->as_float())) return false;
        if (v->is_array())
            for (const auto& e : v->as_array()) todo.push_back(&e);
        else if (v->is_object())
            for (const auto& m : v->as_object()) todo.push_back(&m.second);
    }
    return true;
}

template <class T>
void read_as(const json::Value& v) {
    auto r = json::read<T>(v);
    if (!r) fuzz::check(!r.error().empty(), "a reader error has a sentence");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = json::parse(fuzz::as_text(data, size));
    if (!parsed) {
        fuzz::check(!parsed.error().empty(), "a parse error has a sentence");
        return 0;
    }
    const json::Value& v = *parsed;
    json::Value copy = v;
    fuzz::check(copy == v, "a copy equals its original");
    json::Value assigned;
    assigned = copy;
    fuzz::check(assigned == v, "an assigned copy equals its original");

    std::string text = json::dump(v);
    auto again = json::parse(text);
    fuzz::check(again.has_value(), "written JSON reads back");
    // nlohmann writes an infinity (a number beyond the double range) as null.
    if (keys_unique(v) && numbers_finite(v)) fuzz::check(*again == v, "written JSON reads back equal");
    auto as_read = json::parse(json::dump_with_infinities(v));
    fuzz::check(as_read.has_value() && *as_read == v, "JSON written with its infinities reads back equal");
    if (keys_unique(v)) fuzz::check(json::from_json(json::to_json(v)) == v, "nlohmann's tree converts back equal");
    (void)json::unexpected(v);

    read_as<bool>(v);
    read_as<std::string>(v);
    read_as<uint8_t>(v);
    read_as<int32_t>(v);
    read_as<uint64_t>(v);
    read_as<int64_t>(v);
    read_as<float>(v);
    read_as<double>(v);
    read_as<std::optional<std::vector<std::string>>>(v);
    read_as<std::vector<std::pair<uint64_t, uint64_t>>>(v);
    read_as<std::map<std::string, double>>(v);
    read_as<AudioSliceRequest>(v);
    read_as<stock::StockSearchRequest>(v);
    if (const json::Value* req = v.find("req")) {
        read_as<AudioSliceRequest>(*req);
        read_as<stock::StockSearchRequest>(*req);
    }
    return 0;
}
