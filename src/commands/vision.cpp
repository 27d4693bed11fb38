/*
 * Parses the request and passes it on; the search's own result, error included, is the answer.
 */
#include "commands/vision.hpp"

#include "vision/vision_search.hpp"

namespace lumarro::commands {

Result<json::Out> vision_find_things(CommandContext& c) {
    auto request = LUM_TRY(c.arg<vision::VisionRequest>("req"));
    return vision::find_things(request);
}

}  // namespace lumarro::commands
