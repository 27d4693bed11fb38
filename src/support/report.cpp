/*
 * Builds the plain-text support report in two steps: the facts are gathered into one struct, then
 * written out as labelled lines followed by the tail of the newest log. The finished text, log
 * lines included, goes through home shortening and then masking, so new report lines belong before
 * that last step. Masking hides the exact secrets carried in the facts first, then scans for
 * values after known markers and for words shaped like keys. The secrets must therefore stay
 * intact until rendering is done, and are wiped only afterwards. The helper-program runner stands
 * apart from this path.
 */
#include "support/report.hpp"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <fmt/format.h>
#include <algorithm>
#include <cstdlib>

#include "core/ascii.hpp"
#include "core/identity.hpp"
#include "core/log.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "keychain/keys.hpp"
#include "library/library_root.hpp"
#include "platform/atomic_file.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

constexpr std::string_view kReportLog = "webview";
constexpr std::string_view kHidden = "[hidden]";

// The punctuation counts as part of a word, so that a key such as "sk-..." is measured in one
// piece by looks_like_key.
bool is_token_char(char c) { return ascii_alnum(c) || c == '-' || c == '.' || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Where a hidden value ends.
bool ends_value(char c) { return is_blank(c) || c == '"' || c == '\'' || c == '&' || c == ',' || c == ';'; }
// Folds ASCII letters only, independent of the locale; the bytes of multi-byte UTF-8 characters
// pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is folded, so `lower_word` must already be lower case. `at` must not exceed the
// text's size, or the unsigned subtraction below wraps around.
bool starts_with_nocase(std::string_view text, size_t at, std::string_view lower_word) {
    if (text.size() - at < lower_word.size()) return false;
    for (size_t i = 0; i < lower_word.size(); ++i)
        if (lower(text[at + i]) != lower_word[i]) return false;
    return true;
}

// A named secret: the name, then "=" (or ":" where allowed), possibly with
// blanks and quotes around the separator, then the value.
struct NamedMarker {
    std::string_view name;
    bool colon;
};
// "key" and "token" need "=", so a log line such as "token: expired" stays readable, while
// "password: x" is masked.
constexpr NamedMarker kNamed[] = {
    {"api_key", true},  {"apikey", true}, {"api-key", true}, {"secret", true},
    {"password", true}, {"key", false},   {"token", false},
};
// Authorization schemes: the scheme word and a blank, then the value.
constexpr std::string_view kSchemes[] = {"bearer ", "token ", "basic "};

// Compared with exact case, and only for words of 20 or more characters.
constexpr std::string_view kKeyPrefixes[] = {"sk-", "sk_", "r8_", "gsk_", "AIza", "xai-"};

// How long the marker (with its separator and an opening quote) is at `at`;
// 0 when none starts there.
size_t marker_length(std::string_view text, size_t at) {
    // A name without an accepted separator falls through to the next candidate, so "keyboard" is
    // no marker.
    for (const auto& m : kNamed) {
        if (!starts_with_nocase(text, at, m.name)) continue;
        size_t p = at + m.name.size();
        // Skips the closing quote of a JSON name. For `"api_key": "abc"`, counted from the "a",
        // the name is 7 long, then quote, colon, blank and opening quote make 11, and the value
        // starts at "abc".
        if (p < text.size() && (text[p] == '"' || text[p] == '\'')) ++p;
        if (p >= text.size() || !(text[p] == '=' || (m.colon && text[p] == ':'))) continue;
        // "name: value" (headers, JSON) has blanks after the colon.
        if (text[p++] == ':')
            while (p < text.size() && text[p] == ' ') ++p;
        if (p < text.size() && (text[p] == '"' || text[p] == '\'')) ++p;
        return p - at;
    }
    if (starts_with_nocase(text, at, "authorization:")) {
        // 14 is the length of "authorization:".
        size_t p = at + 14;
        while (p < text.size() && text[p] == ' ') ++p;
        // The scheme word stays readable; the credential after it does not.
        size_t word = p;
        while (word < text.size() && is_token_char(text[word])) ++word;
        // A word followed by a blank is taken as the scheme: "Authorization: Bearer abc" gives 14
        // + 1 + 7 = 22. Without that blank the word itself is the credential, and the value starts
        // there.
        if (word > p && word < text.size() && text[word] == ' ') p = word + 1;
        return p - at;
    }
    for (auto scheme : kSchemes) {
        if (!starts_with_nocase(text, at, scheme)) continue;
        size_t p = at + scheme.size();
        if (scheme == "token ") {
            // "token" is also a common word: only a value that looks like a
            // credential (8 or more characters with a digit) counts.
            size_t end = p;
            bool digit = false;
            for (; end < text.size() && !ends_value(text[end]); ++end)
                digit = digit || (text[end] >= '0' && text[end] <= '9');
            // "token expired" is left alone, while "token abc12345" has exactly 8 characters and a
            // digit and is masked.
            if (end - p < 8 || !digit) continue;
        }
        return p - at;
    }
    return 0;
}

// Judges a bare word with no marker before it, either by a known prefix or by its length and mix
// of characters.
bool looks_like_key(std::string_view word) {
    if (word.size() >= 20) {
        for (auto prefix : kKeyPrefixes)
            if (word.starts_with(prefix)) return true;
    }
    // Punctuation is not counted, so a UUID written with dashes has 32 of these characters and,
    // holding both letters and digits in one case, is treated as a key.
    size_t alnum = 0;
    bool upper = false, low = false, digit = false, non_hex = false;
    for (char c : word) {
        if (!ascii_alnum(c)) continue;
        ++alnum;
        if (c >= 'A' && c <= 'Z') upper = true;
        if (c >= 'a' && c <= 'z') low = true;
        if (c >= '0' && c <= '9') digit = true;
        if ((c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z')) non_hex = true;
    }
    // Long lower-case names with letters beyond "f" stay readable, and so do numbers made of
    // digits alone; both are common in logs.
    if (alnum < 24 || !digit) return false;
    // Mixed-case keys, and hexadecimal keys in one case.
    return (upper && low) || ((upper || low) && !non_hex);
}

// Pads the label to 14 columns so that values line up; an empty label indents a continuation line
// to the same column.
void line(std::string& out, std::string_view label, std::string_view value) {
    out += fmt::format("{:<14}{}\n", label, value);
}

// Finds the first KEY=value line and strips one matching pair of quotes; escapes inside the value
// are kept as written. Testing for "=" right after the key stops "NAME" from matching a longer
// name that begins with it. A missing key gives an empty string, the same as an empty value.
std::string os_release_value(std::string_view text, std::string_view key) {
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(at, end - at);
        if (l.starts_with(key) && l.size() > key.size() && l[key.size()] == '=') {
            std::string_view v = l.substr(key.size() + 1);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
        at = end + 1;
    }
    return {};
}

// A variable that is set but empty gives an empty string, not nullopt.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

}  // namespace

std::optional<std::string> run_hidden_command(std::string_view program, const std::vector<std::string>& args) {
    fs::path exe(std::string{program});
    // Only a bare name is searched for; anything containing a slash is used as the path itself.
    if (program.find('/') == std::string_view::npos) {
        auto found = platform::find_program(program);
        if (!found) return std::nullopt;
        exe = *found;
    }
    auto run = platform::run_process(exe, args);
    if (!run || !run->status.success()) return std::nullopt;
    return utf8_lossy(run->out);
}

std::string system_line(std::string_view os_release, std::string_view kernel_name, std::string_view kernel_release) {
    std::string name = os_release_value(os_release, "PRETTY_NAME");
    if (name.empty()) name = os_release_value(os_release, "NAME");
    std::string kernel = fmt::format("{} {}", kernel_name, kernel_release);
    // With both parts empty the format leaves a single blank, which must go for the empty() tests
    // below to work.
    kernel = std::string(trim_unicode(kernel));
    if (name.empty() && kernel.empty()) return "Linux";
    if (name.empty()) return kernel;
    if (kernel.empty()) return name;
    return fmt::format("{} (kernel {})", name, kernel);
}

std::string log_tail(const std::optional<fs::path>& dir, size_t max_lines) {
    std::string none = "(no log file yet)\n";
    if (!dir) return none;
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    if (ec) return none;
    std::optional<fs::path> newest;
    std::optional<fs::file_time_type> newest_time;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->path().extension() != ".log") continue;
        std::error_code tec;
        auto t = fs::last_write_time(it->path(), tec);
        std::optional<fs::file_time_type> time;
        if (!tec) time = t;
        // An unreadable time counts as older than any readable one; among
        // equal times the entry listed later wins.
        if (!newest || (time && (!newest_time || *time >= *newest_time)) || (!time && !newest_time)) {
            newest = it->path();
            newest_time = time;
        }
    }
    if (!newest) return none;
    auto bytes = platform::read_file_bytes(*newest);
    if (!bytes) return fmt::format("(could not read {}: {})\n", path_text(*newest), bytes.error().message());
    if (!is_utf8(*bytes))
        return fmt::format("(could not read {}: stream did not contain valid UTF-8)\n", path_text(*newest));
    // These views point into `bytes`, which must outlive them.
    std::vector<std::string_view> lines;
    std::string_view text = *bytes;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view l = nl == std::string_view::npos ? text : text.substr(0, nl);
        if (nl != std::string_view::npos && l.ends_with('\r')) l.remove_suffix(1);
        lines.push_back(l);
        // Text ending in a line feed leaves the loop by becoming empty, so "a\nb\n" gives two
        // lines and no empty third one.
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    // With 350 lines and a limit of 300, output starts at index 50; a shorter log is shown whole.
    size_t first = lines.size() > max_lines ? lines.size() - max_lines : 0;
    std::string out;
    for (size_t i = first; i < lines.size(); ++i) {
        out += lines[i];
        out += '\n';
    }
    return out;
}

std::string shorten_home(std::string text, const std::optional<std::string>& home) {
    if (!home || home->size() < 3) return text;
    std::string pattern = *home;
    // "/home/ana/" and "/home/ana" name the same folder.
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    // Checked again after trimming: "///" passes the first test but shrinks to "/", which would
    // turn every slash in the report into "~".
    if (pattern.size() < 3) return text;
    std::string out;
    size_t at = 0;
    for (size_t hit; (hit = text.find(pattern, at)) != std::string::npos; at = hit + pattern.size()) {
        out.append(text, at, hit - at);
        out += '~';
    }
    out.append(text, at);
    return out;
}

std::string mask_secrets(std::string_view input, const std::vector<std::string>& secrets) {
    // The stored keys themselves first, longest first so that one key
    // inside another is not half shown.
    std::string text(input);
    std::vector<std::string> known;
    // Very short values would also match inside ordinary words. The limit keeps out empty strings
    // too, on which the replacing loop below would never advance.
    for (const auto& s : secrets)
        if (s.size() >= 6) known.push_back(s);
    std::sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& s : known) {
        std::string replaced;
        size_t at = 0;
        for (size_t hit; (hit = text.find(s, at)) != std::string::npos; at = hit + s.size()) {
            replaced.append(text, at, hit - at);
            replaced += kHidden;
        }
        replaced.append(text, at);
        text = std::move(replaced);
    }

    // The second pass also reads the placeholders just inserted: in "key=[hidden]" the placeholder
    // is taken as the value and replaced by itself, so the result is unchanged.
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // A marker must not follow a letter or digit, so "monkey=1" is not read as "key=".
        bool boundary = i == 0 || !ascii_alnum(text[i - 1]);
        if (boundary) {
            if (size_t m = marker_length(text, i)) {
                out.append(text, i, m);
                i += m;
                size_t end = i;
                while (end < text.size() && !ends_value(text[end])) ++end;
                // A marker with no value, as in "key=&b=2", is copied without a placeholder.
                if (end > i) out += kHidden;
                i = end;
                continue;
            }
        }
        // A word is tested once, from its first character, so its whole length counts and its tail
        // is not measured again at each step.
        if (is_token_char(text[i]) && (i == 0 || !is_token_char(text[i - 1]))) {
            size_t end = i;
            while (end < text.size() && is_token_char(text[end])) ++end;
            if (looks_like_key(std::string_view(text).substr(i, end - i))) {
                out += kHidden;
                i = end;
                continue;
            }
        }
        // One character at a time, so that a marker inside a word
        // ("access_token=") is still seen.
        out += text[i++];
    }
    return out;
}

ReportFacts gather_report_facts(std::string_view version, std::optional<fs::path> log_dir) {
    ReportFacts f;
    f.version = std::string(version);
    auto os_release = platform::read_file_bytes("/etc/os-release");
    if (!os_release) os_release = platform::read_file_bytes("/usr/lib/os-release");
    struct utsname u{};
    std::string kname, krelease;
    if (::uname(&u) == 0) {
        kname = u.sysname;
        krelease = u.release;
    }
    // The os-release contents are raw bytes, so invalid UTF-8 is replaced before they enter the
    // report.
    f.system = utf8_lossy(system_line(os_release ? *os_release : std::string(), kname, krelease));
#if defined(__x86_64__)
    f.arch = "x86_64";
#elif defined(__aarch64__)
    f.arch = "aarch64";
#else
    f.arch = "unknown";
#endif
    // Without a cached status `gpu` stays unset, and the report says the encoder was not checked
    // yet.
    if (auto decision = gpu::encoder_status_cached()) f.gpu = std::move(decision->status);
    LibraryInfo lib = collect_library_info();
    f.library = lib.root;
    f.custom_library = lib.is_custom;
    f.projects = lib.project_count;
    f.log_dir = std::move(log_dir);
    f.home = env("HOME");
    // The provider keys in force (stored, or from the environment), so that
    // a key of any shape is hidden wherever it shows up. Service addresses
    // are not secrets.
    // A store that cannot be reached (a locked keyring waiting on a prompt)
    // is asked once, not once per key; the keys from the environment are
    // still hidden then.
    bool store_reachable = true;
    // One read of the first key serves as the probe. Only NoAccess marks the store unreachable;
    // other errors still let each key be asked for. The value read is wiped at once, since only
    // the outcome matters.
    if (auto entry = keychain::key_entry(keychain::kProviderKeyNames[0])) {
        auto probe = entry->read();
        if (!probe && probe.error().kind == keychain::StoreErrorKind::NoAccess) store_reachable = false;
        if (probe) keychain::wipe(*probe);
    }
    for (auto name : keychain::kProviderKeyNames) {
        if (name.ends_with("_URL")) continue;
        // With the store unreachable, the keys are looked up in the environment alone, without
        // going through provider_key again.
        if (store_reachable) {
            if (auto v = keychain::provider_key(name)) f.secrets.push_back(std::move(*v));
        } else if (auto v = env(std::string(name).c_str())) {
            f.secrets.push_back(std::move(*v));
        }
    }
    return f;
}

std::string render_support_report(const ReportFacts& f) {
    std::string out;
    line(out, "App", fmt::format("{} {}", kProductName, f.version));
    line(out, "Build", "linux");
    line(out, "System", f.system);
    line(out, "Arch", f.arch);
    if (!f.gpu) {
        line(out, "Encoder", "not checked yet this session");
    } else {
        if (f.gpu->gpus.empty()) {
            line(out, "GPUs", "none reported");
        } else {
            line(out, "GPUs", "");
            // The empty label puts each name on its own line below the "GPUs" heading.
            for (const auto& g : f.gpu->gpus) line(out, "", g.name);
        }
        line(out, "Encoder",
             fmt::format("{} ({}, preference {}){}", f.gpu->label, f.gpu->codec, f.gpu->preference,
                         f.gpu->note ? " - " + *f.gpu->note : std::string()));
    }
    line(out, "Library", f.library);
    line(out, "Custom place", f.custom_library ? "yes" : "no");
    line(out, "Projects", std::to_string(f.projects));
    if (f.log_dir) line(out, "Log folder", path_text(*f.log_dir));
    out += "\n--- Last lines of the log ---\n";
    out += log_tail(f.log_dir);
    // Runs over the complete text, so a secret or home path in a field is treated like one in the
    // log.
    return mask_secrets(shorten_home(std::move(out), f.home), f.secrets);
}

std::string support_report(std::string_view version, std::optional<fs::path> log_dir) {
    ReportFacts facts = gather_report_facts(version, std::move(log_dir));
    std::string report = render_support_report(facts);
    // Wiped only after rendering, because masking compares against these exact values. The loop
    // must take references, or it would wipe copies.
    for (auto& s : facts.secrets) keychain::wipe(s);
    return report;
}

}  // namespace lumarro
