// lumarro-cmd: a developer tool that runs one command of the interface
// through the application's dispatcher with a headless host and prints the
// JSON answer (exit status 0), or the error sentence on standard error (exit
// status 1). Events the command emits are printed to standard error as
// "event NAME PAYLOAD" lines.
//
//   lumarro-cmd NAME ['JSON-ARGS']
//   lumarro-cmd NAME @FILE          the JSON arguments read from FILE
//   lumarro-cmd NAME -              the JSON arguments read from standard input
//   lumarro-cmd NAME --raw FILE [--header name=value ...]
//
// A long request (a render of half an hour is a few hundred kilobytes) is
// over the system's limit for one argument; a file or a pipe has none.
#include <pthread.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "app/startup.hpp"
#include "core/ascii.hpp"
#include "core/log.hpp"
#include "core/panic.hpp"
#include "core/result.hpp"
#include "platform/headless_host.hpp"
#include "platform/vips.hpp"
#include "render/render_state.hpp"

using namespace lumarro;

static int usage() {
    std::fprintf(stderr,
                 "usage: lumarro-cmd NAME ['JSON-ARGS' | @FILE | -]\n"
                 "       lumarro-cmd NAME --raw FILE [--header name=value ...]\n");
    return 2;
}

// The JSON arguments as given: from the file after "@", from standard input
// for "-", else the argument itself.
static Result<std::string> argument_text(std::string_view arg) {
    if (arg == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    if (!arg.starts_with('@')) return std::string(arg);
    std::string path(arg.substr(1));
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read " + path);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return fail("cannot read " + path);
    return text;
}

static int run(int argc, char** argv) {
    if (argc < 2) return usage();
    install_panic_hook();
    std::string name = argv[1];
    Payload payload = json::Value(json::Value::Object{});
    if (argc >= 3 && std::string(argv[2]) == "--raw") {
        if (argc < 4) return usage();
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[3]);
            return 2;
        }
        RawBody body;
        body.bytes.assign(std::istreambuf_iterator<char>(in), {});
        for (int i = 4; i + 1 < argc; i += 2) {
            if (std::string(argv[i]) != "--header") return usage();
            std::string h = argv[i + 1];
            auto eq = h.find('=');
            if (eq == std::string::npos) return usage();
            std::string key = ascii_lower(h.substr(0, eq));
            body.headers[key] = h.substr(eq + 1);
        }
        payload = std::move(body);
    } else if (argc >= 3) {
        auto text = argument_text(argv[2]);
        if (!text) {
            std::fprintf(stderr, "%s\n", text.error().c_str());
            return 2;
        }
        auto v = json::parse(*text);
        if (!v) {
            std::fprintf(stderr, "the arguments are not JSON: %s\n", v.error().c_str());
            return 2;
        }
        payload = std::move(*v);
    }

    AppContext context = build_context();
    auto folders = platform::default_app_folders();
    if (!folders) {
        std::fprintf(stderr, "%s\n", folders.error().c_str());
        return 2;
    }
    platform::HeadlessHost host(*folders);
    host.on_event([](const platform::HeadlessHost::Event& e) {
        std::fprintf(stderr, "event %s %s\n", e.name.c_str(), e.payload.dump().c_str());
    });
    if (auto s = start_logging(host, context, false); !s) {
        std::fprintf(stderr, "%s\n", s.error().c_str());
        return 2;
    }
    RenderState render_state;
    Dispatcher dispatcher(host, render_state);
    if (auto s = app_setup(host); !s) {
        std::fprintf(stderr, "%s\n", s.error().c_str());
        return 2;
    }

    std::promise<std::pair<bool, std::string>> answer;
    auto future = answer.get_future();
    Responder responder([&answer](bool ok, std::string text) { answer.set_value({ok, std::move(text)}); });
    dispatcher.handle(Request{name, std::move(payload), responder});
    responder = Responder();
    auto [ok, text] = future.get();
    log::shutdown();
    if (ok) {
        std::printf("%s\n", text.c_str());
        return 0;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

int main(int argc, char** argv) {
    pthread_setname_np(pthread_self(), "lumarro-cmd");
    // Before any thread starts (see there).
    platform::settle_vips_environment();
    int code;
    try {
        code = run(argc, argv);
    } catch (...) {
        report_panic(std::current_exception(), "main");
        code = kPanicExitCode;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Detached tasks may still be running; end without waiting for them.
    std::_Exit(code);
}
