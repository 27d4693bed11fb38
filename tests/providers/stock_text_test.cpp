/*
 * Checks the text helpers of the stock search without any network: picking keywords, cutting and
 * encoding search text, writing a hit as JSON and reading loosely typed fields. The cases lean on
 * the edges, such as letters of several bytes, empty input and values of the wrong type. Those
 * must give a shorter text, a zero or no value, never half a character or an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value.hpp"
#include "providers/stock/hit.hpp"
#include "providers/stock/keywords.hpp"

namespace lumarro::stock {
namespace {

using Words = std::vector<std::string>;

TEST(StockKeywords, MeaningfulWordsLowerCasedWithoutFillerOrStockWords) {
    struct Case {
        const char* text;
        Words words;
    } cases[] = {
        {"Aerial B-Roll of the Eiffel Tower, 4K stock footage", {"aerial", "eiffel", "tower"}},
        {"Apollo 11 launch", {"apollo", "11", "launch"}},
        {"snake_case words", {"snake", "case", "words"}},
        {"Red fox in snow", {"red", "fox", "snow"}},
        {"Video clips of rain", {"rain"}},
        {"the, and ... stock FOOTAGE!!", {}},
        {"7 \u00e9 \u00e9t\u00e9 \u00c9T\u00c9", {"7", "\u00e9t\u00e9", "\u00e9t\u00e9"}},
        {"\u041c\u043e\u0441\u043a\u0432\u0430 \U0001F600 caf\u00e9",
         {"\u043c\u043e\u0441\u043a\u0432\u0430", "caf\u00e9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(query_keywords(c.text), c.words) << c.text;

    // The words can also be taken one by one, in the order of the text, without asking for the
    // rest.
    QueryKeywords lazy("first second third");
    EXPECT_EQ(lazy.next(), "first");
    EXPECT_EQ(lazy.next(), "second");
}

TEST(StockKeywords, NameTextOnlyFromAStringName) {
    EXPECT_EQ(json_name_text(*json::parse(R"({"name":"cat"})")), "cat");
    EXPECT_FALSE(json_name_text(*json::parse(R"({"name":3})")));
    EXPECT_FALSE(json_name_text(*json::parse(R"("cat")")));
    EXPECT_FALSE(json_name_text(*json::parse(R"({})")));
}

TEST(StockText, SearchTextIsCutAt500BytesWithoutSplittingACharacter) {
    std::string exact(500, 'a');
    EXPECT_EQ(search_text({exact}), exact);
    EXPECT_EQ(search_text({std::string(600, 'b')}), std::string(500, 'b'));
    // The cut at 500 leaves 498 letters and two spaces, and the trailing spaces are then trimmed.
    EXPECT_EQ(search_text({std::string(498, 'c') + "   tail"}), std::string(498, 'c'));
    // Byte 500 falls inside a two-byte letter: the letter goes whole.
    std::string accented = std::string(499, 'd') + "\u00e9x";
    EXPECT_EQ(search_text({accented}), std::string(499, 'd'));
    // Parts are joined with one space before the ends are trimmed. The space after "title" plus
    // the two around the empty part make three.
    EXPECT_EQ(search_text({" title ", "", "tag"}), "title   tag");
}

TEST(StockText, QueryAndPathEncoding) {
    EXPECT_EQ(encode_query_value("red fox & co/\u00e9~._-"), "red+fox+%26+co%2F%C3%A9~._-");
    struct Case {
        const char* text;
        const char* encoded;
    };
    for (auto c :
         {Case{"hello world", "hello+world"}, Case{"a&b=c/d?e", "a%26b%3Dc%2Fd%3Fe"}, Case{"Zo\u00eb", "Zo%C3%AB"},
          Case{"\u65e5\u672c", "%E6%97%A5%E6%9C%AC"}, Case{"-._~", "-._~"}, Case{"*'", "%2A%27"},
          Case{"\t\n", "%09%0A"}, Case{"", ""}, Case{"50%+1", "50%25%2B1"}, Case{"%2B", "%252B"}})
        EXPECT_EQ(encode_query_value(c.text), c.encoded) << c.text;
    // In a path a space is %20 instead of a plus, and the slash stays as the separator.
    EXPECT_EQ(encode_path("dir/my file.\u00e9:%"), "dir/my%20file.%C3%A9%3A%25");
}

TEST(StockText, HitFieldsInOrderWithNullForNonFiniteDuration) {
    StockHit h;
    h.id = "1";
    // JSON has no way to write NaN, so the duration has to come out as null. Empty texts and zero
    // sizes are still written.
    h.duration = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(to_json(h).dump(),
              R"({"id":"1","kind":"","source":"","thumbUrl":"","fullUrl":"","width":0,"height":0,"duration":null,)"
              R"("attribution":"","license":"","sourceUrl":"","tags":""})");
    h.duration = 12;
    EXPECT_EQ(to_json(h)["duration"], 12.0);
}

TEST(StockText, LenientFieldReaders) {
    auto item = *json::parse(R"({"w":1280.5,"n":-1,"ok":640,"d":12,"t":"12","s":"","big":99999999999})");
    // A fraction, a negative number or one too big for 32 bits reads as 0, not as a rounded or
    // wrapped size.
    EXPECT_EQ(dimension_of(item, "w"), 0u);
    EXPECT_EQ(dimension_of(item, "n"), 0u);
    EXPECT_EQ(dimension_of(item, "big"), 0u);
    EXPECT_EQ(dimension_of(item, "ok"), 640u);
    EXPECT_EQ(number_of(item, "d"), 12.0f);
    EXPECT_EQ(number_of(item, "t"), 0.0f);
    // An empty string is still a value, while a number read as text gives none.
    EXPECT_EQ(text_of(item, "s"), "");
    EXPECT_FALSE(text_of(item, "d"));
    EXPECT_EQ(id_of(item, "ok"), "640");
    EXPECT_FALSE(id_of(item, "n"));
}

}  // namespace
}  // namespace lumarro::stock
