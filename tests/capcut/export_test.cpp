// capcut_status and capcut_export end to end against a drafts folder in a
// temporary LOCALAPPDATA, with real pictures, a real clip and ffmpeg.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

#include "capcut/export.hpp"
#include "capcut/installed.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using capcut::Doc;
using testing::call;
using testing::read_file;
using testing::write_file;

// The place below LOCALAPPDATA where the commands look for drafts. The tests create it themselves,
// because a missing folder counts as CapCut not being installed.
fs::path drafts_below(const fs::path& local) { return local / "CapCut/User Data/Projects/com.lveditor.draft"; }

// Tells whether the text has no white space outside strings. The escaped flag matters for a string
// such as "a\" b": the quote after the backslash does not end it, so the space behind it is still
// inside. Nothing else is checked, so broken JSON or an empty text can pass; callers parse the
// text as well.
bool compact(const std::string& text) {
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            return false;
        }
    }
    return true;
}

TEST(CapCutExport, WritesRegistersAndAnswers) {
    testing::TestApp app;
    fs::path local = app.dir / "local";
    // Must stay alive until the last call of the test, since each command finds the drafts folder
    // through this variable.
    testing::ScopedEnv env("LOCALAPPDATA", local.c_str());
    fs::path drafts = drafts_below(local);
    // An earlier draft for the export to take its identity from. It names no operating system, so
    // that value has to come from the defaults.
    write_file(drafts / "old" / "draft_content.json",
               R"({"new_version":"150.0.0","version":5,"platform":{"app_version":"8.1.0","app_id":3}})");
    // The list is laid out by hand with line breaks and unsorted keys, so that rewriting it shows.
    // It holds an entry with the id of this export and an extra key "x", ids that are numbers
    // instead of text, and an unrelated object that has to survive.
    const std::string list_before =
        "{\n  \"all_draft_store\": [\n    {\"draft_id\": \"A\"},\n"
        "    {\"draft_id\": \"LU-p1\", \"x\": 1},\n    {\"draft_id\": 5}\n  ],\n"
        "  \"draft_ids\": [\"A\", 7],\n  \"zz\": {\"b\": 1, \"a\": 2}\n}\n";
    write_file(drafts / "root_meta_info.json", list_before);

    fs::path src = app.dir / "src";
    testing::make_picture(src / "pic.png", 64, 36, {10, 20, 30});
    // Makes a 1.2 s clip of 64 by 48 with a tone as sound. At 10 frames a second that is exactly
    // 12 frames, so the lengths expected below come out as round numbers.
    ASSERT_EQ(0, std::system(fmt::format("ffmpeg -loglevel error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=10 "
                                         "-f lavfi -i sine=duration=1.2 -t 1.2 -shortest -pix_fmt yuv420p {}",
                                         (src / "clip.mp4").string())
                                 .c_str()));
    auto resources = app.host.resource_dir();
    ASSERT_TRUE(resources);
    fs::path library = *resources / "resources" / "sfx";
    write_file(library / "CREDITS.txt", "x");
    ASSERT_EQ(0, std::system(fmt::format("ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=duration=0.5 {}",
                                         (library / "hit.wav").string())
                                 .c_str()));
    // This file lies outside the library. The second cue names such a path by climbing up from the
    // library folder, and it has to be counted as not found.
    write_file(app.dir / "escape.wav", "not in the library");

    // Doubled braces are literal ones for fmt, and {0} is the source folder. The scenes last 2 + 3
    // + 1 s: the second outlasts its 1.2 s clip and holds the last frame, the third has no
    // picture. Captions are switched off, but the first scene has a spoken word for the subtitle
    // file.
    std::string req = fmt::format(
        R"({{"req":{{"projectId":"p1","name":"  My Film: Part 1/2  ","copyMedia":true,"request":{{
          "fps":30,"width":1280,"height":720,"outPath":"x.mp4",
          "scenes":[{{"visualPath":"{0}/pic.png","visualKind":"image","durationMs":2000,
                      "words":[{{"word":"Hello","startMs":0,"endMs":500}}]}},
                    {{"visualPath":"{0}/clip.mp4","visualKind":"video","durationMs":3000,"holdLast":true}},
                    {{"visualKind":"image","durationMs":1000}}],
          "caption":{{"enabled":false,"font":"","size":0,"color":"","outlineColor":"","outlineSize":0,"position":"",
                     "wordsPerCaption":3,"highlightCurrentWord":false,"highlightStyle":"","highlightColor":"",
                     "highlightBgColor":""}},
          "sfx":{{"volume":1.0,"cues":[{{"file":"hit.wav","startMs":100}},
                                       {{"file":"../../../escape.wav","startMs":0}}]}}
        }}}}}})",
        src.string());
    auto answer = call(app.dispatcher, "capcut_export", req);
    ASSERT_TRUE(answer.ok) << answer.text;
    // The outer spaces are trimmed, and the colon and the slash each become an underscore, so the
    // name stays a single folder.
    fs::path draft = drafts / "My Film_ Part 1_2";
    auto value = answer.value();
    std::vector<std::string> keys;
    // The keys are collected in the order they were written, which is not alphabetical here.
    // Reordering the answer's fields therefore fails the test.
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"folder", "name", "registered", "srtPath", "notes"}));
    EXPECT_EQ(value["folder"], draft.string());
    EXPECT_EQ(value["name"], "My Film_ Part 1_2");
    EXPECT_EQ(value["registered"], true);
    EXPECT_EQ(value["srtPath"], (draft / "My Film_ Part 1_2.srt").string());
    // One note for the scene without picture and one for the cue outside the library; hit.wav was
    // found and adds none.
    ASSERT_EQ(value["notes"].size(), 2u) << answer.text;
    EXPECT_TRUE(value["notes"][0].get<std::string>().starts_with("1 shot(s) had no picture yet"));
    EXPECT_EQ(value["notes"][1], "1 sound effect(s) could not be found in the library.");

    // Fixed files and folders.
    EXPECT_EQ(fs::file_size(draft / "draft_biz_config.json"), 0u);
    EXPECT_EQ(read_file(draft / "draft_agency_config.json"),
              R"({"marketing_info":{"marketing_type":"none"},"materials":[],"tab_name":""})");
    EXPECT_EQ(fs::file_size(draft / "draft_agency_config.json"), 73u);
    for (const char* sub : {"Resources", "common_attachment", "matting", "smart_crop", "subdraft"})
        EXPECT_TRUE(fs::is_directory(draft / sub)) << sub;
    EXPECT_TRUE(fs::is_regular_file(draft / "media" / "pic.png"));
    EXPECT_TRUE(fs::is_regular_file(draft / "media" / "clip.mp4"));
    // The request names neither this picture nor black.png. The export makes both itself, to hold
    // the clip and to fill the scene without picture.
    EXPECT_TRUE(fs::is_regular_file(draft / "media" / "clip.lastframe.jpg"));
    EXPECT_TRUE(fs::is_regular_file(draft / "media" / "black.png"));
    // Subtitle lines end in CR LF, and the first cue starts at time zero.
    EXPECT_TRUE(read_file(draft / "My Film_ Part 1_2.srt").starts_with("1\r\n00:00:00,000 --> "));

    // The content document: identity from the old draft, media from the copies, the clip held on its last frame.
    std::string content_text = read_file(draft / "draft_content.json");
    EXPECT_TRUE(compact(content_text));
    Doc content = Doc::parse(content_text);
    EXPECT_EQ(content["platform"]["app_version"], "8.1.0");
    // The old draft has no "os", so a single missing field falls back to its default while the
    // fields beside it are still taken over.
    EXPECT_EQ(content["platform"]["os"], "windows");
    EXPECT_EQ(content["new_version"], "150.0.0");
    EXPECT_EQ(content["version"], 5);
    const Doc& main = content["tracks"][0]["segments"];
    ASSERT_EQ(main.size(), 4u);  // picture, clip, its last frame, black
    // The clip covers 1.2 s of its 3 s scene and the still of its last frame the other 1.8 s. With
    // the 2 s picture and 1 s of black this makes the 6 s checked at the end.
    EXPECT_EQ(main[1]["target_timerange"]["duration"], 1200000);
    EXPECT_EQ(main[2]["target_timerange"]["duration"], 1800000);
    const Doc& videos = content["materials"]["videos"];
    // With copyMedia set, the draft refers to the copies in its own media folder and not to the
    // source files.
    EXPECT_EQ(videos[0]["path"], (draft / "media" / "pic.png").string());
    EXPECT_EQ(videos[0]["width"], 64);
    EXPECT_EQ(videos[1]["type"], "video");
    EXPECT_EQ(videos[1]["duration"], 1200000);
    EXPECT_EQ(videos[1]["width"], 64);
    EXPECT_EQ(videos[1]["has_audio"], true);
    EXPECT_EQ(videos[2]["material_name"], "clip.lastframe.jpg");
    EXPECT_EQ(videos[3]["material_name"], "black.png");
    // The black picture has the width of the request, 1280, not the 64 of the source media.
    EXPECT_EQ(videos[3]["width"], 1280);
    ASSERT_EQ(content["tracks"].size(), 2u);
    // The cue gives no length, so the whole 0.5 s file is used.
    EXPECT_EQ(content["tracks"][1]["segments"][0]["target_timerange"]["duration"], 500000);
    EXPECT_EQ(content["materials"]["audios"][0]["path"], (draft / "media" / "hit.wav").string());
    EXPECT_EQ(content["duration"], 6000000);

    Doc meta = Doc::parse(read_file(draft / "draft_meta_info.json"));
    // The id is the project id behind "LU-". It is the key by which a later export recognizes both
    // its folder and its entry in the list.
    EXPECT_EQ(meta["draft_id"], "LU-p1");
    EXPECT_EQ(meta["draft_name"], "My Film_ Part 1_2");
    EXPECT_EQ(meta["tm_duration"], 6000000);
    EXPECT_EQ(meta["draft_root_path"], drafts.string());

    // The project list: the entry replaced in place, the id added once, the rest kept, compact and sorted.
    EXPECT_EQ(read_file(drafts / "root_meta_info.json.bak"), list_before);
    std::string list_text = read_file(drafts / "root_meta_info.json");
    EXPECT_TRUE(compact(list_text));
    Doc list = Doc::parse(list_text);
    // There are still three entries: the one with the same id was replaced at its position, and
    // the entry whose id is a number did no harm.
    ASSERT_EQ(list["all_draft_store"].size(), 3u);
    EXPECT_EQ(list["all_draft_store"][1]["draft_fold_path"], draft.string());
    // The old entry's extra key is gone, so the entry is replaced as a whole and not merged.
    EXPECT_FALSE(list["all_draft_store"][1].contains("x"));
    // The new id goes to the end, and the 7, which is not text, is kept as it was.
    EXPECT_EQ(list["draft_ids"].dump(), R"(["A",7,"LU-p1"])");
    EXPECT_NE(list_text.find(R"("zz":{"a":2,"b":1})"), std::string::npos);

    // Exporting again writes into the same folder and keeps one entry.
    auto again = call(app.dispatcher, "capcut_export", req);
    // The folder now holds a draft_meta_info.json with this project's id, so the export takes it
    // as its own instead of moving on to "My Film_ Part 1_2 (2)".
    ASSERT_TRUE(again.ok) << again.text;
    list = Doc::parse(read_file(drafts / "root_meta_info.json"));
    EXPECT_EQ(list["all_draft_store"].size(), 3u);
    EXPECT_EQ(list["draft_ids"].dump(), R"(["A",7,"LU-p1"])");

    // The newest draft cannot be read, because 1e999 is beyond the range of a double. It is passed
    // over, and the version comes from a readable draft; the exported one carries 8.1.0 as well as
    // the old one.
    write_file(drafts / "newer" / "draft_content.json", R"({"platform":{"app_version":"9.9"},"version":1e999})");
    auto status = call(app.dispatcher, "capcut_status");
    ASSERT_TRUE(status.ok) << status.text;
    // The whole text is compared, so the order of the keys and the lack of spaces count too. The
    // path is inserted without JSON escaping, which works for a path without quotes or
    // backslashes.
    EXPECT_EQ(status.text, fmt::format(R"({{"draftDir":"{}","appVersion":"8.1.0"}})", drafts.string()));
}

TEST(CapCutExport, RefusalsAndNotInstalled) {
    testing::TestApp app;
    // The fields of a request other than its scene list, which is put in front of them as an empty
    // array.
    const std::string scenes = R"("fps":30,"width":64,"height":64,"outPath":"x","caption":{"enabled":false,"font":"",)"
                               R"("size":0,"color":"","outlineColor":"","outlineSize":0,"position":"",)"
                               R"("wordsPerCaption":1,"highlightCurrentWord":false,"highlightStyle":"",)"
                               R"("highlightColor":"","highlightBgColor":""})";
    std::string no_scenes = R"({"req":{"projectId":"p","name":"n","request":{"scenes":[],)" + scenes + "}}}";
    {
        testing::ScopedEnv env("LOCALAPPDATA", nullptr);
        EXPECT_EQ(call(app.dispatcher, "capcut_status").text, R"({"draftDir":null,"appVersion":null})");
        // This request has no scenes either, so the answer shows that the drafts folder is checked
        // before the scenes are.
        auto a = call(app.dispatcher, "capcut_export", no_scenes);
        EXPECT_EQ(a.text, "CapCut does not seem to be installed \u2014 no drafts folder was found.");
    }
    fs::path local = app.dir / "local";
    testing::ScopedEnv env("LOCALAPPDATA", local.c_str());
    // A plain file at the right path is not a drafts folder and gives the same answer as nothing
    // at all.
    write_file(drafts_below(local), "a file, not a folder");
    EXPECT_EQ(call(app.dispatcher, "capcut_status").text, R"({"draftDir":null,"appVersion":null})");
    // The file has to go first, because a directory cannot be created over it.
    fs::remove(drafts_below(local));
    fs::create_directories(drafts_below(local));
    // A drafts folder without drafts counts as installed, with the default version.
    EXPECT_EQ(call(app.dispatcher, "capcut_status").value()["appVersion"], "9.3.0");
    auto a = call(app.dispatcher, "capcut_export", no_scenes);
    EXPECT_EQ(a.text, "there is nothing to export yet");
    // The refusal comes before anything is written, so not even an empty draft folder is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(drafts_below(local)), fs::directory_iterator()), 0);
    // An array of six values in place of the request object has to fail. The wording is left open.
    auto six = call(app.dispatcher, "capcut_export", R"({"req":[{}, "p", "n", false, null, 1]})");
    EXPECT_FALSE(six.ok);
}

// A draft folder, or its media folder, that is a link to another place: the
// export refuses and writes nothing there.
TEST(CapCutExport, DraftFoldersThatAreLinksAreRefused) {
    testing::TestApp app;
    fs::path local = app.dir / "local";
    testing::ScopedEnv env("LOCALAPPDATA", local.c_str());
    fs::path drafts = drafts_below(local);
    fs::path outside = app.dir / "outside";
    write_file(outside / "draft_content.json", "someone else's file");
    // Clip is a real folder, so the link can be placed one level deeper, at its media folder.
    fs::create_directories(drafts / "Clip");
    fs::create_directory_symlink(outside, drafts / "Film");
    fs::create_directory_symlink(outside, drafts / "Clip" / "media");
    testing::make_picture(app.dir / "pic.png", 16, 16, {10, 20, 30});
    // Each draft name is paired with the link that the message has to name: the draft folder
    // itself, or the media folder inside a real one.
    for (const auto& [name, link] :
         {std::pair{"Film", drafts / "Film"}, std::pair{"Clip", drafts / "Clip" / "media"}}) {
        // copyMedia is set because the media folder is where the copies go, and the second case
        // depends on that folder being used.
        std::string req = fmt::format(
            R"({{"req":{{"projectId":"p1","name":"{}","copyMedia":true,"request":{{
              "fps":30,"width":64,"height":64,"outPath":"x.mp4",
              "scenes":[{{"visualPath":"{}","visualKind":"image","durationMs":1000}}],
              "caption":{{"enabled":false,"font":"","size":0,"color":"","outlineColor":"","outlineSize":0,
                         "position":"","wordsPerCaption":3,"highlightCurrentWord":false,"highlightStyle":"",
                         "highlightColor":"","highlightBgColor":""}}}}}}}})",
            name, (app.dir / "pic.png").string());
        auto answer = call(app.dispatcher, "capcut_export", req);
        EXPECT_EQ(answer.text, "refused: " + link.string() +
                                   " is a link, and files are only written or removed in real folders inside "
                                   "CapCut's drafts folder");
        // Looking in the target folder itself shows a write that went through the link: the old
        // file would have changed, or there would be a second one.
        EXPECT_EQ(read_file(outside / "draft_content.json"), "someone else's file");
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    }
    // A refused draft must not be put into the project list, so no list has been created.
    EXPECT_FALSE(fs::exists(drafts / "root_meta_info.json"));
}

// The id in draft_meta_info.json decides whose folder it is. Film has another id, so the search
// goes on to "Film (2)", which is still free. Once that belongs to LU-q and "Film (3)" to LU-p,
// LU-p gets the third back.
TEST(CapCutExport, AnotherDraftsFolderIsLeftAlone) {
    testing::TempDir dir;
    write_file(dir / "Film" / "draft_meta_info.json", R"({"draft_id":"9F2C-CAPCUT"})");
    write_file(dir / "Film" / "draft_content.json", "user's own draft");
    EXPECT_EQ(free_draft_name(dir.path(), "Film", "LU-p"), "Film (2)");
    write_file(dir / "Film (2)" / "draft_meta_info.json", R"({"draft_id":"LU-q"})");
    write_file(dir / "Film (3)" / "draft_meta_info.json", R"({"draft_id":"LU-p"})");
    EXPECT_EQ(free_draft_name(dir.path(), "Film", "LU-p"), "Film (3)");
    // Asked with the id that Film holds, the search stops at the first name.
    EXPECT_EQ(free_draft_name(dir.path(), "Film", "9F2C-CAPCUT"), "Film");
    // A folder without draft_meta_info.json has no owner and may be used under its own name.
    fs::create_directories(dir / "Empty");
    EXPECT_EQ(free_draft_name(dir.path(), "Empty", "LU-p"), "Empty");
}

// Spaces are trimmed at both ends, but a tab is not and becomes an underscore. Each refused
// character gives one underscore, so "***" gives three. Dots are replaced as well, which keeps
// ".." from naming the parent folder. Letters and digits beyond ASCII stay byte for byte. A name
// of spaces alone ends up empty.
TEST(CapCutExport, CleansDraftNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"  My Film: Part 1/2  ", "My Film_ Part 1_2"},
        {"", ""},
        {"   ", ""},
        {"\t", "_"},
        {"a.b", "a_b"},
        {"***", "___"},
        {"..", "__"},
        {"Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 x\xC2\xB2", "Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 x\xC2\xB2"},
        {"C:\\drafts\\x", "C__drafts_x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(clean_draft_name(in), out) << in;
}

TEST(CapCutExport, RegistrationFailuresLeaveTheListAlone) {
    testing::TempDir dir;
    struct Case {
        std::string list;
        std::string reason_start;
    };
    // The first four texts fail to parse: broken JSON, a byte order mark, a number too large and
    // nesting too deep. The text before the brackets takes 19 characters, so column 147 is the
    // 128th bracket. The last three are valid JSON, but not an object with an array in
    // all_draft_store.
    const Case cases[] = {
        {"{\"all_draft_store\": [}", "CapCut's project list could not be read: "},
        {"\xEF\xBB\xBF{\"all_draft_store\":[]}", "CapCut's project list could not be read: "},
        {R"({"all_draft_store":[{"duration":1e999}]})", "CapCut's project list could not be read: number overflow"},
        {"{\"all_draft_store\":" + std::string(200, '[') + std::string(200, ']') + "}",
         "CapCut's project list could not be read: recursion limit exceeded at line 1 column 147"},
        {R"({"all_draft_store":{}})", "CapCut's project list is not in the expected shape"},
        {R"([1,2])", "CapCut's project list is not in the expected shape"},
        {"null", "CapCut's project list is not in the expected shape"},
    };
    for (const auto& c : cases) {
        write_file(dir / "root_meta_info.json", c.list);
        // A note from before the call shows that the failure is appended and does not replace what
        // is there.
        std::vector<std::string> notes{"earlier"};
        EXPECT_FALSE(register_in_project_list(dir.path(), "/d/x", "/d", "x", "LU-p", 1, notes));
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_TRUE(notes[1].starts_with("The draft was written but could not be added to CapCut's project list (" +
                                         c.reason_start))
            << notes[1];
        EXPECT_TRUE(notes[1].ends_with("). Close CapCut and export again."));
        // The list keeps its bytes, yet the backup is there, so it is made even when the list
        // turns out to be unusable. Every case has a different text, so the backup must be renewed
        // each time.
        EXPECT_EQ(read_file(dir / "root_meta_info.json"), c.list);
        EXPECT_EQ(read_file(dir / "root_meta_info.json.bak"), c.list);
    }
    std::vector<std::string> notes;
    // The stray x is the third character of the third line; lines and columns are both counted
    // from 1.
    write_file(dir / "root_meta_info.json", "{\n\"all_draft_store\": [\n  x]}");
    register_in_project_list(dir.path(), "/d/x", "/d", "x", "LU-p", 1, notes);
    EXPECT_NE(notes.at(0).find(" at line 3 column 3"), std::string::npos) << notes[0];

    // A missing list starts fresh without a backup; a missing draft_ids becomes null.
    fs::remove(dir / "root_meta_info.json");
    // The backup of the last failed case must go too, or the check that a fresh list makes none
    // would fail.
    fs::remove(dir / "root_meta_info.json.bak");
    notes.clear();
    ASSERT_TRUE(register_in_project_list(dir.path(), "C:\\d/x", "C:\\d", "x", "LU-p", 1, notes));
    Doc fresh = Doc::parse(read_file(dir / "root_meta_info.json"));
    EXPECT_EQ(fresh.size(), 3u);
    // The root path is stored as given, with its backslash, while the paths in the entry use
    // forward slashes.
    EXPECT_EQ(fresh["root_path"], "C:\\d");
    EXPECT_EQ(fresh["draft_ids"].dump(), R"(["LU-p"])");
    EXPECT_EQ(fresh["all_draft_store"][0]["draft_json_file"], "C:/d/x/draft_content.json");
    EXPECT_FALSE(fs::exists(dir / "root_meta_info.json.bak"));
    // Unlike a fresh list, one that exists without draft_ids does not get the new id there, though
    // the call still succeeds.
    write_file(dir / "root_meta_info.json", R"({"all_draft_store":[]})");
    ASSERT_TRUE(register_in_project_list(dir.path(), "/d/x", "/d", "x", "LU-p", 1, notes));
    EXPECT_TRUE(Doc::parse(read_file(dir / "root_meta_info.json"))["draft_ids"].is_null());
}

TEST(CapCutExport, ReadsFfmpegReports) {
    // The codec tag 0x31637661 and the 0x10 behind it also look like a width, an x and a height.
    // The size has to come from 1280x720, and 4.50 s has to become 4500 ms.
    auto p = probe_from_ffmpeg_report(
        "  Duration: 00:00:04.50, start: 0.000000, bitrate: 1 kb/s\n"
        "  Stream #0:0: Video: h264 (avc1 / 0x31637661), 0x10, yuv420p, 1280x720 [SAR 1:1], 25 fps\n"
        "  Stream #0:1: Audio: aac, 44100 Hz\n");
    EXPECT_EQ(p, (capcut::MediaProbe{4500, 1280, 720, true}));
    // A report without a video stream gives width and height 0.
    EXPECT_EQ(probe_from_ffmpeg_report("  Duration: 00:00:01.00,\n Stream #0:0: Audio: pcm\n"),
              (capcut::MediaProbe{1000, 0, 0, true}));
    std::vector<std::string> list;
    // Empty paths and repeats are dropped, and the rest keep the order in which they first came.
    for (const char* p : {"a", "", "b", "a"}) push_unique_path(list, p);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
}

TEST(CapCutExport, IdentityFromTheNewestReadableDraft) {
    testing::TempDir dir;
    // Writing a file sets its time to now, so the time is moved back afterwards. A smaller age
    // means a newer draft.
    auto at = [&](const char* name, const std::string& text, int age_s) {
        write_file(dir / name / "draft_content.json", text);
        fs::last_write_time(dir / name / "draft_content.json",
                            fs::file_time_type::clock::now() - std::chrono::seconds(age_s));
    };
    // This is the oldest draft but the only readable one, so it is used. The empty app_source is
    // present and kept, the app_id of 1.5 is not a whole number and gives way to the default, and
    // so does the absent new_version.
    at("old", R"({"version":-7,"platform":{"app_version":"7.0","os":"mac","app_id":1.5,"app_source":""}})", 100);
    at("broken", "{not json", 10);
    at("bad_utf8", "{\"new_version\":\"\xFF\"}", 5);
    write_file(dir / "root_meta_info.json", "{}");
    auto id = capcut::capcut_identity(dir.path());
    EXPECT_EQ(id.version, -7);
    EXPECT_EQ(id.app_version, "7.0");
    EXPECT_EQ(id.os, "mac");
    EXPECT_EQ(id.app_source, "");
    EXPECT_EQ(id.app_id, 359289);
    EXPECT_EQ(id.new_version, "183.0.0");
    // Numbers beyond the double range and deep nesting are unreadable drafts,
    // not failures of the command.
    at("overflow", R"({"platform":{"app_version":"1e999"},"version":1e999})", 3);
    at("deep", std::string(100000, '[') + std::string(100000, ']'), 2);
    EXPECT_EQ(capcut::capcut_identity(dir.path()).app_version, "7.0");
    // This text is valid JSON, so the draft counts as readable and ends the search, although an
    // array has no fields. The defaults apply, not the values of the next older draft.
    at("newest", R"([1])", 1);
    EXPECT_EQ(capcut::capcut_identity(dir.path()).app_version, "9.3.0");
    // The number fits an unsigned 64-bit integer but not a signed one, so the default version is
    // used and not a wrapped negative value.
    auto big = capcut::identity_from_document(Doc::parse(R"({"version":18446744073709551615})"));
    EXPECT_EQ(big.version, 360000);
}

}  // namespace
}  // namespace lumarro
