#include "library/project_store.hpp"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/log.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/library_root.hpp"
#include "library/paths.hpp"
#include "library/project_files.hpp"
#include "platform/atomic_file.hpp"
#include "settings/settings.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

// Saves and deletes of one project are applied one at a time, in the order
// of their calls.
struct ProjectSlot {
    std::mutex m;
    uint64_t last = 0;  // the latest call applied
};

std::shared_ptr<ProjectSlot> slot_for(const fs::path& dir) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<ProjectSlot>> slots;
    std::lock_guard lock(m);
    auto& s = slots[dir.native()];
    if (!s) s = std::make_shared<ProjectSlot>();
    return s;
}

}  // namespace

Result<std::string> encode_json_file(const json::Value& value) {
    try {
        // nlohmann::json keeps its members sorted by key.
        return nlohmann::json(json::to_json(value)).dump(2);
    } catch (const std::exception& e) {
        return fail(fmt::format("failed to encode project: {}", e.what()));
    }
}

Status write_json_file(const fs::path& target, const json::Value& value) {
    std::string text = LUM_TRY(encode_json_file(value));
    auto written = platform::replace_file(target, text);
    if (!written) {
        const char* form =
            written.error().stage == platform::WriteError::Write ? "failed to write {}: {}" : "failed to save {}: {}";
        return fail(fmt::format(fmt::runtime(form), path_text(target), written.error().code.message()));
    }
    return {};
}

Result<json::Value> read_json_file(const fs::path& path) {
    auto text = read_text_file(path);
    if (!text) return fail(fmt::format("failed to read {}: {}", path_text(path), text.error()));
    auto v = json::parse(*text);
    if (!v) return fail(fmt::format("{} is corrupt: {}", path_text(path), v.error()));
    return std::move(*v);
}

namespace {

// The list entry of a project whose summary is not UTF-8: the summary read
// with the invalid bytes replaced when it then parses to an object with an
// id, else the folder's name as id and title; either way "damaged" says why.
// None for a summary that is missing, unreadable or UTF-8 (those keep their
// own handling).
std::optional<json::Value> damaged_entry(const fs::path& dir, const fs::path& file) {
    auto bytes = platform::read_file_bytes(file);
    if (!bytes || is_utf8(*bytes)) return std::nullopt;
    json::Value::Object members;
    if (auto v = json::parse(utf8_lossy(*bytes)); v && v->is_object() && v->find("id") && v->find("id")->is_string()) {
        for (auto& m : v->as_object())
            if (m.first != "damaged") members.push_back(std::move(m));
    } else {
        std::string name = path_text(dir.filename());
        members.emplace_back("id", name);
        members.emplace_back("title", name);
    }
    members.emplace_back("damaged", fmt::format("{} is not UTF-8 text", path_text(file)));
    return json::Value(std::move(members));
}

}  // namespace

Status project_save(std::string_view id, const json::Value& project, const json::Value& summary, uint64_t sequence) {
    fs::path dir = LUM_TRY(project_dir(id));
    auto slot = slot_for(dir);
    std::lock_guard lock(slot->m);
    if (sequence != 0 && sequence < slot->last) return {};  // a later call already landed
    LUM_CHECK(save_project_files(dir, LUM_TRY(encode_json_file(project)), LUM_TRY(encode_json_file(summary))));
    slot->last = std::max(slot->last, sequence);
    return {};
}

Result<json::Value> project_load(std::string_view id) {
    fs::path dir = LUM_TRY(project_dir(id));
    settle_project_files(dir);
    fs::path file = dir / "project.json";
    std::error_code ec;
    if (fs::status(file, ec).type() == fs::file_type::not_found || ec)
        return fail(fmt::format("project '{}' is not in the library", id));
    return read_json_file(file);
}

std::vector<json::Value> project_list() {
    std::vector<json::Value> out;
    std::error_code ec;
    fs::directory_iterator it(projects_root(), ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code dec;
        if (!fs::is_directory(it->path(), dec)) continue;
        settle_project_files(it->path());
        fs::path file = it->path() / "summary.json";
        auto summary = read_json_file(file);
        if (summary) {
            out.push_back(std::move(*summary));
        } else if (auto damaged = damaged_entry(it->path(), file)) {
            // Text that is not UTF-8 (written by another program or a broken
            // disk) must not make the project vanish: it is listed, marked.
            log::warn("lumarro_lib::library::project_store", "project listed as damaged: {}", summary.error());
            out.push_back(std::move(*damaged));
        } else if (fs::exists(file, dec)) {
            // A damaged summary leaves only its own project out of the list.
            log::warn("lumarro_lib::library::project_store", "project left out of the list: {}", summary.error());
        }
    }
    return out;
}

Status project_delete(std::string_view id, uint64_t sequence) {
    fs::path dir = LUM_TRY(project_dir(id));
    auto slot = slot_for(dir);
    std::lock_guard lock(slot->m);
    if (sequence != 0 && sequence < slot->last) return {};  // a later save already landed
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec) return fail(fmt::format("failed to delete project: {}", ec.message()));
    slot->last = std::max(slot->last, sequence);
    return {};
}

Result<std::string> project_dir_path(std::string_view id) { return path_text(LUM_TRY(project_dir(id))); }

Result<std::string> project_render_path(std::string_view id, std::string_view name) {
    std::string safe = replace_unsafe_chars(name, " -_");
    // A file name holds at most 255 bytes, ".mp4" included.
    std::string_view trimmed = trim_unicode(utf8_prefix(safe, 255 - 4));
    std::string file = fmt::format("{}.mp4", trimmed.empty() ? std::string_view("video") : trimmed);
    return path_text(LUM_TRY(project_subdir(id, "renders")) / file);
}

}  // namespace lumarro
