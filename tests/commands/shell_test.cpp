/*
 * Calls commands in process through the dispatcher of a TestApp and checks the JSON or the refusal
 * sentence they answer with, and what they leave behind in the app. The stock source tests put a
 * credential store of their own in place through ScopedStore, so the listing depends on the keys a
 * test stored, on a store that fails, or on one that does not answer. The render and music tests
 * also look at the app's render state and at the file grants recorded by its host. Each test that
 * calls a command builds its own TestApp, so no grant or cancel flag carries over.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "keychain/credential_store.hpp"
#include "music/music_tracks.hpp"
#include "platform/ffmpeg.hpp"
#include "providers/stock/sources.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"
#include "support/slowdown.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::write_file;

// Takes the ids in the order they are listed, since the tests compare order as well as content. A
// refusal is not JSON, so parsing it throws and the test fails.
std::vector<std::string> ids(const std::string& answer) {
    std::vector<std::string> out;
    for (const auto& s : nlohmann::json::parse(answer)) out.push_back(s["id"]);
    return out;
}

TEST(StockSources, ListsTheKeylessSourcesOfAKindInOrder) {
    testing::TestApp app;
    // With an empty store, keys saved on the machine running the test cannot add sources to the
    // list.
    keychain::ScopedStore empty(std::make_shared<keychain::MemoryStore>());
    using V = std::vector<std::string>;
    const V pictures{"openverse", "wikimedia", "nasa"};
    struct Case {
        const char* kind;
        V ids;
    } cases[] = {{"image", pictures},
                 {"", pictures},
                 {"Video", pictures},
                 {"photo", pictures},
                 {"video", V{"wikimedia", "nasa", "archive"}}};
    // Only the exact word "video" selects the video sources. An empty kind, "Video" with a capital
    // and the unknown "photo" all get the picture list.
    for (const auto& c : cases) {
        auto a = call(app.dispatcher, "stock_sources", nlohmann::json{{"kind", c.kind}}.dump());
        ASSERT_TRUE(a.ok) << a.text;
        EXPECT_EQ(ids(a.text), c.ids) << c.kind;
    }
    auto a = call(app.dispatcher, "stock_sources", R"({"kind":"image"})");
    EXPECT_TRUE(
        a.text.starts_with(R"([{"id":"openverse","label":"Openverse","needsKey":false,"attributionRequired":true,)"
                           "\"license\":\"Creative Commons, per item \u2014 the credit line says which\"}"))
        << a.text;
    // An empty kind is accepted, but leaving the argument out is an error.
    EXPECT_FALSE(call(app.dispatcher, "stock_sources", "{}").ok);
}

TEST(StockSources, SourcesWithAStoredKeyAreListedWithNeedsKey) {
    testing::TestApp app;
    auto store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped(store);
    // put_raw stores under the name that the source table gives as key_name for pexels.
    store->put_raw("PEXELS_API_KEY", "pexels-key");
    auto images = call(app.dispatcher, "stock_sources", R"({"kind":"image"})");
    EXPECT_EQ(ids(images.text), (std::vector<std::string>{"pexels", "openverse", "wikimedia", "nasa"}));
    // needsKey tells that the source works with a key, not that one is missing: it stays true
    // although the key is stored.
    EXPECT_EQ(nlohmann::json::parse(images.text)[0]["needsKey"], true);

    // A blank stored value still counts as stored.
    store->put_raw("PIXABAY_API_KEY", "");
    EXPECT_EQ(ids(call(app.dispatcher, "stock_sources", R"({"kind":"video"})").text),
              (std::vector<std::string>{"pexels", "pixabay", "wikimedia", "nasa", "archive"}));

    // A store that fails leaves the keyed sources out, without an error.
    store->fail_with(keychain::platform_failure("the keyring is locked"));
    auto failing = call(app.dispatcher, "stock_sources", R"({"kind":"video"})");
    ASSERT_TRUE(failing.ok);
    EXPECT_EQ(ids(failing.text), (std::vector<std::string>{"wikimedia", "nasa", "archive"}));
}

// A store that answers only when released, as the Secret Service does while
// it waits on an unlock prompt.
class StalledStore : public keychain::CredentialStore {
public:
    // The flag changes under the lock, so a reader between its check and its wait cannot miss the
    // wake-up. notify_all is needed because several reads may be waiting at once.
    void release() {
        std::lock_guard g(m_);
        released_ = true;
        cv_.notify_all();
    }
    bool released() const {
        std::lock_guard g(m_);
        return released_;
    }

protected:
    // Answers the same key for every name, so after the release both keyed sources count as having
    // one. It also answers it when the wait runs out: a listing that waited would then hold pexels
    // and pixabay and fail the comparison of ids.
    keychain::StoreResult<std::string> read_raw(std::string_view) override {
        std::unique_lock g(m_);
        // Bounded, so that a listing that waits for the store fails the test
        // instead of hanging it.
        cv_.wait_for(g, testing::hang_guard(std::chrono::seconds(20)), [&] { return released_; });
        // The wait gives up the lock while it sleeps, so release() and released() can run
        // meanwhile. If the release came first, the condition is already true and the read returns
        // at once.
        return std::string("stock-key");
    }
    // Writing and removing do nothing and report success; the listing needs only reads.
    keychain::StoreResult<void> write_checked(std::string_view, std::string_view) override { return {}; }
    keychain::StoreResult<void> remove_entry(std::string_view) override { return {}; }

private:
    // Mutable because released() is const and still has to lock.
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
};

TEST(StockSources, AStalledCredentialStoreDoesNotHoldUpTheListing) {
    testing::TestApp app;
    auto store = std::make_shared<StalledStore>();
    keychain::ScopedStore scoped(store);
    // The listing answers on the window's thread: a store that does not
    // answer leaves the keyed sources out instead of freezing the window.
    auto a = call(app.dispatcher, "stock_sources", R"({"kind":"video"})");
    bool answered_while_stalled = !store->released();
    // Released before the first ASSERT, which would leave the test at once and keep waiting reads
    // blocked until their time limit.
    store->release();
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_TRUE(answered_while_stalled);
    EXPECT_EQ(ids(a.text), (std::vector<std::string>{"wikimedia", "nasa", "archive"}));

    // Once the store answers, the keyed sources are listed again. The reads
    // the stalled listing started end on their own threads, which a loaded
    // machine may not run within one listing's budget: ask again a while.
    const std::vector<std::string> all{"pexels", "pixabay", "wikimedia", "nasa", "archive"};
    // Kept outside the lambda so that, when the time runs out, the check below prints the last
    // list seen.
    std::vector<std::string> later;
    testing::eventually(
        [&] {
            later = ids(call(app.dispatcher, "stock_sources", R"({"kind":"video"})").text);
            return later == all;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(100));
    EXPECT_EQ(later, all);
}

// Checks the table itself, from which the lists above follow: keyed sources stand first, so they
// lead a listing once their keys are stored.
TEST(StockSources, TableOrderAndKinds) {
    const auto& t = stock::stock_source_table();
    std::vector<std::string> order;
    for (const auto& r : t) order.push_back(std::string(r.id));
    EXPECT_EQ(order, (std::vector<std::string>{"pexels", "pixabay", "openverse", "wikimedia", "nasa", "archive"}));
    EXPECT_EQ(t[0].key_name, "PEXELS_API_KEY");
    EXPECT_EQ(t[1].key_name, "PIXABAY_API_KEY");
    // Index 5 is archive, which offers no pictures, and index 2 is openverse, which offers no
    // video. That is why each is absent from one of the two lists.
    EXPECT_FALSE(t[5].image);
    EXPECT_FALSE(t[2].video);
}

TEST(RenderScratch, NamesAPreviewFileInTheWorkspace) {
    testing::TestApp app;
    auto a = call(app.dispatcher, "render_scratch_mp4");
    ASSERT_TRUE(a.ok) << a.text;
    fs::path p = nlohmann::json::parse(a.text).get<std::string>();
    // The name must match as a whole: "preview_", exactly 13 digits and ".mp4".
    EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex(R"(preview_\d{13}\.mp4)"))) << p;
    EXPECT_EQ(p.parent_path().filename(), "tmp");
    EXPECT_TRUE(fs::is_directory(p.parent_path()));
    // The command only hands out a name. The folder must exist so that a renderer can write there,
    // but the file must not exist yet.
    EXPECT_FALSE(fs::exists(p));
}

// Stands for a running encoder process and counts the requests to stop it. It never ends by
// itself.
struct FakeChild : platform::Terminable {
    int stops = 0;
    void terminate() override { ++stops; }
};

TEST(RenderCancel, SetsTheFlagAndStopsTheRunningProcess) {
    testing::TestApp app;
    // With nothing rendering, cancel still answers null and leaves the flag set.
    EXPECT_EQ(call(app.dispatcher, "render_cancel").text, "null");
    EXPECT_TRUE(app.render.cancel.load());

    // Cleared by hand, because the first cancel left it set and the check after the second would
    // otherwise prove nothing.
    app.render.cancel = false;
    auto child = std::make_shared<FakeChild>();
    app.render.add_child(child);
    EXPECT_EQ(call(app.dispatcher, "render_cancel").text, "null");
    EXPECT_TRUE(app.render.cancel.load());
    EXPECT_EQ(child->stops, 1);
    // Cancelling also lets go of the child: the state no longer counts as running, although the
    // fake is still alive here.
    EXPECT_FALSE(app.render.running());
}

TEST(Music, ListsInstalledTracksAndGrantsUserFiles) {
    testing::TestApp app;
    // A missing music folder gives an empty list, not an error.
    EXPECT_EQ(call(app.dispatcher, "list_music").text, "[]");
    fs::path music = app.dir / "resources" / "resources" / "music";
    write_file(music / "horror.mp3", "x");
    // Written second but listed first: the order does not come from the files' age. The file name
    // also differs from the id, as calm_ambient.mp3 is listed as "calm". The contents are not
    // checked for listing, so one letter is enough.
    write_file(music / "calm_ambient.mp3", "x");
    auto list = call(app.dispatcher, "list_music");
    // ordered_json keeps the keys as written here; plain json would sort them and the text would
    // not match.
    EXPECT_EQ(list.text,
              nlohmann::ordered_json::array(
                  {{{"id", "calm"}, {"title", "Calm Ambient"}, {"path", (music / "calm_ambient.mp3").string()}},
                   {{"id", "horror"}, {"title", "Horror"}, {"path", (music / "horror.mp3").string()}}})
                  .dump());

    testing::TempDir dir;
    // A chosen file is probed for sound, so this one has to be a real MP3. Its upper-case
    // extension checks that case does not matter.
    ASSERT_TRUE(
        run_ffmpeg(app.host, {"-f", "lavfi", "-i", "sine=duration=0.3", "-f", "mp3", (dir / "Song.MP3").string()}));
    write_file(dir / "song.mp3.txt", "x");
    write_file(dir / "noext", "x");
    // A folder with a music extension must be refused like a wrong file.
    fs::create_directories(dir / "music.wav");
    auto allow = [&](const std::string& p) {
        return call(app.dispatcher, "allow_music_file", nlohmann::json{{"path", p}}.dump());
    };
    auto ok = allow((dir / "Song.MP3").string());
    EXPECT_EQ(ok.text, nlohmann::json((dir / "Song.MP3").string()).dump());
    // Stops the test if there is no grant, since the next lines read the first one.
    ASSERT_EQ(app.host.grants().size(), 1u);
    EXPECT_EQ(app.host.grants()[0].path, dir / "Song.MP3");
    EXPECT_EQ(app.host.grants()[0].kind, platform::HeadlessHost::Grant::File);
    // These four fail before any probing: a last extension that is not music, no extension, a
    // folder, and a file that does not exist. The sentence gives the whole path, while the one for
    // silent files below gives only the name.
    for (const char* bad : {"song.mp3.txt", "noext", "music.wav", "missing.ogg"}) {
        auto a = allow((dir / bad).string());
        EXPECT_EQ(a.text, "not a music file: " + (dir / bad).string());
    }
    // Music is probed when it is chosen: a file that holds no sound is named.
    write_file(dir / "notes.mp3", "These are notes, not music.");
    // A picture under a music extension: the content decides, not the name.
    testing::make_picture(dir / "cover.ogg", 8, 8, {0});
    for (const char* bad : {"notes.mp3", "cover.ogg"})
        EXPECT_EQ(allow((dir / bad).string()).text,
                  std::string(bad) + " can't be used as music: it has no sound the app can read.");
    // Still the one grant from the real song, so none of the refused files was opened up to the
    // window.
    EXPECT_EQ(app.host.grants().size(), 1u);
}

TEST(SfxLibraryDir, AnswersTheFolderOrSaysItIsMissing) {
    testing::TestApp app;
    EXPECT_EQ(call(app.dispatcher, "sfx_library_dir").text, "the sound-effect library is missing from this install");
    fs::path sfx = app.dir / "resources" / "resources" / "sfx";
    // The folder being there is enough: it holds no sound file, and the command still answers its
    // path.
    write_file(sfx / "CREDITS.txt", "x");
    EXPECT_EQ(call(app.dispatcher, "sfx_library_dir").text, nlohmann::json(sfx.string()).dump());
}

}  // namespace
}  // namespace lumarro
