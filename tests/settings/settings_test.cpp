/*
 * Checks where the app keeps its data, how single settings are stored in settings.json there, and
 * the clock helper. A write reads the whole file, changes one member and writes the file back, so
 * the tests ask what survives: the other members, content that is not a JSON object, and the keys
 * of writers running at the same time. The data folder is state of the whole process, and the
 * settings tests use a set-up app to give them a folder of their own. Reads answer nullopt when
 * there is no usable value, while writes report failure as a sentence.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include "settings/settings.hpp"
#include "support/setup_app.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

TEST(AppDataDir, IsTheTempFolderUntilRecordedAndThenFixed) {
    // The folder is fixed by the first recording and shared by the whole process. Forgetting it at
    // the start makes the result independent of tests that ran before, and forgetting it at the
    // end keeps "/first" away from those that follow.
    testing::forget_app_state();
    EXPECT_EQ(app_data_dir(), fs::temp_directory_path());
    EXPECT_EQ(settings_path(), fs::temp_directory_path() / "settings.json");
    record_app_data_dir("/first");
    // The second recording must change nothing.
    record_app_data_dir("/second");
    EXPECT_EQ(app_data_dir(), fs::path("/first"));
    testing::forget_app_state();
}

TEST(SettingsFile, WritesSortedTwoSpaceJsonAndKeepsWhatItCannotRead) {
    struct Case {
        const char* name;
        // nullopt means there is no file at all, which differs from "", a file with no bytes.
        std::optional<std::string> before;
        const char* key;
        const char* value;
        std::string after;
        // What settings.json.bad must hold afterwards, or nullopt if there must be no such file.
        // For the empty file it is "", so an empty copy is still expected.
        std::optional<std::string> kept_as_bad;
    };
    // Content that parses as an object is edited in place. Anything else is copied aside whole and
    // a new object is started: an array, a torn text, no bytes, 1e999 (past the range of a
    // double), and 100000 nested arrays, a depth that could exhaust the stack of a parser calling
    // itself for each level.
    const Case cases[] = {
        {"no file", std::nullopt, "libraryRoot", "/x", "{\n  \"libraryRoot\": \"/x\"\n}", std::nullopt},
        {"other members kept, keys sorted, non-ASCII as is",
         R"({"zeta":1,"gpuChoice":{"k":[1,2.5]},"libraryRoot":"é"})", "alpha", "",
         "{\n  \"alpha\": \"\",\n  \"gpuChoice\": {\n    \"k\": [\n      1,\n      2.5\n    ]\n  },\n"
         "  \"libraryRoot\": \"é\",\n  \"zeta\": 1\n}",
         std::nullopt},
        {"replaces a member of another type", R"({"gpuPreference":3})", "gpuPreference", "cpu",
         "{\n  \"gpuPreference\": \"cpu\"\n}", std::nullopt},
        {"array", "[1]", "libraryRoot", "/x", "{\n  \"libraryRoot\": \"/x\"\n}", "[1]"},
        {"torn file", R"({"libraryRoot": "/lib)", "gpuPreference", "auto", "{\n  \"gpuPreference\": \"auto\"\n}",
         R"({"libraryRoot": "/lib)"},
        {"empty file", "", "a", "b", "{\n  \"a\": \"b\"\n}", ""},
        {"number beyond double", R"({"a":1e999})", "a", "b", "{\n  \"a\": \"b\"\n}", R"({"a":1e999})"},
        {"nested too deep", "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "a", "b",
         "{\n  \"a\": \"b\"\n}", "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that a .bad copy from one case is not counted in the next.
        testing::SetUpApp app;
        fs::path file = app.data() / "settings.json";
        if (c.before) write_file(file, *c.before);
        ASSERT_TRUE(settings_set(c.key, c.value));
        EXPECT_EQ(read_file(file), c.after);
        fs::path bad = app.data() / "settings.json.bad";
        EXPECT_EQ(fs::exists(bad), c.kept_as_bad.has_value());
        if (c.kept_as_bad) {
            EXPECT_EQ(read_file(bad), *c.kept_as_bad);
        }
        // Only the settings file and its copy: no temporary files left over.
        size_t entries = 0;
        // Adds 1 for a regular file and 0 for anything else, so folders in the data folder do not
        // matter.
        for (const auto& e : fs::directory_iterator(app.data())) entries += e.is_regular_file();
        EXPECT_EQ(entries, c.kept_as_bad ? 2u : 1u);
    }
}

TEST(SettingsFile, ReadsTrimmedNonBlankStrings) {
    testing::SetUpApp app;
    fs::path file = app.data() / "settings.json";
    EXPECT_EQ(settings_get("libraryRoot"), std::nullopt);  // no file
    write_file(file, R"({"word":"  lib \u00a0","num":1,"blank":"  ","empty":"","nested":{"word":"x"}})");
    EXPECT_EQ(settings_get("word"), "lib");
    for (const char* key : {"num", "blank", "empty", "missing", "nested"})
        EXPECT_EQ(settings_get(key), std::nullopt) << key;
    // An array holding the word, a torn object and a bare string: none is an object with the
    // member, and each must read as no value.
    for (const char* text : {"[\"word\"]", "{\"word\":", "\"word\""}) {
        write_file(file, text);
        EXPECT_EQ(settings_get("word"), std::nullopt) << text;
    }
    write_file(file, "{\"word\":\"\xff\"}");  // not UTF-8
    EXPECT_EQ(settings_get("word"), std::nullopt);
    EXPECT_FALSE(read_text_file(file));
    EXPECT_FALSE(read_text_file(app.data() / "none.json"));
}

TEST(SettingsFile, OverlappingWritersLoseNothingAndReadersNeverSeeATornFile) {
    testing::SetUpApp app;
    // Has to be stored before the reader starts, since the reader counts a missing value as a
    // miss.
    ASSERT_TRUE(settings_set("libraryRoot", "/my/library"));
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::thread reader([&] {
        while (!done) misses += settings_get("libraryRoot") != "/my/library";
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t) {
        writers.emplace_back([t] {
            // The 120 keys are all different. If two writers started from the same old content,
            // the later write would drop the other's key, and the loop at the end would find it
            // gone.
            for (int i = 0; i < 20; ++i)
                ASSERT_TRUE(settings_set("k" + std::to_string(t) + "_" + std::to_string(i), "v"));
        });
    }
    for (auto& w : writers) w.join();
    // Set after the writers have been joined, so that the reader keeps reading for as long as
    // anything is written.
    done = true;
    reader.join();
    EXPECT_EQ(misses, 0);
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 20; ++i) EXPECT_EQ(settings_get("k" + std::to_string(t) + "_" + std::to_string(i)), "v");
    EXPECT_EQ(settings_get("libraryRoot"), "/my/library");
}

TEST(SettingsFile, ReportsAFolderThatCannotBeWritten) {
    testing::SetUpApp app;
    fs::remove_all(app.data());
    // With a plain file in the folder's place, any path below it fails with "Not a directory".
    write_file(app.data(), "a file where the folder should be");
    auto s = settings_set("a", "b");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "failed to save settings: Not a directory");
}

TEST(SettingsFile, DoesNotRewriteAFileItCannotRead) {
    testing::SetUpApp app;
    // Unlike content that does not parse, a file that cannot be read at all must not be put aside
    // and replaced, as its settings would then be lost without a copy.
    fs::create_directories(app.data() / "settings.json" / "kept");  // unreadable as a file
    auto s = settings_set("a", "b");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "failed to save settings: Is a directory");
    EXPECT_TRUE(fs::is_directory(app.data() / "settings.json" / "kept"));
}

TEST(Clock, ReadsWholeSecondsSince1970) {
    uint64_t before = static_cast<uint64_t>(std::time(nullptr));
    uint64_t now = now_unix_secs();
    // `before` is taken first, so the clock cannot be behind it; the five seconds leave room for a
    // slow machine.
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
}

}  // namespace
}  // namespace lumarro
