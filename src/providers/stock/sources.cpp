/*
 * Holds the table of stock sources and works out which of them can be used for a kind of media.
 * Both listings share usable_rows and differ in how they learn that a key is present: one reads
 * the credential store directly, the other starts detached reader threads and waits for them up to
 * a time budget. Reads in flight sit in one shared map under a mutex, so overlapping listings join
 * a running read. Rows are handed out as pointers into the static table and stay valid for the
 * whole run.
 */
#include "providers/stock/sources.hpp"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "keychain/keys.hpp"
#include "providers/stock/archive.hpp"
#include "providers/stock/nasa.hpp"
#include "providers/stock/openverse.hpp"
#include "providers/stock/pexels.hpp"
#include "providers/stock/pixabay.hpp"
#include "providers/stock/wikimedia.hpp"

namespace lumarro::stock {

namespace {

// Fields left out keep the defaults of StockSourceSpec: the last row thus serves no pictures and
// is not asked by an automatic search. Designated initializers must follow the declaration order
// of the struct.
const StockSourceSpec kSources[] = {
    {.key_name = "PEXELS_API_KEY",
     .id = "pexels",
     .label = "Pexels",
     .license = kPexelsLicense,
     .order = 10,
     .image = true,
     .video = true,
     .default_on = true,
     .search = pexels_search},
    {.key_name = "PIXABAY_API_KEY",
     .id = "pixabay",
     .label = "Pixabay",
     .license = kPixabayLicense,
     .order = 12,
     .image = true,
     .video = true,
     .default_on = true,
     .search = pixabay_search},
    {.id = "openverse",
     .label = "Openverse",
     .license = "Creative Commons, per item \u2014 the credit line says which",
     .order = 18,
     .image = true,
     .attribution_required = true,
     .default_on = true,
     .search = openverse_search},
    {.id = "wikimedia",
     .label = "Wikimedia Commons",
     .license = "Varies per file \u2014 see the item page",
     .order = 20,
     .image = true,
     .video = true,
     .attribution_required = true,
     .default_on = true,
     .search = wikimedia_search},
    {.id = "nasa",
     .label = "NASA",
     .license = "NASA media guidelines (public domain, third-party material excepted)",
     .order = 25,
     .image = true,
     .video = true,
     .default_on = true,
     .search = nasa_search},
    {.id = "archive",
     .label = "Internet Archive",
     .license = "Public domain / Creative Commons \u2014 see the item page",
     .order = 35,
     .video = true,
     .search = archive_search},
};

}  // namespace

std::span<const StockSourceSpec> stock_source_table() { return kSources; }

const StockSourceSpec* stock_source(std::string_view id) {
    for (const auto& row : kSources)
        if (row.id == id) return &row;
    return nullptr;
}

bool stock_key_present(const StockSourceSpec& row) {
    if (!row.key_name) return true;
    // Only whether the key can be read counts; its value is dropped at once.
    auto value = keychain::read_secret(*row.key_name);
    if (!value) return false;
    keychain::wipe(*value);
    return true;
}

namespace {

// The kind is tested before the callback is called, so keys of sources that cannot serve the kind
// are not looked up. The stock_sources_for_kind_within callback relies on this, as it has entries
// only for such rows.
template <class Present>
std::vector<const StockSourceSpec*> usable_rows(std::string_view kind, Present&& present) {
    bool video = kind == "video";
    std::vector<const StockSourceSpec*> rows;
    for (const auto& row : stock_source_table()) {
        if (!(video ? row.video : row.image)) continue;
        if (!present(row)) continue;
        rows.push_back(&row);
    }
    // Stable, so rows with equal order values keep their place in the table.
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->order < b->order; });
    return rows;
}

// One key read running on a thread of its own.
struct KeyRead {
    bool done = false;  // guarded by KeyReads::m
    bool present = false;
};

// The key reads in flight, by key name. Never destroyed: a read may still be
// waiting on the store when the process ends.
struct KeyReads {
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string_view, std::shared_ptr<KeyRead>> in_flight;
};

KeyReads& key_reads() {
    static KeyReads* reads = new KeyReads();
    return *reads;
}

// Starts the read of a row's key, or joins the one already running. Called
// with the lock held.
std::shared_ptr<KeyRead> begin_key_read(KeyReads& reads, const StockSourceSpec& row) {
    // Creates an empty slot when no read is running, which the lines below fill or, if no thread
    // can be started, erase again.
    auto& slot = reads.in_flight[*row.key_name];
    if (slot) return slot;
    auto read = std::make_shared<KeyRead>();
    slot = read;
    try {
        // The thread may outlive the listing that started it. It therefore holds its own share of
        // the read, while the references it captures must point to things that are never
        // destroyed: the shared reads and a row of the static table.
        std::thread([&reads, &row, read] {
            // Done without the lock, so a slow store holds up neither other reads nor listings.
            bool present = stock_key_present(row);
            std::lock_guard g(reads.m);
            read->done = true;
            read->present = present;
            // Removing the finished read makes the next listing read the key afresh and notice a
            // key added or deleted since. The comparison makes sure that only this read's own
            // entry goes.
            if (auto it = reads.in_flight.find(*row.key_name); it != reads.in_flight.end() && it->second == read)
                reads.in_flight.erase(it);
            reads.cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to read with: the key counts as not readable this time.
        read->done = true;
        reads.in_flight.erase(*row.key_name);
    }
    return read;
}

}  // namespace

std::vector<const StockSourceSpec*> stock_sources_for_kind(std::string_view kind) {
    return usable_rows(kind, [](const StockSourceSpec& row) { return stock_key_present(row); });
}

std::vector<const StockSourceSpec*> stock_sources_for_kind_within(std::string_view kind,
                                                                  std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    bool video = kind == "video";
    KeyReads& reads = key_reads();
    std::unique_lock lock(reads.m);
    // Every needed read is started before any is waited for, so they run side by side.
    std::map<std::string_view, std::shared_ptr<KeyRead>> mine;
    for (const auto& row : stock_source_table())
        if ((video ? row.video : row.image) && row.key_name) mine[*row.key_name] = begin_key_read(reads, row);
    // Gives up the lock while waiting, which the readers need to report. With a budget of 200 ms,
    // a key read in 50 ms counts and one that takes 900 ms does not; a listing made 300 ms after
    // the start joins that slow read. Without any keyed row the condition holds at once.
    reads.cv.wait_until(lock, deadline, [&] {
        return std::all_of(mine.begin(), mine.end(), [](const auto& r) { return r.second->done; });
    });
    // Still under the lock, which guards the two flags read here.
    return usable_rows(kind, [&](const StockSourceSpec& row) {
        if (!row.key_name) return true;
        const auto& read = mine.at(*row.key_name);
        return read->done && read->present;
    });
}

}  // namespace lumarro::stock
