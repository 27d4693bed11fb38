/*
 * Asks the update service what it offers and turns its JSON answer into an UpdateInfo. A check
 * posts the running version and platform, passes the reply through read_update_answer, then stores
 * or deletes the offer on disk, so that file follows the last answer that could be read. The small
 * readers accept loosely typed members and reduce odd ones to absent or false rather than failing
 * the check. last_offer and remember_offer share the offer file under one mutex, and the installer
 * code relies on it to decide what may be fetched and started.
 */
#include "updater/check.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "core/ascii.hpp"
#include "core/identity.hpp"
#include "platform/atomic_file.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"
#include "settings/settings.hpp"

namespace lumarro::updater {

namespace {

// The offer lives in the application data folder, so that a download or an
// install after a restart is still checked against the last answer.
std::filesystem::path offer_path() { return app_data_dir() / "update_offer.json"; }
// Held for the whole of last_offer and of remember_offer, so a read can't fall between a failed
// write and the removal that follows it. It isn't recursive: neither function may call the other.
std::mutex g_offer_mutex;

bool has_content(const std::string& s) {
    // The unsigned char parameter matters: std::isspace is undefined for negative values, which
    // bytes of UTF-8 text are where char is signed.
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return !std::isspace(c); });
}

// The text when it holds something other than white space.
std::optional<std::string> non_blank(std::optional<std::string> s) {
    if (s && has_content(*s)) return s;
    return std::nullopt;
}

// A SHA-256 digest as 64 hex digits, lower-cased; nothing for anything else.
std::optional<std::string> digest_text(const json::Value* member) {
    if (!member || !member->is_string()) return std::nullopt;
    const std::string& s = member->as_string();
    if (s.size() != 64 || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    // Lower case lets the installer code compare this with the output of file_sha256 by plain
    // equality.
    return ascii_lower(s);
}

std::string check_url() { return endpoints::base("update") + "/api/app/version"; }

}  // namespace

std::optional<std::string> read_text(const json::Value* member) {
    if (!member) return std::nullopt;
    switch (member->kind()) {
        case json::Kind::String:
            return member->as_string();
        case json::Kind::Int:
            return std::to_string(member->as_int());
        case json::Kind::Uint:
            return std::to_string(member->as_uint());
        case json::Kind::Float:
            return json::format_float(member->as_float());
        default:
            return std::nullopt;
    }
}

bool read_flag(const json::Value* member) {
    if (!member) return false;
    switch (member->kind()) {
        case json::Kind::Bool:
            return member->as_bool();
        case json::Kind::String:
            return member->as_string() == "true" || member->as_string() == "1";
        case json::Kind::Int:
            return member->as_int() != 0;
        case json::Kind::Uint:
            return member->as_uint() != 0 && member->as_uint() <= uint64_t(INT64_MAX);
        default:
            return false;
    }
}

bool is_installer_url(std::string_view url) {
    // Cutting the query and fragment first lets "setup.run?x=1" pass, while "setup.zip?f=.run" is
    // refused.
    std::string_view cut = url.substr(0, url.find_first_of("?#"));
    const std::string lower = ascii_lower(cut);
    if (!lower.ends_with(kInstallerEnding)) return false;
    if (lower.starts_with("https://")) return true;
    // The added slash ends the host or path part, so an address that merely begins with the same
    // characters doesn't match. This comparison uses the address as given, so unlike the two tests
    // above it is case-sensitive.
    const std::string service = endpoints::base("update") + "/";
    return std::string_view(url).starts_with(service);
}

// Absent texts become null, so the object has the same keys whatever the service sent. The digest
// is left out; the download gets it from the stored offer.
json::Out to_json(const UpdateInfo& info) {
    auto opt = [](const std::optional<std::string>& s) { return s ? json::Out(*s) : json::Out(nullptr); };
    json::Out o = json::Out::object();
    o["currentVersion"] = info.current_version;
    o["latestVersion"] = opt(info.latest_version);
    o["available"] = info.available;
    o["mandatory"] = info.mandatory;
    o["blockedReason"] = opt(info.blocked_reason);
    o["downloadUrl"] = opt(info.download_url);
    o["releaseNotes"] = opt(info.release_notes);
    o["fileSize"] = opt(info.file_size);
    o["autoInstall"] = info.auto_install;
    return o;
}

Result<UpdateInfo> read_update_answer(long status, std::string_view body) {
    // An answer of any status is read: a refusal may still name the version to install.
    auto parsed = json::parse(body);
    // "latest_version" only has to be present here: a null or an object still passes and is then
    // read as no version.
    if (!parsed || !parsed->is_object() || !parsed->find("latest_version")) {
        providers::log_service_detail("update", fmt::format("answered {}: {}", status, http::first_chars(body, 300)));
        if (status == 429)
            return fail("The update server is limiting requests from this device right now. Try again shortly.");
        // Reached by JSON that parsed but has the wrong shape. A 200 with an HTML page fails to
        // parse, so it gets the sentence below, which names the status.
        if (parsed && status >= 200 && status <= 299)
            return fail("The update server gave an answer this version can't read.");
        return fail(fmt::format(
            "The update server answered {} with something this version can't read \u2014 try again later.", status));
    }
    const json::Value& v = *parsed;
    UpdateInfo info;
    info.current_version = kVersion;
    info.latest_version = read_text(v.find("latest_version"));
    info.available = read_flag(v.find("update_available"));
    // A missing "supported" means the running version is still accepted. Once the member is there,
    // whatever read_flag doesn't take as true makes the update mandatory.
    info.mandatory = v.find("supported") && !read_flag(v.find("supported"));
    info.blocked_reason = read_text(v.find("blocked_reason"));
    info.download_url = non_blank(read_text(v.find("download_url")));
    info.release_notes = non_blank(read_text(v.find("release_notes")));
    info.file_size = non_blank(read_text(v.find("file_size")));
    info.sha256 = digest_text(v.find("sha256"));
    // Needs an offered update, an address with the installer ending and a valid digest together.
    // If one is missing, the offer can still be shown, but check_for_update stores nothing to
    // download.
    info.auto_install = info.available && info.download_url && is_installer_url(*info.download_url) && info.sha256;
    return info;
}

Result<UpdateInfo> check_for_update() {
    http::ClientOptions options;
    options.timeout = std::chrono::seconds(15);
    auto client = LUM_TRY(http::Client::build(options));
    http::Request request = http::Request::post(check_url());
    json::Out body = json::Out::object();
    body["version"] = kVersion;
    body["platform"] = kPlatform;
    http::with_json_body(request, body);
    auto answer = client.send(request);
    // Tested before the general failure below, because here the server was reached and "Couldn't
    // reach" would mislead.
    if (!answer && answer.error().kind == http::ErrorKind::TooLarge)
        return fail(fmt::format("The update server sent an answer larger than {} MB; this version can't read it.",
                                request.answer_cap / 1048576));
    if (!answer)
        return fail(fmt::format("Couldn't reach the update server at {}: {}",
                                http::displayable_url(endpoints::base("update")), answer.error().text));
    UpdateInfo info = LUM_TRY(read_update_answer(answer->status, answer->body));
    // Runs only after an answer was read: the failures above return earlier and leave the previous
    // offer in place. An answer without automatic install deletes it.
    remember_offer(info.auto_install ? std::optional<Offer>(Offer{*info.download_url, *info.sha256}) : std::nullopt);
    return info;
}

// A missing, unreadable or malformed file counts as no offer, so callers have a single case to
// handle.
std::optional<Offer> last_offer() {
    std::lock_guard lock(g_offer_mutex);
    auto bytes = platform::read_file_bytes(offer_path());
    if (!bytes) return std::nullopt;
    auto v = json::parse(*bytes);
    if (!v || !v->is_object()) return std::nullopt;
    const json::Value* url = v->find("url");
    // The digest from disk goes through the same check as one from the service, so an altered
    // length or a non-hex character voids the offer.
    auto digest = digest_text(v->find("sha256"));
    if (!url || !url->is_string() || !digest) return std::nullopt;
    return Offer{url->as_string(), *digest};
}

void remember_offer(std::optional<Offer> offer) {
    std::lock_guard lock(g_offer_mutex);
    if (!offer) {
        std::error_code ec;
        // The error code overload keeps a file that is already gone from throwing.
        std::filesystem::remove(offer_path(), ec);
        return;
    }
    json::Out o = json::Out::object();
    o["url"] = offer->url;
    o["sha256"] = offer->sha256;
    // A failed write leaves no offer: the download then sends the user to the website.
    if (!platform::replace_file(offer_path(), o.dump())) {
        // The file on disk may still hold the previous offer, which no longer matches the last
        // answer, so it is removed.
        std::error_code ec;
        std::filesystem::remove(offer_path(), ec);
    }
}

}  // namespace lumarro::updater
