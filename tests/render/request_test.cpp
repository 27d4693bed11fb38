/*
 * Checks how JSON text becomes a render request, and the exact sentence given when it cannot.
 * Small builders produce request text, which read_text parses and hands to
 * deserialize_render_request, so each case goes through both steps. One test compares error
 * sentences from a table, and two more look at the values and defaults of requests that read well.
 * The last two cover the filters that pick overlays and audio clips for a given video length, and
 * the wording a command puts around a reader error.
 */
#include "render/request.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/call.hpp"

namespace lumarro::render {
namespace {

using nlohmann::ordered_json;

// Holds twelve of the caption's fourteen fields. The two left out, animation and direction, have
// defaults, so this is the smallest caption object that reads, and the default tests rely on their
// absence.
ordered_json caption_object() {
    return {{"enabled", true},           {"font", "DejaVu Sans"},       {"size", 48},
            {"color", "#FFFFFF"},        {"outlineColor", "#000000"},   {"outlineSize", 3},
            {"position", "bottom"},      {"wordsPerCaption", 3},        {"highlightCurrentWord", false},
            {"highlightStyle", "color"}, {"highlightColor", "#FFCC00"}, {"highlightBgColor", "#202020"}};
}

ordered_json minimal_request() {
    // Each scene here carries only its two required keys. The explicit array() matters: nested
    // braces alone are ambiguous in this JSON library and could be taken for something other than
    // a list with one object.
    return {{"fps", 30},
            {"width", 1920},
            {"height", 1080},
            {"outPath", "/tmp/out.mp4"},
            {"scenes", ordered_json::array({{{"visualKind", "image"}, {"durationMs", 4000}}})},
            {"caption", caption_object()}};
}

// The request with the value at `pointer` replaced by raw JSON text (so that
// 30.0, 2^64 and repeated keys can be written as the interface sends them).
std::string patched(const std::string& pointer, const std::string& raw) {
    ordered_json j = minimal_request();
    // Indexing by pointer adds the last key when it is absent, so "/scenes/0/words" works although
    // the minimal scene has no words. The marker must not occur elsewhere in the request, because
    // only its first occurrence is replaced.
    j[ordered_json::json_pointer(pointer)] = "@@";
    std::string text = j.dump();
    auto at = text.find("\"@@\"");
    // Four characters go: the two of the marker and its quotes. With "/fps" and 30.0 the text
    // starts {"fps":30.0,"width":1920 and the rest is unchanged.
    return text.replace(at, 4, raw);
}

std::string without(const std::vector<std::string>& keys) {
    ordered_json j = minimal_request();
    // Removes top-level keys only, and erasing an absent key does nothing, so a misspelt name
    // would leave the request complete.
    for (const auto& k : keys) j.erase(k);
    return j.dump();
}

Result<RenderRequest> read_text(const std::string& text) {
    auto v = json::parse(text);
    // The prefix keeps malformed text apart from a reader refusal. The table expects reader
    // sentences without it, so a typing slip in a case's JSON cannot pass as the expected error.
    if (!v) return fail("parse: " + v.error());
    return deserialize_render_request(*v);
}

// The error is compared whole, not as a substring, so any change of wording in the reader shows up
// here.
struct Case {
    const char* name;
    std::string json;
    std::string error;  // empty: reads
};

// Structs may also come as arrays, read by position. When an array stops early, the length in the
// error is the position of the first absent required field, not the number of values: the audio
// clip ["a.wav",0,5] lacks a defaulted field at index 3 and the required volume at index 4, so it
// reports length 4. Too many values report the full count instead. For objects, the reader's field
// order decides which missing key is named.
TEST(RenderRequestReading, TableOfCases) {
    const std::string base = minimal_request().dump();
    // Appending ,"key":value} adds a last key as plain text. That is how a second fps gets in,
    // which a JSON object built in memory would not keep.
    const std::string head = base.substr(0, base.size() - 1);  // without the closing brace
    // A whole number with a fraction part, such as 30.0, is still a floating point and a wrong
    // type, while -1 or 4294967296 (one above the u32 maximum) is an integer with a wrong value.
    // An integer beyond u64 arrives as a floating point, hence the 1.8446744073709552e19. Null
    // reads as none for optional fields such as music, but is refused where a field merely has a
    // default, such as overlays or loudness.
    const std::vector<Case> cases = {
        {"minimal object", base, ""},
        {"missing outPath", without({"outPath"}), "missing field `outPath`"},
        {"missing fps and caption names fps", without({"caption", "fps"}), "missing field `fps`"},
        {"unknown key ignored", head + R"(,"zzz":{"a":[1,null,2.5]}})", ""},
        {"repeated key", head + R"(,"fps":30})", "duplicate field `fps`"},
        {"fps 30.0", patched("/fps", "30.0"), "invalid type: floating point `30.0`, expected u32"},
        {"fps -1", patched("/fps", "-1"), "invalid value: integer `-1`, expected u32"},
        {"fps beyond u32", patched("/fps", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        {"u64 at its maximum", patched("/scenes/0/durationMs", "18446744073709551615"), ""},
        {"u64 beyond its range", patched("/scenes/0/durationMs", "18446744073709551616"),
         "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        {"fps as text", patched("/fps", R"("30")"), "invalid type: string \"30\", expected u32"},
        {"music null", head + R"(,"music":null})", ""},
        {"overlays null", head + R"(,"overlays":null})", "invalid type: null, expected a sequence"},
        {"narrationClips as map", head + R"(,"narrationClips":{}})", "invalid type: map, expected a sequence"},
        {"loudness 1", head + R"(,"loudness":1})", "invalid type: integer `1`, expected a boolean"},
        {"loudness null has a default, not none", head + R"(,"loudness":null})",
         "invalid type: null, expected a boolean"},
        {"request as a string", R"("req")", "invalid type: string \"req\", expected struct RenderRequest"},
        {"caption as a sequence of twelve",
         patched("/caption", R"([true,"",40,"#fff","#000",2,"top",0,true,"background","red","blue"])"), ""},
        {"caption of eleven values",
         patched("/caption", R"([true,"",40,"#fff","#000",2,"top",0,true,"background","red"])"),
         "invalid length 11, expected struct CaptionSpec with 14 elements"},
        {"caption of fifteen values",
         patched("/caption", R"([true,"",40,"#fff","#000",2,"top",0,true,"b","red","blue","none","auto",1])"),
         "invalid length 15, expected fewer elements in array"},
        {"caption without highlightBgColor",
         [] {
             auto j = minimal_request();
             // Erased by hand because without() reaches only the top level.
             j["caption"].erase("highlightBgColor");
             return j.dump();
         }(),
         "missing field `highlightBgColor`"},
        {"caption size 36.5", patched("/caption/size", "36.5"), "invalid type: floating point `36.5`, expected u32"},
        {"caption size -1", patched("/caption/size", "-1"), "invalid value: integer `-1`, expected u32"},
        {"scene as one value", patched("/scenes/0", R"(["a.png"])"),
         "invalid length 1, expected struct RenderScene with 18 elements"},
        {"scene of three values", patched("/scenes/0", R"(["a.png","image",0])"),
         "invalid length 4, expected struct RenderScene with 18 elements"},
        {"scene as a string", patched("/scenes/0", R"("x")"),
         "invalid type: string \"x\", expected struct RenderScene"},
        {"scene without both required keys", patched("/scenes/0", "{}"), "missing field `visualKind`"},
        {"scene words null", patched("/scenes/0/words", "null"), "invalid type: null, expected a sequence"},
        {"scene marks null", patched("/scenes/0/marks", "null"), "invalid type: null, expected a sequence"},
        {"scene transition, kenBurns, graphic, atmosphere null",
         [] {
             auto j = minimal_request();
             // These fields are optional, so null means none for each of them, unlike words and
             // marks in the cases above.
             for (const char* k : {"transition", "kenBurns", "graphic", "atmosphere", "lightIn", "visualPath"})
                 j["scenes"][0][k] = nullptr;
             return j.dump();
         }(),
         ""},
        {"word timing with a fraction", patched("/scenes/0/words", R"([{"word":"a","startMs":1.5,"endMs":2}])"),
         "invalid type: floating point `1.5`, expected u64"},
        {"word timing without endMs", patched("/scenes/0/words", R"([["a",1]])"),
         "invalid length 2, expected struct WordTiming with 3 elements"},
        {"light effect of the kind only", patched("/scenes/0/lightIn", R"(["leak"])"),
         "invalid length 1, expected struct LightFxSpec with 4 elements"},
        {"board video of three values", patched("/scenes/0/overlays", R"([["v.mp4",0,0]])"),
         "invalid length 3, expected struct BoardVideoSpec with 8 elements"},
        {"board video x 12.5",
         patched("/scenes/0/overlays", R"([{"path":"v","startMs":0,"endMs":1,"x":12.5,"y":0,"w":1,"h":1}])"),
         "invalid type: floating point `12.5`, expected i64"},
        {"atmosphere without opacity", patched("/scenes/0/atmosphere", R"({"path":"a","loopMs":0,"offsetMs":0})"),
         "missing field `opacity`"},
        {"camera key without y",
         patched("/scenes/0/kenBurns", R"({"startZoom":1,"endZoom":1,"keys":[{"ms":1,"zoom":1,"x":0}]})"),
         "missing field `y`"},
        {"transition without durationMs", patched("/scenes/0/transition", R"({"kind":"fade"})"),
         "missing field `durationMs`"},
        {"pen clip of three values", head + R"(,"penClips":[["p.wav",0,0]]})",
         "invalid length 3, expected struct PenClipSpec with 4 elements"},
        {"audio clip stopping before a defaulted then a required field", head + R"(,"audioClips":[["a.wav",0,5]]})",
         "invalid length 4, expected struct AudioClipSpec with 7 elements"},
        {"audio clip without volume", head + R"(,"audioClips":[{"path":"a","startMs":0,"durationMs":1}]})",
         "missing field `volume`"},
        {"audio clip repeat as text",
         head + R"(,"audioClips":[{"path":"a","startMs":0,"durationMs":1,"volume":1,"repeat":"true"}]})",
         "invalid type: string \"true\", expected a boolean"},
        {"music without volume", head + R"(,"music":{"path":"m.mp3"}})", "missing field `volume`"},
        {"narration gain missing gain", head + R"(,"narration":{"path":"n","gains":[{"startMs":0,"endMs":1}]}})",
         "missing field `gain`"},
        {"sfx cue without file", head + R"(,"sfx":{"volume":1,"cues":[{"startMs":0}]}})", "missing field `file`"},
        {"graphic layer thickness 2.5",
         head +
             R"(,"graphics":[{"kind":"shape","startMs":0,"durationMs":1,"preset":"pop","x":0,"y":0,"scale":1,"opacity":1,"thickness":2.5}]})",
         "invalid type: floating point `2.5`, expected u32"},
        {"overlay without x",
         head + R"(,"overlays":[{"path":"p","kind":"image","startMs":0,"durationMs":1,"y":0,"scale":1,"opacity":1}]})",
         "missing field `x`"},
        {"silent scene negative", head + R"(,"silentScenes":[-4]})", "invalid value: integer `-4`, expected u32"},
        {"array of six", R"([30,1920,1080,"o.mp4",[],[true,"",40,"#fff","#000",2,"top",0,true,"b","red","blue"]])", ""},
        {"array of five", R"([30,1920,1080,"o.mp4",[]])",
         "invalid length 5, expected struct RenderRequest with 17 elements"},
        {"array of eighteen",
         R"([30,1920,1080,"o.mp4",[],[true,"",40,"#fff","#000",2,"top",0,true,"b","red","blue"],null,[],[],null,[],[],[],null,[],false,null,1])",
         "invalid length 18, expected fewer elements in array"},
        {"array with a null defaulted field in the middle",
         R"([30,1920,1080,"o.mp4",[],[true,"",40,"#fff","#000",2,"top",0,true,"b","red","blue"],null,null])",
         "invalid type: null, expected a sequence"},
    };
    for (const auto& c : cases) {
        auto r = read_text(c.json);
        if (c.error.empty()) {
            // error() may be asked only of a failed result, so the message tests r first.
            EXPECT_TRUE(r.has_value()) << c.name << ": " << (r ? "" : r.error());
        } else {
            // Stops the whole test, so later cases do not run, because the next line needs a
            // failed result to read its error.
            ASSERT_FALSE(r.has_value()) << c.name << " should be refused";
            EXPECT_EQ(r.error(), c.error) << c.name;
        }
    }
}

// Absent keys give empty optionals, empty lists or fixed values, and the later code can read every
// one of these fields without asking whether it was sent.
TEST(RenderRequestReading, MinimalObjectTakesEveryDefault) {
    auto r = read_text(minimal_request().dump());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->fps, 30u);
    EXPECT_EQ(r->out_path, "/tmp/out.mp4");
    EXPECT_FALSE(r->narration || r->music || r->sfx || r->look);
    EXPECT_TRUE(r->narration_clips.empty() && r->silent_scenes.empty() && r->overlays.empty() && r->graphics.empty() &&
                r->audio_clips.empty() && r->pen_clips.empty());
    EXPECT_FALSE(r->loudness);
    EXPECT_EQ(r->caption.animation, "none");
    EXPECT_EQ(r->caption.direction, "auto");
    const auto& s = r->scenes.at(0);
    EXPECT_FALSE(s.visual_path || s.ken_burns || s.graphic || s.transition || s.light_in || s.light_out ||
                 s.atmosphere);
    EXPECT_TRUE(s.words.empty() && s.overlays.empty() && s.marks.empty() && s.origin.empty());
    EXPECT_EQ(s.punch, 0.0);
}

// Mixes object and array forms in one request. Arrays that end early are accepted here because
// only defaulted fields follow the last value.
TEST(RenderRequestReading, NestedDefaultsAndArrayForms) {
    auto r = read_text(R"({"fps":24,"width":720,"height":1280,"outPath":"o","scenes":[
        {"visualKind":"image","durationMs":10,"kenBurns":[1.2,1.4],"lightIn":["leak",0.8],
         "graphic":{"template":"stat","text":"42","accentColor":null},
         "overlays":[{"path":"b.webm","startMs":0,"endMs":5,"x":-40,"y":0,"w":0,"h":2}],
         "atmosphere":["dust.webm",4000,9500,0.5]}],
      "caption":[true,"",40,"#fff","#000",2,"top",0,true,"b","red","blue"],
      "narration":["voice.wav"],
      "narrationClips":[{"path":"c.wav","startMs":5}],
      "silentScenes":[4,4],
      "sfx":{"volume":0.8},
      "audioClips":[["a.wav",1,2,3,0.5]],
      "graphics":[{"kind":"text","startMs":0,"durationMs":1,"preset":"bounce","x":0,"y":0,"scale":1,"opacity":1}],
      "look":{}})");
    ASSERT_TRUE(r) << r.error();
    const auto& s = r->scenes.at(0);
    // The array [1.2,1.4] holds only the two zooms, so the start position and the keys come from
    // defaults.
    EXPECT_EQ(s.ken_burns->start_x, 0.5);
    EXPECT_TRUE(s.ken_burns->keys.empty());
    EXPECT_EQ(s.light_in->kind, "leak");
    EXPECT_EQ(s.light_in->variant, 0u);
    EXPECT_EQ(s.light_in->hold_ms, 0u);
    // One colour was sent as null and the other not at all; both read as none.
    EXPECT_FALSE(s.graphic->accent_color || s.graphic->background_color);
    EXPECT_EQ(s.overlays.at(0).x, -40);
    // The third value is the offset. It is kept as sent, 9500, even though it exceeds the loop
    // length of 4000.
    EXPECT_EQ(s.atmosphere->offset_ms, 9500u);
    EXPECT_FALSE(s.atmosphere->flip);
    EXPECT_EQ(r->caption.animation, "none");
    EXPECT_EQ(r->narration->volume, 1.0);
    EXPECT_EQ(r->narration->source_in_ms, 0u);
    EXPECT_TRUE(r->narration->gains.empty());
    EXPECT_EQ(r->narration_clips.at(0).origin, "");
    // Repeated scene numbers are kept, not merged.
    EXPECT_EQ(r->silent_scenes, (std::vector<uint32_t>{4, 4}));
    EXPECT_TRUE(r->sfx->cues.empty());
    // In ["a.wav",1,2,3,0.5] the source position comes before the volume, so 3 lands here and 0.5
    // is the volume.
    EXPECT_EQ(r->audio_clips.at(0).source_in_ms, 3u);
    EXPECT_EQ(r->audio_clips.at(0).fade_ms, 0u);
    EXPECT_FALSE(r->audio_clips.at(0).repeat);
    const auto& g = r->graphics.at(0);
    EXPECT_FALSE(g.text || g.color || g.align || g.shape_kind || g.shape_color || g.thickness);
    // An empty object still makes a look that is present, with its own defaults, unlike an absent
    // key, which gives none.
    EXPECT_FALSE(r->look->grade || r->look->finish);
    EXPECT_EQ(r->look->strength, 1.0);
}

// Both filters take the video length in milliseconds and drop entries that could not be seen or
// heard.
TEST(RenderRequestReading, ActiveOverlaysAndAudibleClips) {
    std::vector<OverlaySpec> overlays(5);
    for (auto& o : overlays) {
        o.path = "p.png";
        o.duration_ms = 100;
    }
    overlays[1].start_ms = 1000;  // at the video end
    overlays[2].duration_ms = 0;
    // The ideographic space counts as blank too, so a check for ASCII spaces alone would keep this
    // entry.
    overlays[3].path = " \u3000";  // only white space
    // Starts one millisecond before the end and would run to 1099; only the start has to lie
    // inside the video.
    overlays[4].start_ms = 999;
    auto active = active_overlays(overlays, 1000);
    ASSERT_EQ(active.size(), 2u);
    // The result points into the given vector in its original order, so that vector must outlive
    // the result and not be resized meanwhile.
    EXPECT_EQ(active[0], &overlays[0]);
    EXPECT_EQ(active[1], &overlays[4]);

    std::vector<AudioClipSpec> clips(3);
    for (auto& c : clips) {
        c.path = "a.wav";
        c.duration_ms = 10;
        c.volume = 1;
    }
    clips[1].volume = 0;
    clips[2].path = " ";
    // Only the first clip stays: the second is silent and the third has a blank path.
    EXPECT_EQ(audible_audio_clips(clips, 1000).size(), 1u);
}

TEST(RenderRequestReading, CommandWrapsTheReaderSentence) {
    testing::TestApp app;
    // Width, height and the other required keys are missing too, yet the error is about fps: a bad
    // value is reported while keys are being read, before absent ones are looked for.
    auto a = testing::call(app.dispatcher, "render_check", R"({"req":{"fps":30.0}})");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text,
              "invalid args `req` for command `render_check`: invalid type: floating point `30.0`, expected u32");
}

}  // namespace
}  // namespace lumarro::render
