/*
 * Holds one process-wide display and picture host, unlocked and not owned; until useDisplay runs,
 * the kind is Absent and the host null.
 */
#include "platform/display.h"

namespace platform {
namespace {

struct Toolkit {
    NativeDisplay display;
    PictureHost* pictures = nullptr;
};

Toolkit& toolkit()
{
    static Toolkit t;
    return t;
}

}  // namespace

void useDisplay(NativeDisplay display, PictureHost* pictures) { toolkit() = {display, pictures}; }

NativeDisplay toolkitDisplay() { return toolkit().display; }
PictureHost* pictureHost() { return toolkit().pictures; }

}  // namespace platform
