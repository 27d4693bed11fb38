#pragma once
// The library root: the one folder that holds every project folder. It is the
// folder the user chose (kept in settings.json under "libraryRoot"), else
// "projects" in the application data folder. Also the two library commands of
// the interface's settings: library_info and library_set_root.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "json/value.hpp"
#include "platform/host.hpp"

namespace lumarro {

// Exclusive access to the chosen library root. The lock counts as broken
// when an exception left a holder's scope; writers then refuse and readers
// use the default root.
class LibraryRootLock {
public:
    LibraryRootLock(LibraryRootLock&&) = default;
    ~LibraryRootLock();
    std::optional<std::filesystem::path>& root() { return *root_; }

private:
    friend Result<LibraryRootLock> library_root_lock();
    LibraryRootLock(std::unique_lock<std::mutex> lock, std::optional<std::filesystem::path>* root);
    std::unique_lock<std::mutex> lock_;
    std::optional<std::filesystem::path>* root_;
    int exceptions_at_entry_;
};

// The held lock, or "library lock poisoned".
Result<LibraryRootLock> library_root_lock();

// The library root in force. Never fails and creates nothing.
std::filesystem::path projects_root();
// app_data_dir() / "projects".
std::filesystem::path default_projects_root();
// True when a chosen root is stored.
bool library_is_custom();

// Clears the chosen root and the broken mark. For tests that start the
// application more than once in one process.
void forget_library_root();

struct LibraryInfo {
    std::string root;
    std::string default_root;
    bool is_custom = false;
    uint64_t project_count = 0;
};
json::Out to_json(const LibraryInfo& info);

LibraryInfo collect_library_info();

// Changes the library root (absent or blank: back to the default), moving
// the project folders of the old root along when asked. A move is recorded
// before it starts (library_move.hpp): a failed one is taken back whole, one
// a kill interrupted is settled at the next start.
Result<LibraryInfo> library_set_root(Host& host, std::optional<std::string> path, bool move_existing);

// Grants the page read access to the library root and everything below it.
Status grant_library(Host& host, const std::filesystem::path& root);

// Copies a folder tree, files with their permissions.
Status copy_dir_recursive(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace lumarro
