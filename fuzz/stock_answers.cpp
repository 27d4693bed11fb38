// The stock sources' answers as their searches read them: a loopback server
// answers every request of Pexels, Pixabay, Openverse, Wikimedia Commons and
// the Internet Archive with the input, and each search turns it into hits or
// a sentence. (NASA follows addresses taken from its answers, which could
// leave the loopback interface, so its item readers are fuzzed in
// provider_answers instead.)
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz_support.hpp"
#include "providers/endpoints.hpp"
#include "providers/stock/archive.hpp"
#include "providers/stock/hit.hpp"
#include "providers/stock/openverse.hpp"
#include "providers/stock/pexels.hpp"
#include "providers/stock/pixabay.hpp"
#include "providers/stock/wikimedia.hpp"

using namespace lumarro;

namespace {

struct Loopback {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex m;
    std::string body;
    std::vector<std::unique_ptr<endpoints::ScopedOverride>> overrides;

    Loopback() {
        server.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m);
            res.set_content(body, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        std::string base = "http://127.0.0.1:" + std::to_string(port);
        for (const char* name : {"pexels", "pixabay", "openverse", "wikimedia", "wikimedia_gateway", "archive"})
            overrides.push_back(std::make_unique<endpoints::ScopedOverride>(name, base));
    }
};

void check_hits(const stock::Hits& hits) {
    if (!hits) fuzz::check(!hits.error().empty(), "a failed search has a sentence");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Loopback* loopback = new Loopback();  // lives as long as the process
    {
        std::lock_guard lock(loopback->m);
        loopback->body.assign(reinterpret_cast<const char*>(data), size);
    }
    for (const char* kind : {"photo", "video"}) {
        stock::SearchArgs args;
        args.key = "k";
        args.query = "red fox";
        args.kind = kind;
        args.aspect = "16:9";
        args.per_page = 3;
        check_hits(stock::pexels_search(args));
        check_hits(stock::pixabay_search(args));
        check_hits(stock::openverse_search(args));
        check_hits(stock::wikimedia_search(args));
        check_hits(stock::archive_search(args));
    }
    return 0;
}
