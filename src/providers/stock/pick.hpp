#pragma once
// A picked stock hit downloaded into the project's visuals folder with its
// credit line; the transfer stops early when the caller says it is cancelled.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "library/visual_files.hpp"

namespace lumarro {

struct StockPickRequest {
    std::string project_id;
    std::string scene_id;
    std::string source;
    std::string kind;
    std::string full_url;
    std::string attribution;
    std::optional<std::string> license;
    std::optional<std::string> source_url;
    std::optional<std::string> job_tag;
};
Result<StockPickRequest> read_json(const json::Value& v, json::Tag<StockPickRequest>);

// The largest file a pick accepts.
inline constexpr uint64_t kStockPickCap = 250ull * 1048576;

// The extension a picked file is stored with: the address's own when it names
// a file of the wanted kind, else "mp4" for clips and "jpg" for pictures.
std::string stock_file_extension(std::string_view full_url, std::string_view kind);

// Downloads the picked file and stores it as the scene's visual; `cancel` is
// polled during the transfer and commits before the file takes its place.
Result<VisualAsset> stock_download(const StockPickRequest& request, const StoreCancel& cancel = {});

}  // namespace lumarro
