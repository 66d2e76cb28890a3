// The display connection the window toolkit draws with, and the host that
// paints pictures into its windows. Video goes to a window through these
// only: a connection guessed from the environment can name another server
// than the one the window lives on (a Wayland compositor behind an X
// window), and a sink that draws there kills the process.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

enum class DisplayKind { Absent, X11, Wayland };

struct NativeDisplay {
    DisplayKind kind = DisplayKind::Absent;
    // X11: the toolkit's Xlib Display*. Wayland: its wl_display*, or 0 where
    // the toolkit keeps it to itself (pictures are then painted by the host).
    std::uintptr_t connection = 0;
};

// One decoded picture: a 32-bit word per pixel, 0xffRRGGBB in the machine's
// byte order (its high byte unused), rows `stride` bytes apart. `owner` keeps the pixels alive;
// the host may hold it as long as it shows them.
struct Picture {
    int width = 0, height = 0, stride = 0;
    const unsigned char* pixels = nullptr;
    std::shared_ptr<const void> owner;
};

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// Paints pictures into windows for a video that cannot draw into one itself.
// `window` is the handle the window was opened with.
class PictureHost {
public:
    virtual ~PictureHost() = default;
    // The newest picture; called from the engine's own threads.
    virtual void show(std::uintptr_t window, Picture picture) = 0;
    // Where in the window the picture goes; the whole window until said.
    virtual void place(std::uintptr_t window, Area area) = 0;
    // No more pictures: the window shows its own face again.
    virtual void withdraw(std::uintptr_t window) = 0;
};

// Said by the toolkit once it is connected. `pictures` outlives every open device.
void useDisplay(NativeDisplay display, PictureHost* pictures);
NativeDisplay toolkitDisplay();
PictureHost* pictureHost();

}  // namespace platform
