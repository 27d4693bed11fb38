#include "library/library_move.hpp"

#include <fmt/format.h>

#include <string_view>

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "library/library_root.hpp"
#include "platform/atomic_file.hpp"
#include "settings/settings.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

constexpr std::string_view kLibraryMoveLog = "lumarro_lib::library::library_move";

// Work folder in each root: "incoming" holds copies being made, "outgoing"
// originals set aside until their copy is in place. Neither is a project.
constexpr const char* kWork = ".lumarro-move";

constexpr std::string_view kHead = "lumarro library move 1\n";

// Journal lines are "<key> <value>"; a value keeps every byte except "%" and
// line breaks, which are written as %25 and %0A.
std::string escape(std::string_view raw) {
    std::string out;
    for (char c : raw) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "%25") {
            out += '%';
            i += 2;
        } else if (text.substr(i, 3) == "%0A") {
            out += '\n';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string encode_journal(const LibraryMove& move) {
    std::string text(kHead);
    text += "from " + escape(move.from.native()) + "\n";
    text += "to " + escape(move.to.native()) + "\n";
    text += "setting " + escape(move.setting) + "\n";
    for (const auto& f : move.folders) text += "folder " + escape(f) + "\n";
    return text;
}

std::optional<LibraryMove> decode_journal(std::string_view text) {
    if (!text.starts_with(kHead)) return std::nullopt;
    text.remove_prefix(kHead.size());
    LibraryMove move;
    bool from = false, to = false, setting = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        std::string_view key = line.substr(0, space);
        std::string value = unescape(line.substr(space + 1));
        if (key == "from") {
            move.from = value;
            from = true;
        } else if (key == "to") {
            move.to = value;
            to = true;
        } else if (key == "setting") {
            move.setting = value;
            setting = true;
        } else if (key == "folder") {
            if (value.empty() || value.find('/') != std::string::npos || value == "." || value == "..")
                return std::nullopt;
            move.folders.push_back(std::move(value));
        } else {
            return std::nullopt;
        }
    }
    if (!from || !to || !setting || move.from.empty() || move.to.empty()) return std::nullopt;
    return move;
}

// True when something is at `p` (links not followed).
Result<bool> present(const fs::path& p) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    if (st.type() == fs::file_type::not_found) return false;
    if (ec) return fail(fmt::format("failed to read {}: {}", path_text(p), ec.message()));
    return true;
}

Status rename_to(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return fail(fmt::format("failed to move {}: {}", path_text(from), ec.message()));
    return {};
}

// Removes a tree that is no longer needed; answers the error text, if any.
std::optional<std::string> drop(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    if (ec) return ec.message();
    return std::nullopt;
}

struct Places {
    fs::path source, target, set_aside, staging;
};

Places places(const fs::path& src_root, const fs::path& dst_root, const std::string& name) {
    return {src_root / name, dst_root / name, src_root / kWork / "outgoing" / name,
            dst_root / kWork / "incoming" / name};
}

// Moves one folder from `src_root` to `dst_root`, taking up wherever an
// interrupted earlier attempt stopped. `leftover` gets the sentence about an
// original that is moved but could not be removed.
Status move_folder(const fs::path& src_root, const fs::path& dst_root, const std::string& name,
                   std::optional<std::string>& leftover) {
    Places p = places(src_root, dst_root, name);
    auto finish = [&]() {
        if (auto e = drop(p.set_aside); e && !leftover)
            leftover = fmt::format("moved '{}' but could not remove the original: {}", path_text(p.target), *e);
        (void)drop(p.staging);
    };
    if (LUM_TRY(present(p.target))) {  // moved; what may remain is the original set aside
        finish();
        return {};
    }
    if (LUM_TRY(present(p.source))) {
        (void)drop(p.staging);  // a copy that a kill broke off
        std::error_code ec;
        fs::rename(p.source, p.target, ec);
        if (!ec) return {};
        // Another file system (or a refused rename): copy, then swap.
        for (const auto& dir : {p.staging.parent_path(), p.set_aside.parent_path()}) {
            fs::create_directories(dir, ec);
            if (ec) return fail(fmt::format("failed to create {}: {}", path_text(dir), ec.message()));
        }
        if (auto copied = copy_dir_recursive(p.source, p.staging); !copied) {
            (void)drop(p.staging);
            return copied;
        }
        if (auto s = rename_to(p.source, p.set_aside); !s) {
            (void)drop(p.staging);
            return s;
        }
        if (auto s = rename_to(p.staging, p.target); !s) {
            (void)rename_to(p.set_aside, p.source);
            (void)drop(p.staging);
            return s;
        }
        finish();
        return {};
    }
    if (LUM_TRY(present(p.set_aside))) {  // killed between setting the original aside and placing the copy
        if (LUM_TRY(present(p.staging))) {
            LUM_CHECK(rename_to(p.staging, p.target));
            finish();
            return {};
        }
        LUM_CHECK(rename_to(p.set_aside, p.source));
        return move_folder(src_root, dst_root, name, leftover);
    }
    (void)drop(p.staging);  // the folder is gone from both roots
    return {};
}

// Removes the work folders of a root once they are empty.
void tidy(const fs::path& root) {
    std::error_code ec;
    fs::remove(root / kWork / "incoming", ec);
    fs::remove(root / kWork / "outgoing", ec);
    fs::remove(root / kWork, ec);
}

Status carry(const LibraryMove& move, std::optional<std::string>& leftover) {
    for (const auto& name : move.folders) LUM_CHECK(move_folder(move.from, move.to, name, leftover));
    tidy(move.from);
    tidy(move.to);
    return {};
}

// Moves every folder of the move back to where it came from.
Status undo(const LibraryMove& move) {
    Status result;
    for (const auto& name : move.folders) {
        Places ahead = places(move.from, move.to, name);
        auto step = [&]() -> Status {
            // An original set aside by the forward move: take it back when
            // its copy never reached its place, else it is a leftover.
            if (!LUM_TRY(present(ahead.source)) && LUM_TRY(present(ahead.set_aside))) {
                if (LUM_TRY(present(ahead.target)))
                    (void)drop(ahead.set_aside);
                else
                    LUM_CHECK(rename_to(ahead.set_aside, ahead.source));
            }
            (void)drop(ahead.staging);
            std::optional<std::string> ignored;
            return move_folder(move.to, move.from, name, ignored);
        };
        if (auto s = step(); !s && result) result = s;
    }
    tidy(move.from);
    tidy(move.to);
    return result;
}

Status write_journal(const LibraryMove& move) {
    auto written = platform::replace_file(library_move_journal_path(), encode_journal(move));
    if (!written) return fail(fmt::format("cannot move the library: {}", written.error().code.message()));
    return {};
}

void remove_journal() {
    std::error_code ec;
    fs::remove(library_move_journal_path(), ec);
    if (ec) log::error(kLibraryMoveLog, "could not remove the library move journal: {}", ec.message());
}

bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

fs::path library_move_journal_path() { return app_data_dir() / "library-move.journal"; }

bool library_move_pending() {
    std::error_code ec;
    return fs::symlink_status(library_move_journal_path(), ec).type() != fs::file_type::not_found;
}

Result<std::optional<std::string>> move_library(const LibraryMove& move) {
    LUM_CHECK(write_journal(move));
    std::optional<std::string> leftover;
    Status done = carry(move, leftover);
    if (done) done = settings_set("libraryRoot", move.setting);
    if (!done) {
        if (auto undone = undo(move); undone)
            remove_journal();
        else  // the journal stays: the next start settles the move
            log::error(kLibraryMoveLog, "could not move the library back after a failed move: {}", undone.error());
        return std::unexpected(done.error());
    }
    remove_journal();
    return leftover;
}

std::optional<std::string> finish_library_move() {
    fs::path journal = library_move_journal_path();
    auto bytes = platform::read_file_bytes(journal);
    if (!bytes) {
        if (bytes.error() != std::errc::no_such_file_or_directory)
            log::error(kLibraryMoveLog, "could not read the library move journal: {}", bytes.error().message());
        return std::nullopt;
    }
    auto move = decode_journal(*bytes);
    if (!move) {
        log::error(kLibraryMoveLog, "the library move journal is unreadable; kept as library-move.journal.bad");
        std::error_code ec;
        fs::rename(journal, fs::path(journal.native() + ".bad"), ec);
        return std::nullopt;
    }
    // A root that is not there (a drive not connected) cannot be settled now.
    if (!is_folder(move->from) || !is_folder(move->to)) {
        log::warn(kLibraryMoveLog, "the move of the library from {} to {} waits until both folders are reachable",
                  path_text(move->from), path_text(move->to));
        return std::nullopt;
    }
    std::optional<std::string> leftover;
    Status carried = carry(*move, leftover);
    if (leftover) log::warn(kLibraryMoveLog, "{}", *leftover);
    if (carried) {
        if (auto stored = settings_set("libraryRoot", move->setting); !stored) {
            log::error(kLibraryMoveLog, "the library moved to {}, but {}", path_text(move->to), stored.error());
            return move->setting;
        }
        log::info(kLibraryMoveLog, "finished the move of the library to {}", path_text(move->to));
        remove_journal();
        return std::nullopt;
    }
    log::error(kLibraryMoveLog, "could not finish the move of the library to {}: {}", path_text(move->to),
               carried.error());
    if (auto undone = undo(*move); !undone) {
        log::error(kLibraryMoveLog, "could not move the library back to {}: {}", path_text(move->from), undone.error());
        return std::nullopt;
    }
    log::info(kLibraryMoveLog, "moved the library back to {}", path_text(move->from));
    remove_journal();
    return std::nullopt;
}

}  // namespace lumarro
