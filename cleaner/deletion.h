// The results list's commands: deleting the ticked entries or every entry,
// with the log of what was deleted, and inverting the ticks.
#pragma once

#include <string>

#include "toolkit/toolkit.h"

namespace brenvik {

// Delete button: every ticked entry is tried once and its outcome logged;
// entries that failed are tried again in nine more passes without new lines.
void deleteTicked(tk::Window& main);
// Delete-all button: after the warning, every entry's file, then one line;
// the entries whose file is still there stay listed, ticked.
void deleteAll(tk::Window& main);

// Appends "<date and time>删除<file><outcome>" to the log, unless `skip` is 1.
void writeLogLine(tk::Window& main, const std::string& fileText, const std::string& outcome, int skip);
// "2026-12-13 22:05:09".
std::string logTimestamp(const tk::DateTime& t);

// Ticks every unticked entry and unticks every ticked one.
void invertTicks(tk::Window& main);

void bindDeletion(tk::Window& main);

}  // namespace brenvik
