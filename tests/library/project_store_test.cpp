/*
 * Exercises saving, loading, listing, deleting and path building for library projects by sending
 * JSON argument strings to the app's dispatcher, then comparing the answer text with the files
 * under app.root(). A project is a folder named after its id that holds project.json and
 * summary.json: a save writes both, a load answers from the first and the list from the second.
 * Bad states are made by writing straight into that folder, past the save command. Tests that
 * check the log start it before the command, and shut it down before reading its file. The disk
 * space test runs the command line program in a shell instead.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "core/log.hpp"
#include "library/library_root.hpp"
#include "library/project_store.hpp"
#include "support/build_paths.hpp"
#include "support/setup_app.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using testing::call;
using testing::read_file;
using testing::write_file;

TEST(ProjectStore, SavesSortedIndentedJsonAndLoadsItBack) {
    testing::SetUpApp app;
    auto a = call(app.dispatcher, "project_save",
                  R"({"id":"p1","project":{"title":"Ünïcode","id":"p1","aspectRatio":"16:9","scenes":[1,2.5,[],{}]},)"
                  R"("summary":{"title":"T","id":"p1"}})");
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, "null");
    fs::path dir = app.root() / "p1";
    EXPECT_EQ(
        read_file(dir / "project.json"),
        "{\n  \"aspectRatio\": \"16:9\",\n  \"id\": \"p1\",\n  \"scenes\": [\n    1,\n    2.5,\n    [],\n    {}\n  ],\n"
        "  \"title\": \"Ünïcode\"\n}");
    EXPECT_EQ(read_file(dir / "summary.json"), "{\n  \"id\": \"p1\",\n  \"title\": \"T\"\n}");
    auto loaded = call(app.dispatcher, "project_load", R"({"id":"p1"})");
    ASSERT_TRUE(loaded.ok) << loaded.text;
    EXPECT_EQ(loaded.text, R"({"aspectRatio":"16:9","id":"p1","scenes":[1,2.5,[],{}],"title":"Ünïcode"})");
    // Only the two files: every write's temporary file is gone.
    size_t files = 0;
    // The bool from is_regular_file adds 0 or 1, so this counts files and leaves out folders.
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST(ProjectStore, ListsSummariesAndSkipsFoldersWithoutAReadableOne) {
    testing::SetUpApp app;
    EXPECT_EQ(call(app.dispatcher, "project_list").text, "[]");
    // A library folder that is missing has to list like an empty one.
    fs::remove_all(app.root());
    EXPECT_EQ(call(app.dispatcher, "project_list").text, "[]");
    EXPECT_FALSE(fs::exists(app.root()));  // listing creates nothing

    ASSERT_TRUE(call(app.dispatcher, "project_save", R"({"id":"a","project":{},"summary":{"n":1}})").ok);
    // Three summaries with three outcomes: "null" is valid JSON and is listed as null, "{broken"
    // does not parse and is left out, and the byte 0xFF is no UTF-8, which lists the project as
    // damaged. The .thumbs folder has no summary and loose.json is not a folder, so neither shows
    // up.
    write_file(app.root() / "b" / "summary.json", "null");
    write_file(app.root() / "c" / "summary.json", "{broken");
    write_file(app.root() / "d" / "summary.json", "\"\xff\"");
    fs::create_directories(app.root() / ".thumbs");
    write_file(app.root() / "loose.json", "{}");
    // Loading an id never saved leaves an empty folder that is not listed.
    auto never = call(app.dispatcher, "project_load", R"({"id":"never saved"})");
    // The message quotes the id as the caller gave it, with its blank, while the folder made for
    // it has the safe name never_saved.
    EXPECT_FALSE(never.ok);
    EXPECT_EQ(never.text, "project 'never saved' is not in the library");
    EXPECT_TRUE(fs::is_directory(app.root() / "never_saved"));

    auto list = call(app.dispatcher, "project_list").value();
    ASSERT_TRUE(list.is_array());
    // A multiset makes the comparison independent of the order of the list but still notices an
    // entry listed twice.
    std::multiset<std::string> got;
    for (const auto& v : list) got.insert(v.dump());
    // The damaged file holds a bare string, so it offers no id or title, and the folder name "d"
    // serves as both.
    std::string damaged = R"({"id":"d","title":"d","damaged":")" + (app.root() / "d" / "summary.json").string() +
                          R"( is not UTF-8 text"})";
    EXPECT_EQ(got, (std::multiset<std::string>{R"({"n":1})", "null", damaged}));
}

TEST(ProjectStore, AProjectWhoseSummaryIsNotUtf8IsListedAsDamagedAndLogged) {
    testing::SetUpApp app;
    fs::path file = app.root() / "p_1" / "summary.json";
    // The folder is p_1 but the summary says "p 1", so the expected id shows that it was taken
    // from the summary and not from the folder. The false under "damaged" has to give way to the
    // message.
    write_file(file, "{\"id\":\"p 1\",\"title\":\"Caf\xe9\",\"sceneCount\":3,\"damaged\":false}");
    ASSERT_TRUE(log::init({app.dir / "log", "Lumarro", 5'242'880, false, {}}));
    auto list = call(app.dispatcher, "project_list");
    // The path is fetched while the log is still running; the file is read only after shutdown.
    auto log_file = log::current_file();
    log::shutdown();
    ASSERT_TRUE(list.ok) << list.text;
    // The id and the rest of the summary survive, the bad byte replaced.
    EXPECT_EQ(list.text, "[{\"id\":\"p 1\",\"title\":\"Caf\xEF\xBF\xBD\",\"sceneCount\":3,\"damaged\":\"" +
                             file.string() + " is not UTF-8 text\"}]");
    EXPECT_NE(read_file(log_file).find("project listed as damaged: failed to read " + file.string()),
              std::string::npos);
}

TEST(ProjectStore, ADeeplyNestedSummaryLeavesOnlyItsProjectOutOfTheList) {
    testing::SetUpApp app;
    // 66,560 opening brackets and as many closing ones: well-formed JSON, refused only for its
    // depth. A parser that recursed without a limit could run out of stack here and take the whole
    // list down.
    std::string nested = std::string(65 * 1024, '[') + std::string(65 * 1024, ']');
    ASSERT_TRUE(call(app.dispatcher, "project_save", R"({"id":"a","project":{},"summary":{"n":1}})").ok);
    ASSERT_TRUE(call(app.dispatcher, "project_save", R"({"id":"b","project":{},"summary":{"n":2}})").ok);
    write_file(app.root() / "c" / "summary.json", "{\"x\":" + nested + "}");
    ASSERT_TRUE(log::init({app.dir / "log", "Lumarro", 5'242'880, false, {}}));
    auto list = call(app.dispatcher, "project_list");
    auto file = log::current_file();
    log::shutdown();
    ASSERT_TRUE(list.ok) << list.text;
    std::multiset<std::string> got;
    for (const auto& v : list.value()) got.insert(v.dump());
    // The two sound projects are still listed and the call succeeds; project c appears only in the
    // log.
    EXPECT_EQ(got, (std::multiset<std::string>{R"({"n":1})", R"({"n":2})"}));
    std::string log_text = read_file(file);
    EXPECT_NE(log_text.find("project left out of the list: " + (app.root() / "c" / "summary.json").string() +
                            " is corrupt: recursion limit exceeded"),
              std::string::npos)
        << log_text;
}

TEST(ProjectStore, ReportsCorruptAndUnreadableDocuments) {
    testing::SetUpApp app;
    fs::path file = app.root() / "p" / "project.json";
    // The object breaks off after its first key, so the parser fails, and its message has to give
    // the position as well as the path.
    write_file(file, "{\"a\":");
    auto a = call(app.dispatcher, "project_load", R"({"id":"p"})");
    ASSERT_FALSE(a.ok);
    EXPECT_TRUE(a.text.starts_with(file.string() + " is corrupt: ")) << a.text;
    EXPECT_NE(a.text.find("line 1"), std::string::npos) << a.text;
    // The quotes make this a complete JSON string apart from its byte 0xFF, which no UTF-8 text
    // contains. The answer has to blame the encoding and not call the file corrupt.
    write_file(file, "\"\xff\"");
    a = call(app.dispatcher, "project_load", R"({"id":"p"})");
    EXPECT_EQ(a.text, "failed to read " + file.string() + ": stream did not contain valid UTF-8");
}

// A double ends near 1.8e308. Numbers past that must not make the project unloadable: they are
// answered as 1e309 or -1e309 whatever their exponent, so 1E+400 becomes 1e309 and -1e999 becomes
// -1e309, while the 2 beside them stays 2.
TEST(ProjectStore, ANumberBeyondDoubleLoadsAsWrittenWithTheRestOfTheDocument) {
    testing::SetUpApp app;
    fs::path file = app.root() / "p" / "project.json";
    write_file(file,
               "{\n  \"scenes\": [\n    {\n      \"board\": {\"elements\": [{\"at\": 1e309, \"draw\": -1e309}]},\n"
               "      \"id\": \"s1\"\n    }\n  ],\n  \"title\": \"Kept\",\n  \"wb\": [1E+400, -1e999, 2]\n}");
    auto a = call(app.dispatcher, "project_load", R"({"id":"p"})");
    ASSERT_TRUE(a.ok) << a.text;
    // The page reads 1e309 as an infinity, as it would read the file itself.
    EXPECT_EQ(a.text, R"({"scenes":[{"board":{"elements":[{"at":1e309,"draw":-1e309}]},"id":"s1"}],"title":"Kept",)"
                      R"("wb":[1e309,-1e309,2]})");
    // Not being one JSON value at all still makes it corrupt.
    write_file(file, "{\"a\": [1e309, NaN]}");
    a = call(app.dispatcher, "project_load", R"({"id":"p"})");
    ASSERT_FALSE(a.ok);
    EXPECT_TRUE(a.text.starts_with(file.string() + " is corrupt: ")) << a.text;
}

TEST(ProjectStore, AFailedSaveReplacesNeitherFile) {
    testing::SetUpApp app;
    ASSERT_TRUE(call(app.dispatcher, "project_save", R"({"id":"p","project":{"v":1},"summary":{"v":1}})").ok);
    fs::path summary = app.root() / "p" / "summary.json";
    fs::remove(summary);
    // A file cannot take the place of a folder, so the summary half of the next save has to fail
    // while project.json could be replaced without trouble.
    fs::create_directories(summary / "blocker");  // a folder where the file belongs
    auto a = call(app.dispatcher, "project_save", R"({"id":"p","project":{"v":2},"summary":{"v":2}})");
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.text, "failed to save " + summary.string() + ": Is a directory");
    // Still version 1: the document must not move on to version 2 when its summary cannot follow.
    EXPECT_EQ(call(app.dispatcher, "project_load", R"({"id":"p"})").text, R"({"v":1})");
    // summary.json is a folder here and is not counted, which leaves project.json as the one file
    // expected.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(app.root() / "p")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // the document; no temporary file and no journal
}

TEST(ProjectStore, ASaveThatRunsOutOfSpaceReplacesNeitherFile) {
    testing::TempDir home;
    // Runs the program as a process of its own, so the size limit does not bind the test itself.
    // HOME and the XDG variables point into the temporary folder to keep the real library out of
    // reach, and 2>&1 puts error messages into the captured output.
    auto tool = [&](const std::string& limit, const std::string& name, const json::Out& args) {
        // The shell's file size limit stands in for a full disk: writes past it fail with EFBIG.
        return testing::run_shell(limit + "HOME=" + testing::shell_quote(home.path().string()) +
                                  " XDG_DATA_HOME=" + testing::shell_quote((home / "data").string()) +
                                  " XDG_STATE_HOME=" + testing::shell_quote((home / "state").string()) + " " +
                                  testing::shell_quote(testing::cmd_path().string()) + " " + name + " " +
                                  testing::shell_quote(args.dump()) + " 2>&1");
    };
    ASSERT_EQ(tool("", "project_save", {{"id", "p"}, {"project", {{"v", 1}}}, {"summary", {{"v", 1}}}}).status, 0);
    // A summary far larger written out (one element a line) than the limit.
    json::Out big = json::Out::array();
    for (int i = 0; i < 30000; ++i) big.push_back(0);
    // Indented, an element takes 7 bytes (four blanks, "0,", newline), so 30,000 of them need
    // about 210,000. The limit of 128 blocks is 65,536 or 131,072 bytes, depending on whether the
    // shell counts blocks of 512 or 1024. Ignoring XFSZ is inherited by the program; without it
    // the signal would kill the process before the write could return its error.
    auto full = tool("ulimit -f 128; trap '' XFSZ; ", "project_save",
                     {{"id", "p"}, {"project", {{"v", 2}}}, {"summary", {{"v", 2}, {"pad", big}}}});
    fs::path dir = home / "data" / "com.lumarro.app" / "projects" / "p";
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "failed to write " + (dir / "summary.json").string() + ": File too large\n");
    // The new project.json is tiny and fits the limit, so finding version 1 here shows that the
    // failed summary held it back too.
    EXPECT_EQ(tool("", "project_load", {{"id", "p"}}).out, "{\"v\":1}\n");
    EXPECT_EQ(tool("", "project_list", json::Out::object()).out, "[{\"v\":1}]\n");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // the two files; no temporary file and no journal
}

TEST(ProjectStore, IdsAreMadeSafeAndNeverLeaveTheLibrary) {
    testing::SetUpApp app;
    struct Case {
        const char* id;
        const char* folder;
    };
    // A character other than an ASCII letter, a digit or "-" turns into one "_", counted by
    // character and not by byte: "../other" has three such characters and gives "___other", and
    // "äöü1" gives "___1" although its umlauts take six bytes. Case is kept.
    const Case cases[] = {{"../other", "___other"}, {"a/b", "a_b"},   {"a.b", "a_b"},  {"a b", "a_b"},
                          {"äöü1", "___1"},         {"/abs", "_abs"}, {"Ok-1", "Ok-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        json::Out args{{"id", c.id}, {"project", {{"id", c.id}}}, {"summary", nullptr}};
        ASSERT_TRUE(call(app.dispatcher, "project_save", args.dump()).ok);
        EXPECT_TRUE(fs::exists(app.root() / c.folder / "project.json"));
        EXPECT_EQ(call(app.dispatcher, "project_dir_path", json::Out{{"id", c.id}}.dump()).value(),
                  (app.root() / c.folder).string());
        // The delete is also needed by the next round: "a/b", "a.b" and "a b" share the folder
        // a_b, and a leftover would satisfy the existence check for them.
        EXPECT_EQ(call(app.dispatcher, "project_delete", json::Out{{"id", c.id}}.dump()).text, "null");
        EXPECT_FALSE(fs::exists(app.root() / c.folder));
    }
    size_t outside = 0;
    for (const auto& e : fs::directory_iterator(app.dir.path())) outside += e.path().filename() != "data";
    EXPECT_EQ(outside, 0u);  // nothing beside the data folder (logs and resources are never created)

    // One argument object serves all five commands, with values for the other arguments, so the
    // empty id is what gets reported.
    for (const char* cmd :
         {"project_save", "project_load", "project_delete", "project_dir_path", "project_render_path"}) {
        auto a = call(app.dispatcher, cmd, R"({"id":"","project":1,"summary":2,"name":"n"})");
        EXPECT_FALSE(a.ok) << cmd;
        EXPECT_EQ(a.text, "missing project id") << cmd;
    }
    // Deleting a project that does not exist counts as done, not as an error.
    EXPECT_EQ(call(app.dispatcher, "project_delete", R"({"id":"never"})").text, "null");

    // Ids without a letter or digit would all share the folder "_".
    for (const char* id : {".", " ", "_", "äöü", "../.."}) {
        // Only ASCII letters count: "äöü" is refused here, while "äöü1" passed above because of
        // its digit.
        json::Out args{{"id", id}, {"project", {{"id", id}}}, {"summary", nullptr}};
        auto a = call(app.dispatcher, "project_save", args.dump());
        EXPECT_FALSE(a.ok) << id;
        EXPECT_EQ(a.text, fmt::format("invalid project id \"{}\": it needs a letter or a digit", id));
    }
    EXPECT_FALSE(fs::exists(app.root() / "_"));
}

TEST(ProjectStore, ProposesRenderPaths) {
    testing::SetUpApp app;
    struct Case {
        const char* name;
        const char* file;
    };
    // Unlike ids, render names keep blanks inside, as in "My Film_ Part 2". Blanks at the ends go,
    // and a name with nothing left becomes "video". A name without any ASCII letter or digit is
    // accepted: three characters give "___.mp4".
    const Case cases[] = {{"My Film: Part 2", "My Film_ Part 2.mp4"},
                          {"   ", "video.mp4"},
                          {"", "video.mp4"},
                          {"日本語", "___.mp4"},
                          {"../x", "___x.mp4"},
                          {" a_b-c ", "a_b-c.mp4"}};
    for (const auto& c : cases) {
        auto a = call(app.dispatcher, "project_render_path", json::Out{{"id", "p"}, {"name", c.name}}.dump());
        ASSERT_TRUE(a.ok) << a.text;
        EXPECT_EQ(a.value(), (app.root() / "p" / "renders" / c.file).string()) << c.name;
    }
    // Asking for the path has already created the folder, ready for the render to write into.
    EXPECT_TRUE(fs::is_directory(app.root() / "p" / "renders"));

    // A file name holds at most 255 bytes, ".mp4" included; a cut that ends
    // on a blank drops it.
    std::string long_name = std::string(250, 'a') + " bcdefghij";
    // ".mp4" takes 4 of the 255 bytes and leaves 251 for the name. The cut falls after 250 letters
    // and the blank, and dropping the blank leaves the 250 letters.
    auto a = call(app.dispatcher, "project_render_path", json::Out{{"id", "p"}, {"name", long_name}}.dump());
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.value(), (app.root() / "p" / "renders" / (std::string(250, 'a') + ".mp4")).string());
    std::string wide(300, 'x');
    a = call(app.dispatcher, "project_render_path", json::Out{{"id", "p"}, {"name", wide}}.dump());
    // With no blank at the cut all 251 bytes are used: 251 + 4 = 255.
    EXPECT_EQ(fs::path(a.value().get<std::string>()).filename().string().size(), 255u);
}

TEST(ProjectStore, InterleavedSavesEndWithTheLastCall) {
    testing::SetUpApp app;
    fs::path file = app.root() / "p" / "project.json";
    // Gives the reader thread a complete file to find from its first pass on.
    ASSERT_TRUE(call(app.dispatcher, "project_save", R"({"id":"p","project":{"n":-1},"summary":{"n":-1}})").ok);
    std::atomic<bool> done{false};
    // Counts the reads that do not parse. A reader may see the old document or the new one, but
    // never part of one.
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) torn += !json::parse(read_file(file)).has_value();
    });
    constexpr int kSaves = 50;
    std::vector<std::future<bool>> answers;
    for (int i = 0; i < kSaves; ++i) {
        // Shared with the responder, so that the promise outlives this round of the loop if the
        // answer comes later.
        auto promise = std::make_shared<std::promise<bool>>();
        answers.push_back(promise->get_future());
        // A large document makes overlapping writes likely.
        json::Out doc{{"n", i}, {"pad", std::string(20000 + i, 'x')}};
        auto args = json::parse(json::Out{{"id", "p"}, {"project", doc}, {"summary", {{"n", i}}}}.dump());
        app.dispatcher.handle(Request{"project_save", std::move(*args),
                                      Responder([promise](bool ok, std::string) { promise->set_value(ok); })});
    }
    // Only EXPECT may be used until the join: an ASSERT that fails would return while the thread
    // is still joinable, and its destructor would end the whole test program. Waiting for all the
    // answers before setting done keeps the reader busy during the saves.
    for (auto& a : answers) EXPECT_TRUE(a.get());
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    auto last = json::parse(read_file(file));
    ASSERT_TRUE(last);
    // The last save handed over is number 49, and it has to win in both files, whatever order the
    // writes overlap in.
    EXPECT_EQ(last->find("n")->as_uint(), uint64_t(kSaves - 1));
    EXPECT_EQ(read_file(app.root() / "p" / "summary.json"), "{\n  \"n\": 49\n}");
}

}  // namespace
}  // namespace lumarro
