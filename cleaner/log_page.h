// The log page's buttons: save and clear.
#pragma once

#include <string>

#include "platform/replace_file.h"
#include "toolkit/toolkit.h"

namespace brenvik {

// Asks for a file and writes the log to it in the file type chosen there:
// GBK text with CR LF after every line (the first type), or UTF-8 text with
// LF (the second). A failed write is shown, the old file left as it was.
void saveLog(tk::Window& main);
void clearLog(tk::Window& main);

// The text of the "保存失败" box.
std::string saveFailureText(const std::string& path, const platform::WriteResult& result);

void bindLogPage(tk::Window& main);

}  // namespace brenvik
