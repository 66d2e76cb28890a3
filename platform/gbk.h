// Text in the GBK code page, which the cleaner's log is saved in by default.
#pragma once

#include <string>
#include <string_view>

#include "platform/replace_file.h"

namespace platform {

// UTF-8 text to GBK bytes. A character GBK lacks is written in its GB18030
// form; bytes that are not UTF-8 (a file name's, say) are kept unchanged.
std::string toGbk(std::string_view utf8);

// writeFileReplacing(path, toGbk(text)).
WriteResult writeGbkTextFile(const std::string& path, std::string_view text);

}  // namespace platform
