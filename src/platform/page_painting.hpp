#pragma once
// How the page's web engine paints: on the GPU when the machine has one, on
// the processor when it has none.

#include <filesystem>

namespace lumarro::platform {

// Whether `dri` holds a DRM render node (renderD128 and on): a GPU that the
// web engine's painting can use.
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

// Without a render node the engine's GPU painting runs on Mesa's software
// rasteriser, which is no faster than the engine's own processor painting and
// has crashed the page's web process; the engine is then told to paint on the
// processor. A choice already in the environment is kept. Called before any
// thread starts: the engine's processes read the environment they inherit.
void paint_on_processor_without_gpu(const std::filesystem::path& dri = "/dev/dri");

}  // namespace lumarro::platform
