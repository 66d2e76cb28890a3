// Media string commands: a command text in, a return code and a reply text out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

constexpr int MCIERR_INVALID_DEVICE_ID = 257;
constexpr int MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr int MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr int MCIERR_INVALID_DEVICE_NAME = 263;
constexpr int MCIERR_MISSING_PARAMETER = 273;

// Sends `command`; when `reply` is non-null and `replyLength` > 0 the reply is
// written there, zero-terminated and cut to fit. Returns 0 on success.
int mciSendString(std::string_view command, char* reply, int replyLength, std::uintptr_t callback);

// What interprets the commands. Tests put a recording double in its place.
class MediaEngine {
public:
    virtual ~MediaEngine() = default;
    virtual int send(std::string_view command, std::string& reply) = 0;
};

// Null restores the system's engine.
void setMediaEngine(std::unique_ptr<MediaEngine> engine);

}  // namespace platform
