// Media string commands: a command text in, a return code and a reply text out.
//
// The vocabulary: open "<file>" [type T] [alias A] [parent H] [style S];
// close A|all; play A [from N]; pause A; stop A; seek A to N|start|end;
// status A length|position|mode|ready|time format|media present;
// set A time format frames|milliseconds; where A destination|source;
// put A window|destination at X Y W H; set CDAudio door open|closed.
// Keywords and aliases are case-insensitive. A double-quoted file name is one
// word; it ends at the last double quote that is followed by a blank or the
// end, so a name may itself hold quotes without changing the command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

constexpr int MCIERR_INVALID_DEVICE_ID = 257;
constexpr int MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr int MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr int MCIERR_HARDWARE = 262;
constexpr int MCIERR_INVALID_DEVICE_NAME = 263;
constexpr int MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr int MCIERR_BAD_INTEGER = 270;
constexpr int MCIERR_MISSING_PARAMETER = 273;
constexpr int MCIERR_FILE_NOT_FOUND = 275;
constexpr int MCIERR_INTERNAL = 277;
constexpr int MCIERR_CANNOT_USE_ALL = 279;
constexpr int MCIERR_OUTOFRANGE = 282;
constexpr int MCIERR_DUPLICATE_ALIAS = 289;
constexpr int MCIERR_NO_CLOSING_QUOTE = 294;
constexpr int MCIERR_INVALID_FILE = 296;
constexpr int MCIERR_EXTRA_CHARACTERS = 305;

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

// The name the sound server lists this program's sound under ("Zelvora");
// set once, before the first open.
void setSoundClientName(const std::string& name);

// How many times the engine has brought a stream to its first picture in this
// process: once for every open, unless a sink that cannot draw on this
// display hands the picture to the next kind. Loads the engine.
std::uint64_t mediaPrerollCount();

}  // namespace platform
