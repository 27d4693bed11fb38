/*
 * Runs the image server's health check, without arguments, and answers its result as JSON.
 */
#include "commands/lumarro.hpp"

#include "providers/images/image_server.hpp"

namespace lumarro::commands {

Result<json::Out> lumarro_image_check(CommandContext&) {
    return images::to_json(LUM_TRY(images::lumarro_image_check()));
}

}  // namespace lumarro::commands
