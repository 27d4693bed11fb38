// Timeline placement, notes and the content, meta and project-list documents of a CapCut draft.
#include <gtest/gtest.h>

#include "../ass/golden.hpp"
#include "capcut/draft.hpp"

namespace lumarro::capcut {
namespace {

// Times go in as milliseconds while the drafts hold microseconds, so 4000 here is 4000000 in the
// expected spans. A missing path and an empty path are different inputs, and the tests below use
// both.
render::RenderScene scene(std::optional<std::string> path, std::string kind, uint64_t ms, bool hold = false,
                          uint64_t in_ms = 0) {
    render::RenderScene s;
    s.visual_path = std::move(path);
    s.visual_kind = std::move(kind);
    s.duration_ms = ms;
    s.hold_last = hold;
    s.source_in_ms = in_ms;
    return s;
}

// Scenes: a 4 s picture, a 3 s scene on a 2 s clip, a 2 s scene without picture;
// narration of 9.5 s and music of 4 s.
render::RenderRequest small_request() {
    render::RenderRequest r;
    r.fps = 30;
    r.width = 1920;
    r.height = 1080;
    r.scenes = {scene("/m/a.png", "image", 4000), scene("/m/b.mp4", "video", 3000), scene(std::nullopt, "image", 2000)};
    r.narration = render::NarrationSpec{"/m/voice.wav", 0, 0, 1.0, {}};
    r.music = render::MusicSpec{"/m/music.mp3", 0.3, 0.5, 0};
    return r;
}

// Each probe holds length in milliseconds, width, height and whether there is sound; pictures have
// length 0. Keys must equal the paths in the request exactly. The black picture needs its own
// entry because it is placed like any other picture.
MediaProbes small_probes() {
    return {{"/m/a.png", {0, 1920, 1080, false}},
            {"/m/b.mp4", {2000, 1280, 720, true}},
            {"/m/voice.wav", {9500, 0, 0, true}},
            {"/m/music.mp3", {4000, 0, 0, true}},
            {"/d/media/black.png", {0, 1920, 1080, false}}};
}

// Writes each segment as "start+length@source start" in microseconds, so a whole track can be
// compared in one line. The source length is not part of the text, so a wrong one would go
// unnoticed here.
std::vector<std::string> spans(const Doc& track) {
    std::vector<std::string> out;
    for (const auto& s : track["segments"])
        out.push_back(std::to_string(s["target_timerange"]["start"].get<uint64_t>()) + "+" +
                      std::to_string(s["target_timerange"]["duration"].get<uint64_t>()) + "@" +
                      std::to_string(s["source_timerange"]["start"].get<uint64_t>()));
    return out;
}

TEST(CapCutDraft, SmallRequestGivesTheGoldenDocument) {
    CapCutIdentity identity;
    // Negative values show that both numbers are carried as signed integers right through to the
    // written text.
    identity.version = -7;
    identity.app_id = -1;
    auto draft = build_draft_content(small_request(), "demo", small_probes(), {}, {}, identity,
                                     std::string("/d/media/black.png"));
    const Doc& doc = draft.content;
    EXPECT_EQ(draft.duration, 9000000u);
    EXPECT_EQ(doc["duration"].dump(), "9000000");
    ASSERT_EQ(doc["tracks"].size(), 3u);
    // The second scene wants 3 s from a 2 s clip, so the clip plays from 4 s to 6 s and starts
    // again at source 0 for the last second. The scene without picture gets the black one, from 7
    // s to 9 s.
    EXPECT_EQ(spans(doc["tracks"][0]),
              (std::vector<std::string>{"0+4000000@0", "4000000+2000000@0", "6000000+1000000@0", "7000000+2000000@0"}));
    // The scenes end at 9 s, so the 9.5 s voice is cut there. The 4 s music is repeated to the
    // same point as 4 + 4 + 1 s.
    EXPECT_EQ(spans(doc["tracks"][1]), (std::vector<std::string>{"0+9000000@0"}));
    EXPECT_EQ(spans(doc["tracks"][2]),
              (std::vector<std::string>{"0+4000000@0", "4000000+4000000@0", "8000000+1000000@0"}));
    EXPECT_EQ(doc["tracks"][1]["id"], stable_uuid("demo", "track", 100));
    EXPECT_EQ(doc["tracks"][2]["segments"][0]["track_render_index"].dump(), "3");
    // Sound segments share one running number across tracks: the voice takes 1, so the first piece
    // of music is 2. Inserting a sound earlier would change the ids of those after it.
    EXPECT_EQ(doc["tracks"][2]["segments"][0]["id"], stable_uuid("demo", "a-seg", 2));
    // Pieces on the main track are numbered from 1, and a repeat takes a number of its own, so the
    // third scene's picture is number 4.
    EXPECT_EQ(doc["tracks"][0]["segments"][3]["material_id"], stable_uuid("demo", "v-mat", 4));
    // The note is given even though the black picture filled the gap.
    ASSERT_EQ(draft.notes.size(), 1u);
    EXPECT_TRUE(draft.notes[0].starts_with("1 shot(s) had no picture yet"));
    // The key counts make a dropped or added key fail with a clear number, before the long golden
    // text is compared.
    EXPECT_EQ(doc.size(), 36u);
    EXPECT_EQ(doc["platform"], doc["last_modified_platform"]);
    EXPECT_EQ(doc["platform"]["app_id"].dump(), "-1");
    EXPECT_EQ(doc["version"].dump(), "-7");
    // Comparing the dumped text tells 30.0 from 30, which a comparison of values would treat as
    // equal.
    EXPECT_EQ(doc["fps"].dump(), "30.0");
    EXPECT_EQ(doc["config"].size(), 26u);
    EXPECT_EQ(doc["function_assistant_info"].size(), 37u);
    // Byte for byte the same on a second run, and as recorded.
    auto again = build_draft_content(small_request(), "demo", small_probes(), {}, {}, identity,
                                     std::string("/d/media/black.png"));
    EXPECT_EQ(again.content.dump(), doc.dump());
    testing::expect_golden(doc.dump(), "capcut/small_draft_content.json");
}

TEST(CapCutDraft, MainTrackFillsShortClipsAndCountsGaps) {
    // The clip is 10 s long. The paths /b.png and /p.png have no probe at all, and placing them
    // must still work.
    MediaProbes probes{{"/c.mp4", {10000, 0, 0, false}}, {"/c.last.jpg", {0, 8, 8, false}}};
    struct Case {
        render::RenderScene scene;
        std::map<std::string, std::string> last_frames;
        std::optional<std::string> black;
        // The spans expected for the scene under test, without the marker scene that is added
        // behind it in the loop.
        std::vector<std::string> spans;
        size_t notes;
    };
    // From in-point 4 s a 10 s clip has 6 s left, so 25 s is filled as 6 + 10 + 9. With hold and a
    // last frame the still covers the remaining 19 s; without one, 19 s stay empty and a note is
    // added. An in-point of 12 s lies past the end, so black fills the scene. "Video" with a
    // capital is not taken as a video and becomes one uncut piece. An empty path without a black
    // picture gives two notes.
    const Case cases[] = {
        {scene("/c.mp4", "video", 25000, false, 4000),
         {},
         {},
         {"0+6000000@4000000", "6000000+10000000@0", "16000000+9000000@0"},
         0},
        {scene("/c.mp4", "video", 25000, true, 4000),
         {{"/c.mp4", "/c.last.jpg"}},
         {},
         {"0+6000000@4000000", "6000000+19000000@0"},
         0},
        {scene("/c.mp4", "video", 25000, true, 4000), {}, {}, {"0+6000000@4000000"}, 1},
        {scene("/c.mp4", "video", 5000, false, 12000), {}, std::string("/b.png"), {"0+5000000@0"}, 0},
        {scene("/c.mp4", "Video", 25000, false, 4000), {}, {}, {"0+25000000@4000000"}, 0},
        {scene(std::string(), "image", 3000), {}, {}, {}, 2},
    };
    for (const auto& c : cases) {
        render::RenderRequest r;
        // The 1 s picture is a marker whose start shows where the timeline stands after the scene
        // under test.
        r.scenes = {c.scene, scene("/p.png", "image", 1000)};
        auto placed = place_timeline(r, "s", probes, {}, c.last_frames, c.black);
        auto got = spans(placed.tracks[0]);
        ASSERT_FALSE(got.empty());
        // The next scene starts where this one was planned to end, whatever was placed.
        EXPECT_EQ(got.back(), std::to_string(c.scene.duration_ms * 1000) + "+1000000@0");
        got.pop_back();
        EXPECT_EQ(got, c.spans) << c.scene.duration_ms;
        EXPECT_EQ(placed.notes.size(), c.notes);
    }
}

TEST(CapCutDraft, OverlaysSoundsAndNotes) {
    render::RenderRequest r;
    r.width = 720;
    r.height = 1280;
    r.scenes = {scene("/p.png", "image", 10000)};
    // The first overlay starts at 1 s and lasts 7 s on a 3 s clip, so it is repeated as 3 + 3 + 1
    // s and ends at 8 s.
    r.overlays = {render::OverlaySpec{"/o.mp4", "video", 1000, 7000, 0, 0.5, 0.5, 0.5, 0.8, 0},
                  render::OverlaySpec{"/o2.png", "image", 0, 1000, 0, 1, 1, 1, 1, 0}};
    r.narration = render::NarrationSpec{"/v.wav", 0, 0, 1.0, {{0, 1000, 0.5}}};
    r.narration_clips = {render::NarrationClipSpec{"/nc.wav", 0, 0, 1.0, ""}};
    // The first cue starts 500 ms into a 2 s file and has no length, so the remaining 1.5 s plays.
    // Its volume is 0.8 times 0.5, and as 0.5f is exact in binary the product prints as 0.4.
    r.sfx = render::SfxSpec{0.8,
                            {render::SfxCueSpec{"hit.wav", 500, 500, std::nullopt, 100, 0.5f, 0, false},
                             render::SfxCueSpec{"gone.wav", 0, 0, std::nullopt, 0, 1.0f, 0, false}}};
    // A 5 s clip from a 2 s file, looped as 2 + 2 + 1 s. It begins at 9 s and so runs 4 s past the
    // only scene.
    r.audio_clips = {render::AudioClipSpec{"/a.wav", 9000, 5000, 0, 1.0, 300, true}};
    r.caption.enabled = true;
    r.graphics.resize(2);
    MediaProbes probes{{"/o.mp4", {3000, 0, 0, false}},
                       {"/v.wav", {20000, 0, 0, true}},
                       {"/lib/hit.wav", {2000, 0, 0, true}},
                       {"/a.wav", {2000, 0, 0, true}}};
    auto draft = build_draft_content(r, "s", probes, {{"hit.wav", "/lib/hit.wav"}}, {}, {}, std::nullopt);
    const Doc& tracks = draft.content["tracks"];
    ASSERT_EQ(tracks.size(), 5u);  // main, overlay, voice, effects, clips
    EXPECT_EQ(draft.content["canvas_config"]["ratio"], "9:16");
    EXPECT_EQ(spans(tracks[1]),
              (std::vector<std::string>{"1000000+3000000@0", "4000000+3000000@0", "7000000+1000000@0", "0+1000000@0"}));
    // Overlay ids have a number range of their own: the third piece of the first overlay is 10002
    // and the first piece of the second is 10100. Repeats within the first overlay do not shift
    // the ids of the second.
    EXPECT_EQ(tracks[1]["segments"][2]["id"], stable_uuid("s", "v-seg", 10002));
    EXPECT_EQ(tracks[1]["segments"][3]["id"], stable_uuid("s", "v-seg", 10100));
    EXPECT_EQ(tracks[1]["segments"][0]["clip"]["alpha"].dump(), "0.8");
    EXPECT_EQ(spans(tracks[2]), (std::vector<std::string>{"0+10000000@0"}));  // narration clips unused
    EXPECT_EQ(spans(tracks[3]), (std::vector<std::string>{"500000+1500000@500000"}));
    EXPECT_EQ(tracks[3]["segments"][0]["volume"].dump(), "0.4");
    EXPECT_EQ(tracks[3]["segments"][0]["track_render_index"].dump(), "3");
    EXPECT_EQ(spans(tracks[4]),
              (std::vector<std::string>{"9000000+2000000@0", "11000000+2000000@0", "13000000+1000000@0"}));
    // Track ids for sound count up from 100, which the voice has; the clips are the third sound
    // track here.
    EXPECT_EQ(tracks[4]["id"], stable_uuid("s", "track", 102));
    EXPECT_EQ(draft.duration, 14000000u);  // a sound past the last scene lengthens the draft
    ASSERT_EQ(draft.notes.size(), 4u);
    EXPECT_EQ(draft.notes[0],
              "Per-scene narration levels are not carried over \u2014 the voice track is exported "
              "at one level.");
    EXPECT_EQ(draft.notes[1], "1 sound effect(s) could not be found in the library.");
    EXPECT_TRUE(draft.notes[2].starts_with("Captions are not written into the draft \u2014 CapCut"));
    EXPECT_EQ(draft.notes[3], "2 text/shape layer(s) were left out; add them in CapCut.");
}

// A shape outside the known ratios, such as 1000 by 800, is "original". A size of 0 by 0 must give
// a ratio too, not a division by zero.
TEST(CapCutDraft, CanvasRatios) {
    EXPECT_EQ(canvas_ratio(1080, 1920), "9:16");
    EXPECT_EQ(canvas_ratio(1280, 720), "16:9");
    EXPECT_EQ(canvas_ratio(500, 500), "1:1");
    EXPECT_EQ(canvas_ratio(1000, 800), "original");
    EXPECT_EQ(canvas_ratio(0, 0), "9:16");
}

TEST(CapCutDraft, MetaInformationAndListEntry) {
    // The folder path is rewritten with forward slashes while the root path keeps its backslashes.
    // The largest duration must come out whole, not rounded through a double.
    Doc meta = draft_meta_info_json("C:\\U\\Drafts/My film", "C:\\U\\Drafts", "My film", "LU-p", UINT64_MAX);
    EXPECT_EQ(meta.size(), 50u);
    EXPECT_EQ(meta["draft_fold_path"], "C:/U/Drafts/My film");
    EXPECT_EQ(meta["draft_root_path"], "C:\\U\\Drafts");
    // This value is the text "false", not a boolean.
    EXPECT_EQ(meta["draft_is_from_deeplink"], "false");
    EXPECT_EQ(meta["tm_duration"].dump(), "18446744073709551615");
    EXPECT_EQ(meta["tm_draft_create"], meta["tm_draft_modified"]);
    // Sixteen digits means microseconds since 1970; milliseconds would give thirteen.
    EXPECT_EQ(meta["tm_draft_create"].dump().size(), 16u);
    EXPECT_TRUE(meta.contains("draft_timeline_materials_size_"));
    Doc entry = project_list_entry_json("C:\\U\\Drafts/My film", "C:\\U\\Drafts", "My film", "LU-p", 5);
    EXPECT_EQ(entry.size(), 38u);
    // The cover and content paths are built on the folder path after its slashes were changed, so
    // no backslash is left in them.
    EXPECT_EQ(entry["draft_cover"], "C:/U/Drafts/My film/draft_cover.jpg");
    EXPECT_EQ(entry["draft_json_file"], "C:/U/Drafts/My film/draft_content.json");
    EXPECT_EQ(entry["streaming_edit_draft_ready"], true);
}

}  // namespace
}  // namespace lumarro::capcut
