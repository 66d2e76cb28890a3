// The properties window: the path, time and size of the file the selection
// box names, and its read-only, hidden and archive attributes.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit.h"

namespace brenvik {

inline constexpr const char* kPropertiesWindow = "文件属性";

const tk::WindowSpec& propertiesWindowForm();

// `按钮7` opens the window over the main window.
void bindProperties(tk::Window& main);
void openProperties(tk::Window& main);

// "1.50KB" for 1536 bytes; 64-bit, so a 3 GiB file reads 3145728.00KB.
std::string fileSizeText(std::int64_t bytes);

}  // namespace brenvik
