/*
 * Picks the page address from three sources in falling priority, where an empty value counts as
 * not set.
 */
#include "netbar/start_page.h"

#include <cstdlib>

#include "platform/settings.h"

namespace nimbrel {

std::string startPage()
{
    if (const char* env = std::getenv("ZELKO_START_PAGE"); env != nullptr && env[0] != '\0') return env;
    if (std::string configured = platform::setting("netbar", "startPage"); !configured.empty()) return configured;
    return kOwnPlayerPage;
}

}  // namespace nimbrel
