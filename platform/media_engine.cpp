// Finds and loads the media engine module, once, on the first open of a
// file or of the radio.
#include "platform/media.h"
#include "platform/media_stream.h"
#include "platform/paths.h"
#include "platform/radio.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace platform::media {

namespace {

const char* const kModule = "libzelko_media_engine.so";

// Among an installed program's libraries, wherever the install was moved
// to; a program of the build tree takes the one built beside it.
void* loadModule()
{
    const std::string folder = programFolder();
    std::vector<std::string> candidates{folder + "/" ZELKO_INSTALLED_ENGINE_DIR "/" + kModule};
    if (folder.rfind(ZELKO_BUILD_TREE "/", 0) == 0) candidates.emplace_back(ZELKO_BUILT_ENGINE);
    for (const std::string& path : candidates) {
        if (access(path.c_str(), R_OK) != 0) continue;
        // Never closed: the streams it made hold its code.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) std::fprintf(stderr, "media engine: %s\n", dlerror());
        return module;
    }
    std::fprintf(stderr, "media engine: %s not found\n", kModule);
    return nullptr;
}

// The engine's entry point of that name, the module loaded on the first call.
void* engineEntry(const char* name)
{
    static std::once_flag once;
    static void* module = nullptr;
    std::call_once(once, [] { module = loadModule(); });
    return module ? dlsym(module, name) : nullptr;
}

}  // namespace

int openStream(const std::string& path, const Output& output, std::unique_ptr<Stream>& out)
{
    static const auto open = reinterpret_cast<OpenEntry>(engineEntry(kOpenEntryName));
    if (!open) return MCIERR_INTERNAL;
    Stream* stream = nullptr;
    const int code = open(path.c_str(), &output, &stream);
    out.reset(stream);
    return code;
}

}  // namespace platform::media

namespace platform {

std::uint64_t mediaPrerollCount()
{
    static const auto count = reinterpret_cast<media::CountEntry>(media::engineEntry(media::kPrerollCountName));
    return count ? count() : 0;
}

}  // namespace platform

namespace platform::radio {

std::unique_ptr<Session> openSession(const std::string& soundClient)
{
    static const auto open = reinterpret_cast<SessionEntry>(media::engineEntry(kSessionEntryName));
    return std::unique_ptr<Session>(open ? open(soundClient.c_str()) : nullptr);
}

}  // namespace platform::radio
