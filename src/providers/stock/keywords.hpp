#pragma once
// The keywords of a stock query: its meaningful words, lower-cased, without
// filler words and without words that only say that stock media is wanted.
// Wikimedia Commons builds shorter search texts from them; the Openverse
// source reads its tag names with json_name_text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace lumarro::stock {

// Yields the keywords of a text one at a time, in order; repeats are yielded
// again. The text must outlive the reader.
class QueryKeywords {
public:
    explicit QueryKeywords(std::string_view text) : rest_(text) {}
    std::optional<std::string> next();

private:
    std::string_view rest_;
};

// Every keyword of the text.
std::vector<std::string> query_keywords(std::string_view text);

// The member `name` of an object when it is a JSON string.
std::optional<std::string> json_name_text(const json::Value& value);

}  // namespace lumarro::stock
