/*
 * Writes log entries to stdout and to a size-limited file. There is no spdlog logger: write builds
 * the message itself and hands it to each sink, where LineFormatter makes the text through
 * format_line. init installs the file sink and clock in one process-wide State, and shutdown takes
 * the file out again. The State mutex guards those pointers only; each sink has its own lock for
 * the writing. Without a file, entries can still go to stdout.
 */
#include "core/log.hpp"

#include "core/utf8.hpp"

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace lumarro::log {

namespace {

const char* level_name(Level l) {
    switch (l) {
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN";
        case Level::Info:
            return "INFO";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
    }
    // Reached only by a value outside the enum, which is then labelled as info.
    return "INFO";
}

spdlog::level::level_enum to_spd(Level l) {
    switch (l) {
        case Level::Error:
            return spdlog::level::err;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Info:
            return spdlog::level::info;
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Trace:
            return spdlog::level::trace;
    }
    return spdlog::level::info;
}

// Reverses to_spd for the formatter. Critical has no level of its own here and becomes Error;
// anything else unlisted becomes Info.
Level from_spd(spdlog::level::level_enum l) {
    switch (l) {
        case spdlog::level::err:
        case spdlog::level::critical:
            return Level::Error;
        case spdlog::level::warn:
            return Level::Warn;
        case spdlog::level::debug:
            return Level::Debug;
        case spdlog::level::trace:
            return Level::Trace;
        default:
            return Level::Info;
    }
}

// Uses gmtime_r, which fills the caller's struct instead of a shared static one, so threads can
// format at the same time.
std::tm utc(std::chrono::system_clock::time_point t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return tm;
}

class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
        std::string line =
            format_line(msg.time, from_spd(msg.level), std::string_view(msg.logger_name.data(), msg.logger_name.size()),
                        std::string_view(msg.payload.data(), msg.payload.size()));
        dest.append(line.data(), line.data() + line.size());
    }
    // spdlog requires formatters to be clonable; this one holds no state, so a new instance will
    // do.
    std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<LineFormatter>(); }
};

// The log file with its rotation: before an append would take a non-empty
// file past the limit, the file is moved to "<product>_<UTC stamp>.log" (an
// existing file of that name first gets ".bak" appended) and a fresh one is
// started; at most three rotated files are kept.
class RotatingFile final : public spdlog::sinks::base_sink<std::mutex> {
public:
    RotatingFile(const Config& c) : cfg_(c) {}

    Status open() {
        std::error_code ec;
        fs::create_directories(cfg_.dir, ec);
        if (ec) return fail(fmt::format("failed to create the log folder {}: {}", cfg_.dir.string(), ec.message()));
        LUM_CHECK(open_file());
        // A file already at the limit is rotated before the first write. That can leave four
        // rotated files for a moment, so the prune after it brings them back to three.
        if (size_ >= cfg_.size_limit) LUM_CHECK(rotate(3));
        prune(3);
        return {};
    }

    fs::path path() const { return cfg_.dir / (cfg_.product + ".log"); }

protected:
    // base_sink calls this with its mutex held, so file_ and size_ need no lock of their own.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t buf;
        formatter_->format(msg, buf);
        // file_ is null after a failed reopening; entries are then dropped.
        if (!file_) return;
        // The size check keeps an empty file from being rotated: an entry larger than the whole
        // limit is written to it anyway. With a limit of 100, a file at 90 rotates before a
        // 20-byte entry but not before a 10-byte one.
        if (size_ > 0 && size_ + buf.size() > cfg_.size_limit) {
            // Pruning to two first leaves room for the file about to be rotated, which makes
            // three.
            if (!rotate(2)) return;
        }
        if (std::fwrite(buf.data(), 1, buf.size(), file_) == buf.size()) size_ += buf.size();
        // Flushing after each entry hands it to the system at once, so it is not lost in the
        // buffer if the process dies.
        std::fflush(file_);
    }
    void flush_() override {
        if (file_) std::fflush(file_);
    }

public:
    ~RotatingFile() override {
        if (file_) std::fclose(file_);
    }

private:
    Status open_file() {
        // Append mode keeps what earlier runs wrote, and the size read below counts it towards the
        // limit.
        file_ = std::fopen(path().c_str(), "ab");
        if (!file_)
            return fail(fmt::format("failed to open the log file {}: {}", path().string(), std::strerror(errno)));
        std::error_code ec;
        auto sz = fs::file_size(path(), ec);
        size_ = ec ? 0 : sz;
        return {};
    }

    std::vector<fs::path> rotated() const {
        std::vector<fs::path> out;
        std::error_code ec;
        const std::string prefix = cfg_.product + "_";
        for (auto it = fs::directory_iterator(cfg_.dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            // The extra 4 is the length of ".log", so something must stand between prefix and
            // ending. The live file has no underscore after the product name, and ".bak" files end
            // differently, so neither is listed or pruned.
            if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".log"))
                out.push_back(it->path());
        }
        // Oldest first: the stamps sort as text.
        std::sort(out.begin(), out.end(),
                  [&](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
        return out;
    }

    void prune(size_t keep) {
        auto files = rotated();
        std::error_code ec;
        while (files.size() > keep) {
            // The list is sorted oldest first, so the front goes. The entry leaves the list even
            // if the removal fails, which guarantees the loop ends.
            fs::remove(files.front(), ec);
            files.erase(files.begin());
        }
    }

    Status rotate(size_t keep_before) {
        prune(keep_before);
        // The file is closed before the rename; an open handle would go on writing to the renamed
        // file.
        if (file_) std::fclose(file_);
        file_ = nullptr;
        std::tm tm = utc(cfg_.clock ? cfg_.clock() : std::chrono::system_clock::now());
        char stamp[32];
        // The stamp has fixed-width fields from year down to second, such as 2024-05-01_09-03-07,
        // which is why sorting by name sorts by time. Two rotations within one second give the
        // same name, the case handled below.
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
        fs::path target = cfg_.dir / (cfg_.product + "_" + stamp + ".log");
        std::error_code ec;
        if (fs::exists(target, ec)) fs::rename(target, fs::path(target.string() + ".bak"), ec);
        fs::rename(path(), target, ec);
        return open_file();
    }

    Config cfg_;
    std::FILE* file_ = nullptr;
    // Bytes in the current file, set from disk on opening and raised after each full write, so no
    // write has to ask the file system.
    uint64_t size_ = 0;
};

struct State {
    std::mutex m;
    std::shared_ptr<spdlog::sinks::stdout_sink_mt> out;
    std::shared_ptr<RotatingFile> file;
    Clock clock;
};

// The static is built once, on first use, even when several threads arrive together.
State& state() {
    static State* s = [] {
        auto* st = new State();  // leaked on purpose: logging must outlive every static
        st->out = std::make_shared<spdlog::sinks::stdout_sink_mt>();
        st->out->set_formatter(std::make_unique<LineFormatter>());
        return st;
    }();
    return *s;
}

// Atomic because write reads it outside the State mutex.
std::atomic<bool> g_stdout{true};

}  // namespace

std::string format_line(std::chrono::system_clock::time_point t, Level level, std::string_view target,
                        std::string_view message) {
    std::tm tm = utc(t);
    // tm counts years from 1900 and months from 0, hence the additions. A result looks like
    // [2024-05-01][09:03:07][render][INFO] started, in UTC.
    return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}\n", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, target, level_name(level), message);
}

Status init(const Config& config) {
    auto file = std::make_shared<RotatingFile>(config);
    file->set_formatter(std::make_unique<LineFormatter>());
    // Opening comes before the shared state is touched, so a failure leaves an earlier log file in
    // use.
    LUM_CHECK(file->open());
    State& s = state();
    std::lock_guard lock(s.m);
    s.file = std::move(file);
    s.clock = config.clock;
    g_stdout = config.to_stdout;
    return {};
}

void shutdown() {
    State& s = state();
    std::lock_guard lock(s.m);
    if (s.file) s.file->flush();
    // Drops only this reference: a write that has already copied the pointer can finish, and the
    // file closes with the last owner.
    s.file.reset();
}

fs::path current_file() {
    State& s = state();
    std::lock_guard lock(s.m);
    return s.file ? s.file->path() : fs::path();
}

// Compares by the order of the Level enum, so reordering its values changes what is logged.
bool enabled(Level level) { return level <= Level::Info; }

void write(Level level, std::string_view target, std::string_view message) {
    if (!enabled(level)) return;
    // One line never fills the log: a longer message (a page can send any
    // text) is cut, saying how much was left out.
    std::string cut;
    if (message.size() > kMaxMessageBytes) {
        std::string_view kept = utf8_prefix(message, kMaxMessageBytes);
        // The remainder is counted from what was really kept: 5000 bytes with 4000 kept reports
        // 1000 more.
        cut = fmt::format("{} … ({} more bytes)", kept, message.size() - kept.size());
        // message now views cut, which is declared outside this block so that the text lives until
        // the sinks have used it.
        message = cut;
    }
    State& s = state();
    std::shared_ptr<RotatingFile> file;
    Clock clock;
    {
        // Only the copying happens under the lock; the slower output runs after it is released,
        // and the copied pointer keeps the file sink alive.
        std::lock_guard lock(s.m);
        file = s.file;
        clock = s.clock;
    }
    auto now = clock ? clock() : std::chrono::system_clock::now();
    // The message holds views of target and text, not copies, so both sinks must finish with it
    // before this function returns.
    spdlog::details::log_msg msg(now, spdlog::source_loc{}, spdlog::string_view_t(target.data(), target.size()),
                                 to_spd(level), spdlog::string_view_t(message.data(), message.size()));
    if (g_stdout) s.out->log(msg);
    if (file) file->log(msg);
}

}  // namespace lumarro::log
