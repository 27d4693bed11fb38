#pragma once
// Shared pieces of the stock source tests: a loopback fake that a source's
// address family points at for the fake's lifetime, and search arguments.

#include <string>

#include "fakes/fake_server.hpp"
#include "providers/endpoints.hpp"
#include "providers/stock/hit.hpp"

namespace lumarro::testing {

struct SourceFake {
    fakes::FakeServer server;
    endpoints::ScopedOverride address;
    explicit SourceFake(std::string family) : address(std::move(family), server.url()) {}
    // The only request received so far.
    fakes::Received only_request() const {
        auto all = server.received();
        return all.size() == 1 ? all[0] : fakes::Received{};
    }
};

inline stock::SearchArgs search_args(std::string kind, std::string query = "red fox", std::string aspect = "16:9",
                                     uint32_t per_page = 12, uint32_t page = 1, std::string key = "") {
    stock::SearchArgs a;
    a.key = std::move(key);
    a.query = std::move(query);
    a.kind = std::move(kind);
    a.aspect = std::move(aspect);
    a.per_page = per_page;
    a.page = page;
    return a;
}

}  // namespace lumarro::testing
