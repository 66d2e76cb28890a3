// The junk-file scan of the ticked drives, and the total of what it found.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit.h"

namespace brenvik {

// How a total waits for a long list to be sized: still, or letting the
// window's events run meanwhile (not while the window is going).
enum class Sizing { Still, KeepWindowLive };

void startScan(tk::Window& main);
void checkDriveTicks(tk::Window& main);
void scanDirectory(tk::Window& main, std::string path);
void stopScan(tk::Window& main, Sizing sizing = Sizing::Still);
void showTotalSize(tk::Window& main, Sizing sizing = Sizing::Still);
void showSelection(tk::Window& main);

// The status line after a scan with every standard type unticked.
inline constexpr const char* kNothingToSearch = "没有勾选任何标准删除类型，没有扫描";

// "扫描到的文件大约有1.500KB" for 1536 bytes.
std::string totalLine(std::int64_t bytes);

void bindScan(tk::Window& main);

}  // namespace brenvik
