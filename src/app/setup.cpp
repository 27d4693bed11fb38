#include "app/setup.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "fonts/font_scan.hpp"
#include "library/leftovers.hpp"
#include "library/library_move.hpp"
#include "library/library_root.hpp"
#include "platform/known_folders.hpp"
#include "providers/service_text.hpp"
#include "settings/settings.hpp"
#include "sfx/library.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

// The folder name of the earlier edition of the product, whose library root
// a first run carries over.
constexpr const char* kEarlierIdentifier = "com.lumarro.studio";

// First run of this edition: adopt the library of an earlier installation
// beside it, when there is one. Every problem here is silent; the default
// library root then applies.
void migrate_earlier_settings() {
    std::error_code ec;
    if (fs::exists(settings_path(), ec)) return;  // a failed look counts as missing
    fs::path parent = app_data_dir().parent_path();
    if (parent.empty()) return;
    fs::path earlier = parent / kEarlierIdentifier;
    if (!fs::is_directory(earlier, ec)) return;

    fs::path candidate = earlier / "projects";
    if (auto text = read_text_file(earlier / "settings.json")) {
        nlohmann::json v = nlohmann::json::parse(*text, nullptr, false);
        if (!v.is_discarded() && v.is_object()) {
            auto it = v.find("libraryRoot");
            if (it != v.end() && it->is_string()) {
                std::string_view trimmed = trim_unicode(it->get_ref<const std::string&>());
                if (!trimmed.empty()) candidate = fs::path(std::string(trimmed));
            }
        }
    }
    if (!fs::is_directory(candidate, ec)) return;
    (void)settings_set("libraryRoot", path_text(candidate));
}

Status grant_one_level(Host& host, const fs::path& dir, std::string_view what) {
    if (auto s = host.grant_dir(dir, false); !s)
        return fail(fmt::format("could not grant access to the {}: {}", what, s.error()));
    return {};
}

}  // namespace

Status app_setup(Host& host) {
    auto data = host.app_data_dir();
    if (!data) return fail(fmt::format("could not resolve the app data dir: {}", data.error()));
    std::error_code ec;
    fs::create_directories(*data, ec);
    if (ec) return fail(fmt::format("failed to create app data dir: {}", ec.message()));
    record_app_data_dir(*data);

    // A client waiting before it tries a service again tells the page, which
    // shows what is waited for and the try to come.
    providers::set_service_wait_listener([&host](const providers::ServiceWait& w) {
        json::Out payload = json::Out::object();
        payload["service"] = w.service;
        payload["try"] = w.next_try;
        payload["seconds"] = w.seconds;
        payload["reason"] = w.reason;
        host.emit("service://waiting", payload);
    });

    // A move of the library that a kill interrupted is settled before the
    // stored root is read.
    std::optional<std::string> moved_root = finish_library_move();

    migrate_earlier_settings();

    std::optional<std::string> chosen = settings_get("libraryRoot");
    if (moved_root) chosen = moved_root->empty() ? std::nullopt : moved_root;
    if (chosen) {
        auto lock = LUM_TRY(library_root_lock());
        lock.root() = fs::path(*chosen);
    }

    fs::create_directories(projects_root(), ec);
    if (ec) return fail(fmt::format("failed to create library dir: {}", ec.message()));
    if (auto g = grant_library(host, projects_root()); !g)
        return fail(fmt::format("could not grant access to the library: {}", g.error()));

    if (auto fonts = fonts_dir(host)) LUM_CHECK(grant_one_level(host, *fonts, "fonts"));
    if (auto res = host.resource_dir()) {
        fs::path music = *res / "resources" / "music";
        if (fs::is_directory(music, ec)) LUM_CHECK(grant_one_level(host, music, "music"));
    }
    if (auto sfx = sfx_library_path(host)) LUM_CHECK(grant_one_level(host, *sfx, "sound effects"));
    return {};
}

void end_run_record() { forget_this_run(app_data_dir() / "runs"); }

void sweep_leftovers(fs::file_time_type started) {
    const fs::path runs = app_data_dir() / "runs";
    const EarlierRuns earlier = record_this_run(runs);
    size_t workspace = sweep_workspace_leftovers(platform::workspace_root());
    size_t library = sweep_library_leftovers(projects_root());
    // A killed run may have finished downloads that no project came to name.
    // Another run under way may be about to name its own: then the records
    // stay for a later start.
    if (earlier.killed && !earlier.others_running) {
        library += sweep_unreferenced_visuals(projects_root(), started);
        forget_killed_runs(runs);
    }
    if (workspace + library > 0)
        log::info("lumarro_lib", "swept {} leftover(s) of earlier runs from the workspace and {} from the library",
                  workspace, library);
}

}  // namespace lumarro
