/*
 * Checks how pictures, clips and sounds are copied into a project's refs, media and visuals
 * folders, and how they are removed again. Most tests send import or remove commands through the
 * dispatcher and then look at the folder contents; the pruning rule is also called directly on
 * made-up file names. A visual import stores a new file and then clears the scene's earlier ones,
 * so the pruning test describes which names belong to a scene, and the import test checks the same
 * rule end to end and under eight calls at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <vector>

#include "library/visual_files.hpp"
#include "support/pictures.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::read_file;
using testing::write_file;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    // The error code overload does not throw when the folder is missing; the loop then has nothing
    // to visit and the set stays empty.
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

// The failed EXPECT is recorded without leaving the caller. A null value is returned then, because
// the text of a failed answer is a sentence and not JSON.
nlohmann::json value(const testing::Answer& a) {
    EXPECT_TRUE(a.ok) << a.text;
    return a.ok ? nlohmann::json::parse(a.text) : nlohmann::json();
}

TEST(Imports, NameCopiesAfterTheirStemTimeAndExtension) {
    testing::SetUpApp app;
    testing::TempDir src;
    testing::make_picture(src / "Cat Photo.PNG", 4, 3, {10, 20, 30});
    write_file(src / "Intro Clip.MOV", "mov-bytes");
    testing::make_picture(src / "shot.JPG", 4, 3, {10, 20, 30}, ".jpg");
    write_file(src / "song.flac", "flac");

    // The stored name is a cleaned stem, "_", 13 digits for the time in milliseconds, and the
    // extension in lower case. "My cat!" is cleaned to "My_cat_", which with the separator gives
    // two underscores in a row. An empty reference name falls back to "ref", media takes the stem
    // of the source file, and a visual takes its scene id.
    struct Case {
        const char* command;
        std::string args;
        const char* folder;
        const char* pattern;
    } cases[] = {
        {"reference_import",
         nlohmann::json{{"projectId", "p1"}, {"srcPath", (src / "Cat Photo.PNG").string()}, {"name", "My cat!"}}.dump(),
         "refs", R"(My_cat__\d{13}\.png)"},
        {"reference_import",
         nlohmann::json{{"projectId", "p1"}, {"srcPath", (src / "Cat Photo.PNG").string()}, {"name", ""}}.dump(),
         "refs", R"(ref_\d{13}\.png)"},
        {"media_import", nlohmann::json{{"projectId", "p1"}, {"srcPath", (src / "Intro Clip.MOV").string()}}.dump(),
         "media", R"(Intro_Clip_\d{13}\.mov)"},
        {"visual_import",
         nlohmann::json{{"projectId", "p1"}, {"sceneId", "scene-3"}, {"srcPath", (src / "shot.JPG").string()}}.dump(),
         "visuals", R"(scene-3_\d{13}\.jpg)"},
    };
    for (const auto& c : cases) {
        auto a = call(app.dispatcher, c.command, c.args);
        ASSERT_TRUE(a.ok) << a.text;
        auto v = nlohmann::json::parse(a.text);
        // The commands answer in two forms, either the bare path or an object that has it under
        // "path".
        fs::path stored = v.is_string() ? v.get<std::string>() : v["path"].get<std::string>();
        EXPECT_EQ(stored.parent_path(), app.root() / "p1" / c.folder);
        EXPECT_TRUE(std::regex_match(stored.filename().string(), std::regex(c.pattern))) << stored;
        EXPECT_FALSE(read_file(stored).empty());
    }

    auto media =
        value(call(app.dispatcher, "media_import",
                   nlohmann::json{{"projectId", "p1"}, {"srcPath", (src / "Intro Clip.MOV").string()}}.dump()));
    EXPECT_EQ(media["kind"], "video");
    // The label keeps the source name unchanged, with its blank and capitals, while the stored
    // file is renamed.
    EXPECT_EQ(media["label"], "Intro Clip.MOV");
    EXPECT_EQ(media.begin().key(), "kind");
    auto audio = value(call(app.dispatcher, "media_import",
                            nlohmann::json{{"projectId", "p1"}, {"srcPath", (src / "song.flac").string()}}.dump()));
    EXPECT_EQ(audio["kind"], "audio");

    auto visual =
        call(app.dispatcher, "visual_import",
             nlohmann::json{{"projectId", "p1"}, {"sceneId", "s"}, {"srcPath", (src / "shot.JPG").string()}}.dump());
    ASSERT_TRUE(visual.ok);
    // Matched against the raw text because parsing into nlohmann::json sorts the keys: "source"
    // before "path" could not be checked afterwards.
    EXPECT_TRUE(std::regex_match(visual.text, std::regex(R"(\{"kind":"image","source":"upload","path":"[^"]+"\})")))
        << visual.text;
}

TEST(Imports, RefuseWrongKindsBeforeCreatingAnything) {
    testing::SetUpApp app;
    testing::TempDir src;
    // The content is a single letter throughout, so these files can be judged only by their names.
    for (const char* n : {"a.mp4", "b.mp3", "README", "notes.txt", "voice.wav"}) write_file(src / n, "x");
    auto args = [&](const char* file, const char* scene = nullptr) {
        nlohmann::json j{{"projectId", "fresh"}, {"srcPath", (src / file).string()}, {"name", "n"}};
        // Without a scene the key is left out altogether, not sent as null.
        if (scene) j["sceneId"] = scene;
        return j.dump();
    };
    struct Case {
        const char* command;
        std::string args;
        const char* sentence;
    } cases[] = {
        {"reference_import", args("a.mp4"), "a reference has to be a picture"},
        {"reference_import", args("b.mp3"), "a reference has to be a picture"},
        {"reference_import", args("README"), "a reference has to be a picture"},
        {"media_import", args("notes.txt"), "unsupported file type: .txt"},
        {"media_import", args("README"), "unsupported file type: ."},
        {"visual_import", args("voice.wav", "s1"), "that is an audio file \u2014 drop it on an audio layer instead"},
        {"visual_import", args("notes.txt", "s1"), "unsupported file type: .txt"},
        {"media_import", nlohmann::json{{"projectId", "fresh"}, {"srcPath", (src / "nope" / "a.png").string()}}.dump(),
         "no such file: "},
        {"media_import", nlohmann::json{{"projectId", "fresh"}, {"srcPath", src.path().string()}}.dump(),
         "no such file: "},
    };
    // Only the start is compared, because the last two sentences go on with a path. A folder given
    // as the source is reported as "no such file" too.
    for (const auto& c : cases) {
        auto a = call(app.dispatcher, c.command, c.args);
        EXPECT_FALSE(a.ok);
        EXPECT_TRUE(a.text.starts_with(c.sentence)) << c.command << ": " << a.text;
    }
    EXPECT_EQ(call(app.dispatcher, "media_import",
                   nlohmann::json{{"projectId", "fresh"}, {"srcPath", (src / "nope" / "a.png").string()}}.dump())
                  .text,
              "no such file: " + (src / "nope" / "a.png").string());
    // One project id is used for all the refusals, so a folder made too early by any of them would
    // show here.
    EXPECT_FALSE(fs::exists(app.root() / "fresh"));

    // A project id cannot lead the copy out of the library.
    testing::make_picture(src / "ok.png", 2, 2, {0});
    // The six characters of "../../" become six underscores, which turns the id into a plain
    // folder name inside the library.
    auto inside = call(app.dispatcher, "media_import",
                       nlohmann::json{{"projectId", "../../evil"}, {"srcPath", (src / "ok.png").string()}}.dump());
    ASSERT_TRUE(inside.ok) << inside.text;
    EXPECT_EQ(fs::path(nlohmann::json::parse(inside.text)["path"].get<std::string>()).parent_path(),
              app.root() / "______evil" / "media");
}

TEST(Imports, PicturesTheRenderCannotTakeAreRefusedWhenTheyComeIn) {
    testing::SetUpApp app;
    testing::TempDir src;
    // The helper writes the unusable pictures and returns for each its name and the problem to
    // expect. Both commands have to refuse them with the same sentence, which names the file
    // without its folder.
    for (const auto& bad : testing::write_bad_pictures(src.path())) {
        const std::string path = (src / bad.name).string();
        const std::string sentence = bad.name + " can't be used: " + bad.problem + ".";
        auto media =
            call(app.dispatcher, "media_import", nlohmann::json{{"projectId", "p1"}, {"srcPath", path}}.dump());
        EXPECT_EQ(media.text, sentence);
        auto visual = call(app.dispatcher, "visual_import",
                           nlohmann::json{{"projectId", "p1"}, {"sceneId", "s1"}, {"srcPath", path}}.dump());
        EXPECT_EQ(visual.text, sentence);
    }
    // Nothing was copied, and the scene's picture is still the one it had.
    EXPECT_TRUE(names_in(app.root() / "p1" / "media").empty());
    // names_in gives an empty set for a missing folder too, so this holds whether or not the
    // refused imports created one.
    EXPECT_TRUE(names_in(app.root() / "p1" / "visuals").empty());
}

// A file belongs to a scene if its stem is the id alone, or the id, "_" and nothing but digits, if
// any. So scene-3.png, scene-3_.png and scene-3_100.png go, while "_card", "3_100" and "new" after
// the underscore protect their files, and scene-30 is a different id. The scene id is compared
// with its case, which spares Scene-3_100.png.
TEST(PruneSceneVisuals, RemovesOnlyTheItemsOwnEarlierFiles) {
    testing::TempDir dir;
    for (const char* n : {"scene-3_100.png", "scene-3.png", "scene-3_.png", "scene-3__card.png", "scene-30_100.png",
                          "scene-4_100.png", "scene-3_3_100.png", "Scene-3_100.png", "scene-3_new.png", "keep-me.png"})
        write_file(dir / n, "x");
    fs::create_directories(dir / "scene-3_5.png");  // a folder is never touched
    write_file(dir / "scene-3_200.jpg", "new");
    write_file(dir / "scene-3_150.png", "kept by the list");
    // The third argument is the new file, which fits the pattern and must survive. The list at the
    // end names further files to keep and is compared without regard to case: SCENE-3_150.PNG
    // protects scene-3_150.png.
    prune_scene_visuals(dir.path(), "scene-3", dir / "scene-3_200.jpg", {(dir / "SCENE-3_150.PNG").string()});
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"scene-3_200.jpg", "scene-3_150.png", "scene-3__card.png", "scene-30_100.png",
                                     "scene-4_100.png", "scene-3_3_100.png", "Scene-3_100.png", "scene-3_new.png",
                                     "keep-me.png", "scene-3_5.png"}));

    // Scene "scene" does not take the files of scene "scene_3".
    testing::TempDir other;
    // After "scene_" comes "3_1700000000000", which is not digits only, so the file is left to
    // scene_3.
    write_file(other / "scene_3_1700000000000.png", "x");
    write_file(other / "scene_1700000000001.png", "new");
    prune_scene_visuals(other.path(), "scene", other / "scene_1700000000001.png", {});
    EXPECT_EQ(names_in(other.path()), (std::set<std::string>{"scene_3_1700000000000.png", "scene_1700000000001.png"}));
    // A folder that cannot be listed is no error.
    prune_scene_visuals(other / "missing", "scene", {}, {});
}

TEST(VisualImport, KeepsOneVisualPerSceneAndConcurrentImportsKeepOne) {
    testing::SetUpApp app;
    testing::TempDir src;
    testing::make_picture(src / "a.png", 2, 2, {0});
    fs::path visuals = app.root() / "p1" / "visuals";
    // The first two belong to scene-3 and have to go with the import. The others only look alike:
    // scene_3_100.png differs by an underscore in place of the hyphen.
    for (const char* n : {"scene-3_100.png", "scene-3.png", "scene-3__card.png", "scene-30_100.png", "scene-4_100.png",
                          "scene_3_100.png"})
        write_file(visuals / n, "old");
    auto import = [&](const char* scene) {
        return call(
            app.dispatcher, "visual_import",
            nlohmann::json{{"projectId", "p1"}, {"sceneId", scene}, {"srcPath", (src / "a.png").string()}}.dump());
    };
    auto a = value(import("scene-3"));
    fs::path kept = a["path"].get<std::string>();
    // The new name contains the current time, so it is taken from the answer and not written out
    // here.
    EXPECT_EQ(names_in(visuals), (std::set<std::string>{kept.filename().string(), "scene-3__card.png",
                                                        "scene-30_100.png", "scene-4_100.png", "scene_3_100.png"}));

    // Eight imports for one scene at once: all answer, exactly one file of the
    // scene stays and it is one of the answered paths.
    std::vector<std::future<testing::Answer>> runs;
    // std::launch::async gives each import its own thread; the default policy could put them off
    // until get() and run them one after the other.
    for (int i = 0; i < 8; ++i) runs.push_back(std::async(std::launch::async, [&] { return import("s9"); }));
    std::set<std::string> answered;
    for (auto& r : runs) answered.insert(value(r.get())["path"].get<std::string>());
    std::vector<std::string> left;
    for (const auto& n : names_in(visuals))
        if (n.starts_with("s9_")) left.push_back(n);
    // If two imports pruned each other's file none would be left, and if neither saw the other's
    // there would be two.
    ASSERT_EQ(left.size(), 1u);
    // The other answered paths may name files that a later import has already cleared away.
    EXPECT_TRUE(answered.count((visuals / left[0]).string()));
    // No temporary file stays behind.
    for (const auto& n : names_in(visuals)) EXPECT_FALSE(n.starts_with(".")) << n;
}

TEST(ReferenceRemove, DeletesOnlyFilesDirectlyInTheProjectsRefs) {
    testing::SetUpApp app;
    fs::path refs = app.root() / "p1" / "refs";
    write_file(refs / "a.png", "a");
    // This file lies below refs but not directly in it, which is enough for a refusal.
    write_file(refs / "sub" / "b.png", "b");
    write_file(app.root() / "p2" / "refs" / "c.png", "c");
    auto remove = [&](const std::string& project, const fs::path& p) {
        return call(app.dispatcher, "reference_remove",
                    nlohmann::json{{"projectId", project}, {"path", p.string()}}.dump());
    };
    const std::string refused = "that file is not one of this project's references";
    EXPECT_EQ(remove("p1", refs / "sub" / "b.png").text, refused);
    EXPECT_EQ(remove("p1", app.root() / "p2" / "refs" / "c.png").text, refused);
    // The path starts with p1's refs folder, but the two ".." steps lead up to the library root
    // and from there into p2. Comparing only the beginning of the text would let it through.
    EXPECT_EQ(remove("p1", refs / ".." / ".." / "p2" / "refs" / "c.png").text, refused);
    EXPECT_TRUE(fs::exists(refs / "sub" / "b.png"));
    EXPECT_TRUE(fs::exists(app.root() / "p2" / "refs" / "c.png"));

    auto ok = remove("p1", refs / "a.png");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.text, "null");
    EXPECT_FALSE(fs::exists(refs / "a.png"));
    // Removing a reference twice gives the same answer, so a caller may repeat the command.
    EXPECT_EQ(remove("p1", refs / "a.png").text, "null");  // already gone

    // A project without a folder gets its "refs" folder first.
    EXPECT_EQ(remove("p3", app.root() / "p3" / "refs" / "x.png").text, "null");
    EXPECT_TRUE(fs::is_directory(app.root() / "p3" / "refs"));
    // The project id is checked first: a.png is gone by now, yet the answer is about the id.
    EXPECT_EQ(remove("", refs / "a.png").text, "missing project id");
}

TEST(UnixTimeMs, IsTheWallClockInMilliseconds) {
    auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Taken after "before", so it cannot be smaller unless the clock is set back in between. The
    // five seconds above leave room for a slow machine and still catch a result in another unit.
    auto t = unix_time_ms();
    EXPECT_GE(static_cast<int64_t>(t), before);
    EXPECT_LT(static_cast<int64_t>(t), before + 5000);
}

}  // namespace
}  // namespace lumarro
