/*
 * Turns the kernel's DRM card entries into a list of adapters, each with a vendor word and a
 * display name. list_video_adapters drives the rest: it collects and sorts the cards, reads the
 * PCI numbers of each, asks lspci for a name when a program is given, and otherwise builds one
 * from the numbers. The vendor comes from the PCI number, or from the name when that number is
 * unknown. Failures shorten the list or make a name plainer and are not reported.
 */
#include "encoders/adapters.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace lumarro::gpu {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != text.npos; });
}

// The first line of a small sysfs file, trimmed; empty when unreadable.
std::string read_line(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return std::string(trim_unicode(line));
}

// "0x10de" → "10de".
std::string_view strip_hex_prefix(std::string_view id) {
    if (id.starts_with("0x") || id.starts_with("0X")) id.remove_prefix(2);
    return id;
}

// The number N of a "cardN" entry; nothing for connectors ("card0-DP-1") and
// other entries.
std::optional<unsigned> card_number(std::string_view name) {
    if (!name.starts_with("card") || name.size() == 4) return std::nullopt;
    unsigned n = 0;
    // from_chars stops at the first non-digit, so the whole rest must have been read: "card0-DP-1"
    // stops at the dash and is refused, as is a number too large for unsigned.
    auto [end, ec] = std::from_chars(name.data() + 4, name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return n;
}

// Takes only the words vendor_from_pci_id gives: anything beyond the first three comes out as
// "Apple".
std::string maker_word(std::optional<std::string> vendor) {
    if (!vendor) return "PCI";
    if (*vendor == "nvidia") return "NVIDIA";
    if (*vendor == "amd") return "AMD";
    if (*vendor == "intel") return "Intel";
    return "Apple";
}

}  // namespace

std::string vendor_from_name(std::string_view name) {
    const std::string l = ascii_lower(name);
    if (contains_any(l, {"nvidia", "geforce", "quadro", "tesla"})) return "nvidia";
    // The blank in "ati " matters: a bare "ati" would be found in "Intel Corporation" and, tested
    // before Intel, make it "amd".
    if (contains_any(l, {"amd", "radeon", "ati "})) return "amd";
    if (contains_any(l, {"intel", "iris", "arc "})) return "intel";
    if (l.find("apple") != l.npos) return "apple";
    return "other";
}

std::optional<std::string> vendor_from_pci_id(std::string_view vendor_id) {
    const std::string id = ascii_lower(strip_hex_prefix(trim_unicode(vendor_id)));
    if (id == "10de") return "nvidia";
    if (id == "1002" || id == "1022") return "amd";
    if (id == "8086") return "intel";
    if (id == "106b") return "apple";
    return std::nullopt;
}

std::optional<std::string> lspci_name(std::string_view output) {
    std::string_view line = output.substr(0, output.find('\n'));
    std::vector<std::string> quoted;
    size_t at = 0;
    // Stops after three fields, so the rest of the line is ignored; an unclosed quote ends the
    // search early and gives no name.
    while (quoted.size() < 3) {
        size_t open = line.find('"', at);
        if (open == line.npos) break;
        size_t close = line.find('"', open + 1);
        if (close == line.npos) break;
        quoted.emplace_back(line.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    // Class, vendor, device.
    if (quoted.size() < 3) return std::nullopt;
    std::string name = std::string(trim_unicode(quoted[1]));
    std::string_view device = trim_unicode(quoted[2]);
    if (!device.empty()) name += (name.empty() ? "" : " ") + std::string(device);
    if (name.empty()) return std::nullopt;
    return name;
}

AdapterSources system_adapter_sources() {
    AdapterSources s;
    s.lspci = platform::find_program("lspci");
    return s;
}

std::vector<GpuInfo> list_video_adapters(const AdapterSources& sources) {
    std::vector<std::pair<unsigned, fs::path>> cards;
    std::error_code ec;
    for (fs::directory_iterator it(sources.drm, ec), end; !ec && it != end; it.increment(ec)) {
        if (auto n = card_number(it->path().filename().string())) cards.emplace_back(*n, it->path());
    }
    // Directory order is unspecified; sorting by number puts card2 before card10, which text order
    // would not.
    std::sort(cards.begin(), cards.end());

    std::vector<GpuInfo> gpus;
    for (const auto& [n, card] : cards) {
        // strip_hex_prefix returns a view into read_line's temporary, so it must be copied into a
        // string within this same statement.
        const std::string vendor_id(strip_hex_prefix(read_line(card / "device" / "vendor")));
        const std::string device_id(strip_hex_prefix(read_line(card / "device" / "device")));
        if (vendor_id.empty() || device_id.empty()) continue;
        std::optional<std::string> name;
        if (sources.lspci) {
            platform::SpawnOptions options;
            options.time_limit = std::chrono::seconds(10);
            // Two equal cards make lspci print two lines for this pair, and lspci_name reads the
            // first. A failed run leaves the name to the fallback below.
            auto out = platform::run_process(*sources.lspci, {"-mm", "-d", fmt::format("{}:{}", vendor_id, device_id)},
                                             {}, options);
            if (out && out->status.success()) name = lspci_name(utf8_lossy(out->out));
        }
        auto vendor = vendor_from_pci_id(vendor_id);
        // Gives "NVIDIA graphics [10de:2484]", or "PCI graphics [1234:1111]" for an unknown maker,
        // whose vendor then becomes "other".
        if (!name) name = fmt::format("{} graphics [{}:{}]", maker_word(vendor), vendor_id, device_id);
        gpus.push_back({vendor ? *vendor : vendor_from_name(*name), *name});
    }
    return gpus;
}

}  // namespace lumarro::gpu
