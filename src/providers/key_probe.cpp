/*
 * Sends one tiny chat request with a stored key and saves the limits found in the answer's
 * headers. The order at the end matters: the limits are saved while the key is still readable,
 * then the key is wiped, and only then is the status judged.
 */
#include "providers/key_probe.hpp"

#include <fmt/format.h>

#include "keychain/credential_store.hpp"
#include "keychain/keys.hpp"
#include "providers/http.hpp"
#include "providers/llm_chat.hpp"
#include "providers/ratelimit.hpp"
#include "providers/service_text.hpp"
#include "settings/settings.hpp"

namespace lumarro::providers {

json::Out probe_request_body(std::string_view model) {
    json::Out body = json::Out::object();
    body["model"] = model;
    body["messages"] = json::Out::array({{{"role", "user"}, {"content", "ok"}}});
    if (uses_max_completion_tokens(model))
        body["max_completion_tokens"] = 16;
    else
        body["max_tokens"] = 1;
    return body;
}

Status probe_key_limits(std::string_view provider, std::string_view model) {
    auto row = find_provider(provider);
    if (!row) return fail(fmt::format("unknown LLM provider: {}", provider));
    auto key = keychain::read_secret(row->keyName);
    if (!key) return fail(std::move(key).error());

    // A plain client of its own: the probe must not wait behind the shared
    // client's retries.
    http::ClientOptions options;
    options.timeout = std::chrono::seconds(30);
    auto client = http::Client::build(options);
    if (!client) {
        // Once the key has been read, each way out of this function wipes it first; a new early
        // return has to do the same.
        keychain::wipe(*key);
        return fail(std::move(client).error());
    }
    http::Request request = http::Request::post(row->endpoint);
    http::with_json_body(request, probe_request_body(model));
    http::with_bearer(request, *key);
    auto sent = client->send(request);
    if (!sent) {
        keychain::wipe(*key);
        return fail(request_failure_text(provider, sent.error()));
    }
    Headers headers;
    for (const auto& h : sent->headers) headers.emplace_back(h.name, h.value);
    // Runs before the status is looked at, because a refusal can carry limit headers too.
    if (auto limits = key_limits_from_headers(headers, now_unix_secs()))
        save_key_limits(row->name, model, *key, *limits);
    keychain::wipe(*key);
    // Other refusals still count as success: a 429, for example, has delivered its headers, which
    // is all the probe wants.
    if (sent->status == 401 || sent->status == 403)
        return fail(fmt::format("{} refused this key ({}).", provider_label(provider), sent->status));
    return {};
}

}  // namespace lumarro::providers
