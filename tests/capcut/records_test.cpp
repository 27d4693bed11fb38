// Ids, the document writer and the record builders of CapCut drafts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "capcut/document.hpp"
#include "capcut/records.hpp"
#include "support/call.hpp"

namespace lumarro::capcut {
namespace {

using testing::read_file;
using testing::TempDir;

TEST(CapCutIds, StableUuidMatchesKnownDigests) {
    // Fixed results pin the whole recipe: a change in how seed, kind and number are joined or
    // hashed would give every draft new ids.
    EXPECT_EQ(stable_uuid("abc", "track", 0), "C6174C9D-95D6-4093-9992-0D7951B4E84B");
    EXPECT_EQ(stable_uuid("abc", "v-speed", 1), "A635C335-1273-4CA6-8B00-B57D24473E7B");
    // Shape holds for an empty and a long non-ASCII seed; any changed input changes the id.
    for (const std::string& seed : {std::string(), std::string(100, 'x') + "\xC3\xA9\xE4\xB8\xAD"}) {
        std::string id = stable_uuid(seed, "v-mat", 7);
        ASSERT_EQ(id.size(), 36u);
        // Counted with the hyphens, position 14 is the version digit of a UUID and position 19 its
        // variant digit, which has to be 8, 9, A or B.
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos);
        for (char c : id) EXPECT_FALSE(c >= 'a' && c <= 'z');
    }
    EXPECT_NE(stable_uuid("abc", "track", 1), stable_uuid("abc", "track", 0));
    EXPECT_NE(stable_uuid("abd", "track", 0), stable_uuid("abc", "track", 0));
}

TEST(CapCutDocument, WritesCompactSortedWithNumberKinds) {
    TempDir dir;
    // The keys are set out of order and come out sorted, in the nested object as well, where "_a"
    // goes before "b". The integer 1 and the floating 1.0 stay distinct, the largest unsigned
    // number is written in full, and NaN, which JSON cannot express, becomes null.
    Doc o = Doc::object();
    o["type"] = "x";
    o["id"] = Doc{{"b", 1}, {"_a", 1.0}};
    o["duration"] = std::numeric_limits<uint64_t>::max();
    o["bad"] = std::nan("");
    o["neg"] = int64_t{-7};
    ASSERT_TRUE(write_json_file(dir / "a.json", o));
    EXPECT_EQ(read_file(dir / "a.json"),
              R"({"bad":null,"duration":18446744073709551615,"id":{"_a":1.0,"b":1},"neg":-7,"type":"x"})");
    // The parent folder is not created on the way; its absence comes back as an error value.
    auto bad = write_json_file(dir / "missing" / "a.json", o);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("could not write ")) << bad.error();
}

TEST(CapCutDocument, ParseRefusesByteOrderMarkAndTellsWhere) {
    EXPECT_TRUE(parse_document(" {\"a\":[1]}\n"));
    auto bom = parse_document("\xEF\xBB\xBF{}");
    ASSERT_FALSE(bom);
    auto bad = parse_document("{\n  \"a\": x}");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().ends_with(" at line 2 column 8")) << bad.error();
}

TEST(CapCutRecords, RepeatPiecesCases) {
    struct Case {
        // Start is the in-point in a file of the given length, and a length of 0 means unknown. In
        // every case the lengths of the pieces plus the unfilled rest add up to what was wanted: 4
        // of 10 for 25 gives 6 + 10 + 9, or 6 with 19 unfilled when looping is off.
        uint64_t start, length, wanted;
        bool no_loop;
        std::vector<Piece> pieces;
        uint64_t unfilled;
    };
    const Case cases[] = {
        {5, 0, 30, false, {{5, 30}}, 0},                     // unknown length
        {4, 10, 25, false, {{4, 6}, {0, 10}, {0, 9}}, 0},    // loops from the start
        {4, 10, 25, true, {{4, 6}}, 19},                     // no loop: the rest stays unfilled
        {0, 10, 30, false, {{0, 10}, {0, 10}, {0, 10}}, 0},  // no empty fourth piece
        {12, 10, 5, false, {}, 5},                           // in-point past the end
        {3, 10, 7, false, {{3, 7}}, 0},                      // exactly the rest
        {0, 10, 0, false, {{0, 0}}, 0},                      // zero length
    };
    for (const auto& c : cases) {
        auto r = repeat_pieces(c.start, c.length, c.wanted, c.no_loop);
        EXPECT_EQ(r.pieces, c.pieces) << c.start << " " << c.length << " " << c.wanted;
        EXPECT_EQ(r.unfilled, c.unfilled);
    }
}

TEST(CapCutRecords, VideoSegmentPlacementAndDefaults) {
    // Without a placement the picture is centred at full size and opacity.
    Doc plain = video_segment_json("s", "m", {"e1", "e2"}, 1, 2, 3, 2, 0, 0, std::nullopt);
    EXPECT_EQ(plain.size(), 51u);
    EXPECT_EQ(plain["clip"].dump(), R"({"alpha":1.0,"flip":{"horizontal":false,"vertical":false},"rotation":0.0,)"
                                    R"("scale":{"x":1.0,"y":1.0},"transform":{"x":0.0,"y":0.0}})");
    EXPECT_EQ(plain["uniform_scale"].dump(), R"({"on":true,"value":1.0})");
    EXPECT_EQ(plain["extra_material_refs"].dump(), R"(["e1","e2"])");
    EXPECT_EQ(plain["target_timerange"].dump(), R"({"duration":2,"start":1})");
    // The keys are sorted, so the first one is the alphabetically first and not the first one set.
    EXPECT_EQ(plain.begin().key(), "caption_info");

    // Placements run from 0 to 1 with the origin at the top left, while the draft runs from -1 to
    // 1 with y pointing up. So 0, 0 becomes -1, 1, and a y of 1 becomes -1.
    Doc corner = video_segment_json("s", "m", {}, 0, 0, 0, 0, 1, 1, Placement{0, 0, 0.5, 0.3});
    EXPECT_EQ(corner["clip"]["transform"].dump(), R"({"x":-1.0,"y":1.0})");
    EXPECT_EQ(corner["clip"]["scale"].dump(), R"({"x":0.5,"y":0.5})");
    // A NaN in x is written as null and leaves y as it should be.
    Doc nan_x = video_segment_json("s", "m", {}, 0, 0, 0, 0, 1, 1, Placement{std::nan(""), 1, 1, 1});
    EXPECT_EQ(nan_x["clip"]["transform"].dump(), R"({"x":null,"y":-1.0})");
}

TEST(CapCutRecords, AudioSegmentVolumes) {
    struct Case {
        double volume;
        const char* volume_text;
        const char* last_text;
    };
    // The last nonzero volume repeats the volume if that is above zero and is 1.0 otherwise. NaN
    // is not above zero and gives 1.0; infinity is, but it cannot be written as a number and ends
    // up null.
    const Case cases[] = {{0.0, "0.0", "1.0"},
                          {0.4, "0.4", "0.4"},
                          {-2.0, "-2.0", "1.0"},
                          {std::nan(""), "null", "1.0"},
                          {INFINITY, "null", "null"}};
    for (const auto& c : cases) {
        Doc seg = audio_segment_json("s", "m", {}, 0, 0, 0, 0, c.volume, 3);
        EXPECT_EQ(seg["volume"].dump(), c.volume_text);
        EXPECT_EQ(seg["last_nonzero_volume"].dump(), c.last_text);
        EXPECT_EQ(seg.size(), 50u);
        EXPECT_FALSE(seg.contains("segment_color_tag"));
        // The index passed in is 3, yet this field stays 0 for sounds.
        EXPECT_EQ(seg["render_index"].dump(), "0");
        EXPECT_EQ(seg["clip"].dump(), "null");
        EXPECT_EQ(seg["enable_lut"].dump(), "false");
    }
}

TEST(CapCutRecords, AudioItemLoopsWithFadesAndSaturates) {
    // The probe is found under the path with backslashes, as the request gives it. The slashes
    // change when the path is written into the material, so a lookup after that step would miss.
    MediaProbes probes{{"C:\\media\\bed.mp3", MediaProbe{10000, 0, 0, true}}};
    DraftMaterials m;
    std::vector<Doc> segments;
    // The caller keeps this counter across sounds. It goes up by one for each piece, and the ids
    // are made from it, so resetting it within a draft would repeat ids.
    uint64_t counter = 0;
    // From 4 s into a 10 s file, 25 s is filled as 6 + 10 + 9, so the second piece starts at 6 s.
    Sound s{"C:\\media\\bed.mp3", 0, 25000, 4000, 0.5, 0, 2000, true, 3};
    audio_item(counter, "p", m, segments, s, probes);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(counter, 3u);
    EXPECT_EQ(segments[1]["target_timerange"].dump(), R"({"duration":10000000,"start":6000000})");
    EXPECT_EQ(segments[2]["source_timerange"].dump(), R"({"duration":9000000,"start":0})");
    EXPECT_EQ(segments[2]["extra_material_refs"].size(), 6u);
    // The fade comes last, behind the five references a sound without fades has, and its id uses
    // the number of its piece.
    EXPECT_EQ(segments[2]["extra_material_refs"][5], stable_uuid("p", "a-fade", 3));
    EXPECT_EQ(m.audio_fades.size(), 3u);
    EXPECT_EQ(m.audio_fades[0]["fade_out_duration"].dump(), "2000000");
    EXPECT_EQ(m.audios[0]["path"], "C:/media/bed.mp3");
    EXPECT_EQ(m.audios[0]["name"], "bed.mp3");
    EXPECT_EQ(m.audios[0]["duration"].dump(), "10000000");
    EXPECT_EQ(m.audios[0].size(), 62u);

    // In-point past the end: nothing at all; unknown file: one piece, no fade record.
    audio_item(counter, "p", m, segments, Sound{"C:\\media\\bed.mp3", 0, 100, 10000, 1, 0, 0, true, 3}, probes);
    // An in-point of 10000 is exactly the end of the file, which already counts as past it, so the
    // counter does not move.
    EXPECT_EQ(counter, 3u);
    // This start would overflow when turned into microseconds and has to stop at the largest value
    // instead of wrapping round.
    audio_item(counter, "p", m, segments, Sound{"x.wav", UINT64_MAX / 10, 5, 0, 1, 0, 0, false, 3}, probes);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[3]["target_timerange"]["start"].dump(), "18446744073709551615");
    EXPECT_EQ(segments[3]["extra_material_refs"].size(), 5u);
    EXPECT_EQ(m.audios[3]["duration"].dump(), "0");
}

TEST(CapCutRecords, VideoMaterialAndMaterialsObject) {
    // "Video" with a capital does not count as a video. A photo ignores the probed 5 s and gets a
    // fixed length of 10800 s, which is 3 hours.
    Doc photo = video_material_json("id", "C:\\media/a.png", "Video", MediaProbe{5000, 640, 480, true});
    EXPECT_EQ(photo.size(), 68u);
    EXPECT_EQ(photo["type"], "photo");
    EXPECT_EQ(photo["duration"].dump(), "10800000000");
    EXPECT_EQ(photo["path"], "C:/media/a.png");
    EXPECT_EQ(photo["material_name"], "a.png");
    EXPECT_EQ(photo["has_audio"], true);
    // The length is capped instead of wrapping, and a path ending in a slash leaves an empty name.
    Doc clip = video_material_json("id", "dir/", "video", MediaProbe{UINT64_MAX / 100, 1, 2, false});
    EXPECT_EQ(clip["type"], "video");
    EXPECT_EQ(clip["duration"].dump(), "18446744073709551615");
    EXPECT_EQ(clip["material_name"], "");

    DraftMaterials m;
    auto ids = video_extra_materials(m, "p", 1);
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 6u);
    // The same seed and number give the same ids, but the records are added a second time, which
    // is why there are two canvases below. Call this once for each piece.
    EXPECT_EQ(ids, video_extra_materials(m, "p", 1));
    // The materials are handed over here, so m must not be read after this line.
    Doc all = materials_json(std::move(m));
    EXPECT_EQ(all.size(), 55u);
    EXPECT_EQ(all["canvases"].size(), 2u);
    EXPECT_EQ(all["audios"].size(), 0u);
    EXPECT_NE(all["canvases"][0].dump().find("\"blur\":0.0"), std::string::npos);
    EXPECT_NE(all["material_colors"][0].dump().find("\"gradient_angle\":90.0"), std::string::npos);
    // With no materials the object has the same 55 keys, so an unused kind is still written.
    EXPECT_EQ(materials_json({}).size(), 55u);
}

}  // namespace
}  // namespace lumarro::capcut
