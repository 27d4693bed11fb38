// The directed shot reader: model answers of every shape to the exact JSON
// the interface receives, the host plan, and the stock-query shortener.

#include <gtest/gtest.h>

#include "direction/shot_reader.hpp"

namespace lumarro::direction {
namespace {

// This is the palette of every case that names none. It has no stock-video or drone, and its order
// matters because unknown footage is replaced by an entry of the palette.
const std::vector<std::string> kAll = {"ai-image", "stock-image", "motion-graphic", "chart",
                                       "map",      "timeline",    "figures"};
// Ids outside these two lists are dropped from a shot: "L7" leaves it without a location, and "C9"
// disappears from the cast while its valid neighbours stay.
const std::vector<std::string> kLocations = {"L1", "L2"};
const std::vector<std::string> kCharacters = {"C1", "C2"};

// Turns each outcome into text so that the table can compare plain strings: the written JSON,
// "none" for a shot the reader refuses, or a parse message when the case itself is malformed.
std::string read(const std::string& shot, const std::vector<std::string>& palette = kAll) {
    auto value = json::parse(shot);
    if (!value) return "not JSON: " + value.error();
    auto s = parse_directed_shot(*value, palette, kLocations, kCharacters);
    return s ? to_json(*s).dump() : "none";
}

// The reader refuses a shot only when it has no usable picture text or is not an object; other bad
// values are dropped, defaulted or clamped and the shot survives. A blank "visual" falls back to
// "visualPrompt". Cast ids are trimmed and kept once, in the order given, so "C2", " C1", "C2"
// becomes C2, C1.
TEST(ShotReader, AnswersToExactJson) {
    // Card fields must match their names exactly: "Star" and "Statement" are dropped, while a
    // chart kind of " Bar " is trimmed and lowered to "bar". A kicker of five words or a sub of
    // fifteen is dropped whole, not cut. Items lose blanks and non-strings and stop at four. On an
    // ai-image shot the template survives but the icon, kicker and chart do not.
    struct Case {
        // Numbers are read leniently. A weight of 0, -2 or the string "3" becomes 1.0, while 25 is
        // clamped to 10 and 0.01 raised to 0.1. The starting word is rounded, so " 3.6 " gives 4
        // and 2.5 gives 3; -1 is dropped and 5000000000 stops at 4294967295, the largest 32-bit
        // value. A "from" key wins over "fromWord" even when it is null.
        const char* shot;
        // The comparison covers the order of keys and the form of numbers, so a weight of one must
        // be written 1.0. Fields that were dropped must be missing from the text, not written as
        // null.
        const char* written;
        // Footage outside the palette is replaced, not refused. With chart, stock-image and
        // ai-image on offer, "video" becomes stock-image although chart comes first; with just
        // chart and map it becomes chart.
        std::vector<std::string> palette = kAll;
    } cases[] = {
        // Visual and footage.
        {R"({"visual":"  A harbour at dawn ","footage":"ai-image"})",
         R"({"footage":"ai-image","visualPrompt":"A harbour at dawn","weight":1.0})"},
        {R"({"visual":" ","visualPrompt":"From the prompt key","footage":"ai-image"})",
         R"({"footage":"ai-image","visualPrompt":"From the prompt key","weight":1.0})"},
        {R"({"footage":"ai-image"})", "none"},
        {R"({"visual":42,"footage":"ai-image"})", "none"},
        {R"(["visual","x"])", "none"},
        {R"("a shot")", "none"},
        {R"({"visual":"x","footage":"video"})",
         R"({"footage":"stock-image","visualPrompt":"x","weight":1.0})",
         {"chart", "stock-image", "ai-image"}},
        {R"({"visual":"x","footage":"Stock-Image"})",
         R"({"footage":"stock-image","visualPrompt":"x","weight":1.0})",
         {"chart", "stock-image", "ai-image"}},
        {R"({"visual":"x","footage":"video"})",
         R"({"footage":"chart","visualPrompt":"x","weight":1.0})",
         {"chart", "map"}},
        // Weight.
        {R"({"visual":"x","footage":"ai-image","weight":0})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"ai-image","weight":-2})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"ai-image","weight":"3"})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"ai-image","weight":25})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":10.0})"},
        {R"({"visual":"x","footage":"ai-image","weight":0.01})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":0.1})"},
        {R"({"visual":"x","footage":"ai-image","weight":2.5})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":2.5})"},
        // The word it starts on.
        {R"({"visual":"x","footage":"ai-image","from":" 3.6 "})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0,"fromWord":4})"},
        {R"({"visual":"x","footage":"ai-image","from":2.5})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0,"fromWord":3})"},
        {R"({"visual":"x","footage":"ai-image","from":-1})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"ai-image","from":5000000000})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0,"fromWord":4294967295})"},
        {R"({"visual":"x","footage":"ai-image","from":null,"fromWord":7})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"ai-image","fromWord":7})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0,"fromWord":7})"},
        {R"({"visual":"x","footage":"ai-image","from":"seven"})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0})"},
        // Card fields only on motion-graphic shots; unknown names dropped.
        {R"({"visual":"The end of an era","footage":"motion-graphic","template":"statement","icon":"hourglass",)"
         R"("emphasis":" an era ","backdrop":"glow","entrance":"words","items":["a"],"kicker":"The cost",)"
         R"("sub":"taken from the line","motion":"in","transition":"fade","extra":{"x":1}})",
         R"({"footage":"motion-graphic","visualPrompt":"The end of an era","weight":1.0,"motion":"in",)"
         R"("transition":"fade","template":"statement","icon":"hourglass","emphasis":"an era","backdrop":"glow",)"
         R"("entrance":"words","kicker":"The cost","sub":"taken from the line"})"},
        {R"({"visual":"x","footage":"motion-graphic","icon":"Star","backdrop":"neon","entrance":"fly",)"
         R"("kicker":"one two three four five","sub":"a b c d e f g h i j k l m n o","template":"Statement"})",
         R"({"footage":"motion-graphic","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"motion-graphic","items":["one"," ",2,"two","three","four","five","six"]})",
         R"({"footage":"motion-graphic","visualPrompt":"x","weight":1.0,"items":["one","two","three","four"]})"},
        {R"({"visual":"x","footage":"ai-image","template":"quote","icon":"star","kicker":"k","chart":{"kind":"bar",)"
         R"("points":[{"value":1}]}})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0,"template":"quote"})"},
        // Charts.
        {R"({"visual":"Ships","footage":"chart","chart":{"kind":" Bar ","title":"Ships a year","unit":"%",)"
         R"("prefix":"$$$$$","points":[{"label":"a","value":"1,250"},{"value":2},{"label":"skip"},7,)"
         R"({"value":3},{"value":4},{"value":5},{"value":6},{"value":7},{"value":8},{"value":9}],"icon":"star"}})",
         R"({"footage":"chart","visualPrompt":"Ships","weight":1.0,"chart":{"kind":"bar","title":"Ships a year",)"
         R"("unit":"%","prefix":"$$$$","points":[{"label":"a","value":1250.0},{"label":"","value":2.0},)"
         R"({"label":"","value":3.0},{"label":"","value":4.0},{"label":"","value":5.0},{"label":"","value":6.0},)"
         R"({"label":"","value":7.0},{"label":"","value":8.0}]}})"},
        {R"({"visual":"x","footage":"chart","chart":{"kind":"pie","points":[{"value":1}]}})",
         R"({"footage":"chart","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"chart","chart":{"kind":"pictogram","icon":"users","points":[{"value":25,"from":3}]}})",
         R"({"footage":"chart","visualPrompt":"x","weight":1.0,"chart":{"kind":"pictogram","points":[{"label":"",)"
         R"("value":25.0}],"icon":"users"}})"},
        {R"({"visual":"x","footage":"chart","chart":{"kind":"pictogram","icon":"Star","points":[{"value":1}]}})",
         R"({"footage":"chart","visualPrompt":"x","weight":1.0,"chart":{"kind":"pictogram","points":[{"label":"",)"
         R"("value":1.0}]}})"},
        {R"({"visual":"x","footage":"chart","chart":{"kind":"race","stages":["2000","2020"],)"
         R"("points":[{"label":"China","value":18,"from":"1.2"}]}})",
         R"({"footage":"chart","visualPrompt":"x","weight":1.0,"chart":{"kind":"race","points":[{"label":"China",)"
         R"("value":18.0,"from":1.2}],"stages":["2000","2020"]}})"},
        {R"({"visual":"x","footage":"chart","chart":{"kind":"race","stages":["a","b","c"],"points":[{"value":1}]}})",
         R"({"footage":"chart","visualPrompt":"x","weight":1.0,"chart":{"kind":"race","points":[{"label":"","value":1.0}]}})"},
        // Maps.
        {R"({"visual":"The voyage","footage":"map","map":{"kind":"route","vehicle":" Plane ","places":["Lisbon"," ",)"
         R"("Goa"],"label":"1498","values":[1],"unit":"km"}})",
         R"({"footage":"map","visualPrompt":"The voyage","weight":1.0,"map":{"kind":"route","places":["Lisbon","Goa"],)"
         R"("label":"1498","vehicle":"plane"}})"},
        {R"({"visual":"x","footage":"map","map":{"kind":"pins","places":[]}})",
         R"({"footage":"map","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"map","map":{"kind":"shade","places":["France"],"unit":"%"}})",
         R"({"footage":"map","visualPrompt":"x","weight":1.0,"map":{"kind":"shade","places":["France"],"unit":"%"}})"},
        {R"({"visual":"x","footage":"map","map":{"kind":"bubbles","places":["Paris"],"values":[]}})",
         R"({"footage":"map","visualPrompt":"x","weight":1.0,"map":{"kind":"bubbles","places":["Paris"],"values":[]}})"},
        // Timelines.
        {R"({"visual":"The war years","footage":"timeline","timeline":{"title":"War","events":[{"when":"1914",)"
         R"("label":"war begins"},{"label":"no date"},{"when":1918}]}})",
         R"({"footage":"timeline","visualPrompt":"The war years","weight":1.0})"},
        {R"({"visual":"x","footage":"timeline","timeline":{"events":[{"when":"1914"},{"when":" 1918 ","label":"peace"}]}})",
         R"({"footage":"timeline","visualPrompt":"x","weight":1.0,"timeline":{"events":[{"when":"1914","label":""},)"
         R"({"when":"1918","label":"peace"}]}})"},
        // Figures boards: keys sorted, the director's objects copied.
        {R"({"visual":"x","footage":"figures","figures":{"tag":"Paris 1789","board":"paper","labels":[{"text":"4"},1],)"
         R"("groups":[{"who":"knight","count":4},{"who":"king"},{"who":"peasant"}],"objects":[]}})",
         R"({"footage":"figures","visualPrompt":"x","weight":1.0,"figures":{"board":"paper","groups":[{"count":4,)"
         R"("who":"knight"},{"who":"king"}],"labels":[{"text":"4"}],"objects":[],"tag":"Paris 1789"}})"},
        {R"({"visual":"x","footage":"figures","figures":{"labels":[{"text":"a"}],"board":"paper"}})",
         R"({"footage":"figures","visualPrompt":"x","weight":1.0})"},
        {R"({"visual":"x","footage":"figures","figures":{"objects":[{"name":"tank-ww2"}],"board":"Whiteboard"}})",
         R"({"footage":"figures","visualPrompt":"x","weight":1.0,"figures":{"groups":[],"labels":[],)"
         R"("objects":[{"name":"tank-ww2"}]}})"},
        // Bible ids.
        {R"({"visual":"x","footage":"ai-image","loc":" L2 ","cast":["C2"," C1","C2","C9",3]})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0,"loc":"L2","cast":["C2","C1"]})"},
        {R"({"visual":"x","footage":"ai-image","loc":"L7","cast":"C1"})",
         R"({"footage":"ai-image","visualPrompt":"x","weight":1.0})"},
        // Stock queries are shortened.
        {R"({"visual":"Aerial view of a stormy ocean cliff at golden hour, waves crashing","footage":"stock-image"})",
         R"({"footage":"stock-image","visualPrompt":"Aerial view stormy ocean cliff","weight":1.0})"},
        // Texts are cut in characters, not bytes.
        {R"({"visual":"x","footage":"motion-graphic","emphasis":"ééééééééééééééééééééééééééééééééééééééééééé"})",
         R"({"footage":"motion-graphic","visualPrompt":"x","weight":1.0,"emphasis":"éééééééééééééééééééééééééééééééééééééééé"})"},
    };
    // A nested object that fails its own check is dropped and the shot kept. A chart needs a known
    // kind and keeps its first eight points that have a value; "1,250" counts as 1250. A map needs
    // a place, and a timeline two dated events, where the number 1918 does not count as a date. A
    // figures board needs a group or an object, since labels alone are not enough, and keeps two
    // groups at most.
    for (const auto& c : cases) EXPECT_EQ(read(c.shot, c.palette), c.written) << c.shot;
}

// A plan needs an "on" that is a boolean or a yes/no word; the number 1 gives no plan. An unknown
// place such as "middle" is dropped and the plan kept. Beats come out sorted by sentence, and the
// first one given for a sentence wins, so "wave" beats "shrug" for sentence 3. Sentences 0 and 201
// are out of range, and a beat with neither a known pose nor a mood is left out.
TEST(ShotReader, HostPlans) {
    struct Case {
        const char* host;
        const char* written;
    } cases[] = {
        {R"({"on":true,"place":" Corner ","beats":[{"s":2,"pose":"Point"},{"s":1,"mood":"happy"},)"
         R"({"sentence":3,"pose":"wave"},{"s":3,"pose":"shrug"},{"s":0,"pose":"idle"},{"s":201,"pose":"idle"},)"
         R"({"s":2.0,"pose":"idle"},{"s":4},{"s":5,"pose":"dance"}]})",
         R"({"on":true,"place":"corner","beats":[{"sentence":1,"mood":"happy"},{"sentence":2,"pose":"point"},)"
         R"({"sentence":3,"pose":"wave"}]})"},
        {R"({"on":" Yes "})", R"({"on":true,"beats":[]})"},
        {R"({"on":"no","place":"middle"})", R"({"on":false,"beats":[]})"},
        {R"({"on":1})", "none"},
        {R"({"place":"left"})", "none"},
        {R"(true)", "none"},
    };
    for (const auto& c : cases) {
        // The parse result is dereferenced unchecked, so each host text in the table has to be
        // valid JSON.
        auto plan = read_host_plan(*json::parse(c.host));
        EXPECT_EQ(plan ? to_json(*plan).dump() : "none", c.written) << c.host;
    }
    std::string many = R"({"on":true,"beats":[)";
    // Writes fourteen beats in falling order, 14 down to 1, with a comma before each but the
    // first.
    for (int s = 14; s >= 1; --s)
        many += std::string(s < 14 ? "," : "") + R"({"s":)" + std::to_string(s) + R"(,"mood":"sad"})";
    auto plan = read_host_plan(*json::parse(many + "]}"));
    ASSERT_TRUE(plan);
    // Beats are sorted before the list is cut to twelve. Cutting first would have kept sentences
    // 14 to 3, and the checks below would find 3 at the front instead of 1.
    ASSERT_EQ(plan->beats.size(), 12u);
    EXPECT_EQ(plan->beats.front().sentence, 1u);
    EXPECT_EQ(plan->beats.back().sentence, 12u);
}

TEST(ShotReader, StockQueries) {
    // Six plain words are short enough to stay as they are, "at" included; only the outer spaces
    // go.
    EXPECT_EQ(shorten_stock_query("  busy harbour cranes at dawn light  "), "busy harbour cranes at dawn light");
    // A long description loses small words such as "of" and "a" and stops after five words, so the
    // golden hour and the waves never reach the stock search.
    EXPECT_EQ(shorten_stock_query("Aerial view of a stormy ocean cliff at golden hour, waves crashing"),
              "Aerial view stormy ocean cliff");
    // When shortening would leave nothing to search for, the trimmed text comes back whole,
    // punctuation included, rather than an empty query.
    EXPECT_EQ(shorten_stock_query(" the, of, and. "), "the, of, and.");
    // Quotes around a word are removed, but the apostrophe inside "men's" is part of the word and
    // stays.
    EXPECT_EQ(shorten_stock_query("\"Old\" men's (hands) -- working, slowly"), "Old men's");
    EXPECT_EQ(shorten_stock_query("one two three four five six seven eight"), "one two three four five");
    // Outer spaces and the thousands comma are ignored, which is what lets a chart point give its
    // value as "1,250".
    EXPECT_EQ(read_number(json::Value(" 1,250.5 ")), 1250.5);
    EXPECT_EQ(read_number(json::Value("abc")), std::nullopt);
    // A boolean is not a number here, so true does not turn into 1.
    EXPECT_EQ(read_number(json::Value(true)), std::nullopt);
}

TEST(ShotReader, ChartWriterForAnAbsentChart) {
    json::Out o = json::Out::object();
    // Called directly, the writer puts down a null for an absent chart. The shots in the table
    // above have no "chart" key at all in that case, so the shot's own writer must skip this call
    // when there is no chart.
    write_chart(o, std::nullopt);
    EXPECT_EQ(o.dump(), R"({"chart":null})");
}

}  // namespace
}  // namespace lumarro::direction
