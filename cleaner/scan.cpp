#include "cleaner/scan.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cleaner/drives.h"
#include "cleaner/forms.h"
#include "cleaner/junk_types.h"
#include "cleaner/state.h"
#include "platform/files.h"
#include "platform/read_ahead.h"

namespace brenvik {

namespace {

tk::Control& results(tk::Window& w) { return w.control(ctl::kResultList); }
tk::Control& status(tk::Window& w) { return w.control(ctl::kStatusLabel); }
tk::Control& selectionBox(tk::Window& w) { return w.control(ctl::kSelectedPath); }

// Entries added between two rounds of the window's events inside one
// directory: a folder of a hundred thousand junk files is no longer one
// long stall, and a small one never has a round of its own beyond its first.
constexpr int kEntriesPerRound = 4096;

// One drive's walk: the window, the patterns searched in every directory,
// and the directories read ahead of it, if any.
struct Walk {
    tk::Window& main;
    const std::vector<std::string>& patterns;
    platform::DirectoryReadAhead* ahead = nullptr;
    std::function<bool()> whileWaiting;  // for a large directory the read-ahead has yet to hand over
};

void visit(const Walk& walk, std::string path);

// Whether the walk must end here: the window went, or the stop was pressed;
// the visit that sees the stop brings the status line back.
bool stopSeen(const Walk& walk)
{
    if (walk.main.destroyed()) return true;
    if (state().stopRequested != 1) return false;
    status(walk.main).setVisible(true);
    selectionBox(walk.main).setVisible(false);
    return true;
}

// A round of the window's events within a visit; false when the walk ends.
bool keepLive(const Walk& walk)
{
    tk::processPendingEvents();
    return !stopSeen(walk);
}

// Adds one entry; false when a round of events that falls due with it saw
// the walk end.
bool addEntry(const Walk& walk, const std::string& text, int& sinceRound)
{
    results(walk.main).addItem(text);
    if (++sinceRound < kEntriesPerRound) return true;
    sinceRound = 0;
    return keepLive(walk);
}

// One visit from what the searches of its directory would have found: the
// same entries in the same order, the caption where they would have left it.
void visitRead(const Walk& walk, const std::string& path, const platform::DirectoryVisit& read)
{
    int sinceRound = 0;
    for (const auto& names : read.matches)
        for (const auto& name : names)
            if (!addEntry(walk, path + name, sinceRound)) return;
    tk::Control& caption = status(walk.main);
    const bool lastFound = !read.matches.empty() && !read.matches.back().empty();
    caption.setCaption(path + (lastFound ? read.matches.back().front() : std::string()));
    const auto& dirs = read.directories;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (dirs[i][0] != '.') {
            visit(walk, path + dirs[i]);
            if (walk.main.destroyed()) return;
        }
        caption.setCaption(path + (i + 1 < dirs.size() ? dirs[i + 1] : std::string()));
    }
}

// One visit searching the directory once per pattern.
void visitSearching(const Walk& walk, const std::string& path)
{
    platform::FileFinder finder;
    int sinceRound = 0;
    for (const std::string& pattern : walk.patterns) {
        std::string name = finder.findFirst(path + pattern, platform::kFindFiles);
        status(walk.main).setCaption(path + name);
        while (!name.empty()) {
            if (!addEntry(walk, path + name, sinceRound)) return;
            name = finder.findNext();
        }
    }
    std::string name = finder.findFirst(path + "*.*", platform::kFindDirectories);
    while (!name.empty()) {
        if (name[0] != '.') {
            visit(walk, path + name);
            if (walk.main.destroyed()) return;
        }
        name = finder.findNext();
        status(walk.main).setCaption(path + name);
    }
}

// Depth first, one directory read per visit; pending events are handled at
// every directory so the stop button and the rest of the window stay live.
void visit(const Walk& walk, std::string path)
{
    if (!keepLive(walk)) return;
    if (path.empty() || path.back() != '\\') path += '\\';
    if (walk.ahead) {
        if (auto read = walk.ahead->take(path, walk.whileWaiting)) {
            visitRead(walk, path, *read);
            return;
        }
        if (stopSeen(walk)) return;  // seen while waiting for a large directory
    }
    visitSearching(walk, path);
}

void scanDrive(tk::Window& main, const std::string& drive, const std::vector<std::string>& patterns)
{
    if (std::string note = driveNote(drive); !note.empty()) {
        state().driveNotes.push_back(std::move(note));
        return;
    }
    main.control(ctl::kScanProgress).setVisible(true);
    // Joins its workers when it goes, also when the window went mid-scan.
    std::optional<platform::DirectoryReadAhead> ahead;
    if (state().readAhead && platform::DirectoryReadAhead::canMatch(patterns)) ahead.emplace(drive, patterns);
    Walk walk{main, patterns, ahead ? &*ahead : nullptr, {}};
    walk.whileWaiting = [&walk] { return keepLive(walk); };
    visit(walk, drive);
}

// A fresh start: an empty list and the status line in view.
void showStatusOverEmptyList(tk::Window& main)
{
    results(main).clear();
    status(main).setVisible(true);
    selectionBox(main).setVisible(false);
}

void showScanStarted(tk::Window& main)
{
    showStatusOverEmptyList(main);
    main.control(ctl::kStopButton).setVisible(true);
    main.control(ctl::kScanButton).setVisible(false);
}

// With every type unticked a scan would find nothing: it says so instead.
void showNothingToSearch(tk::Window& main)
{
    showStatusOverEmptyList(main);
    status(main).setCaption(kNothingToSearch);
}

}  // namespace

std::string totalLine(std::int64_t bytes)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", static_cast<double>(bytes) / 1024.0);
    return std::string("扫描到的文件大约有") + number + "KB";
}

void checkDriveTicks(tk::Window& main)
{
    tk::Control& drives = main.control(ctl::kDriveList);
    const int n = drives.count();
    for (int i = 0; i < n; ++i) {
        if (drives.itemChecked(i)) {
            state().driveTicked = 1;
            return;
        }
        state().driveTicked = 0;
    }
}

void startScan(tk::Window& main)
{
    auto& s = state();
    checkDriveTicks(main);
    if (s.driveTicked == 0) {
        tk::messageBox("请选择要清理的磁盘或目录。", tk::MbInfoOk, "没有选择");
        return;
    }
    describeDrives(main);
    s.driveNotes.clear();
    const std::vector<std::string> patterns = tickedPatterns(main);
    if (patterns.empty()) {
        showNothingToSearch(main);
        return;
    }
    showScanStarted(main);
    tk::Control& drives = main.control(ctl::kDriveList);
    const int n = drives.count();
    for (int i = 0; i < n; ++i) {
        if (drives.itemChecked(i)) scanDrive(main, drives.itemText(i).substr(0, 2), patterns);
        // The window may have been destroyed inside the scan; touch none of it then.
        if (main.destroyed() || i == n - 1 || s.stopRequested == 1) break;
    }
    s.stopRequested = 0;
    if (main.destroyed()) return;
    main.control(ctl::kScanProgress).setVisible(false);
    main.control(ctl::kScanButton).setVisible(true);
    main.control(ctl::kStopButton).setVisible(false);
    showTotalSize(main, Sizing::KeepWindowLive);
}

void scanDirectory(tk::Window& main, std::string path)
{
    const std::vector<std::string> patterns = tickedPatterns(main);
    visit({main, patterns, nullptr, {}}, std::move(path));
}

void stopScan(tk::Window& main, Sizing sizing)
{
    state().stopRequested = 1;
    main.control(ctl::kStopButton).setVisible(false);
    main.control(ctl::kScanButton).setVisible(true);
    showTotalSize(main, sizing);
}

// A file that matched two patterns is listed twice but counted once. The
// drives the last scan could not search follow the total. What the window's
// events write to the status line while the total is made (a scan started
// meanwhile, a later total) stays.
void showTotalSize(tk::Window& main, Sizing sizing)
{
    tk::Control& list = results(main);
    const auto entry = [&list](std::size_t i) { return list.itemText(static_cast<int>(i)); };
    const auto count = static_cast<std::size_t>(list.count());
    const std::string before = status(main).caption();
    const std::int64_t bytes = sizing == Sizing::KeepWindowLive
                                   ? platform::totalFileSize(count, entry, [] { tk::processPendingEvents(); })
                                   : platform::totalFileSize(count, entry);
    if (main.destroyed() || status(main).caption() != before) return;
    std::string line = totalLine(bytes);
    for (const std::string& note : state().driveNotes) line += "　" + note;
    status(main).setCaption(line);
}

// The properties window depends on this: it takes the box being visible as the sign that a file is
// selected, and its caption as the path.
void showSelection(tk::Window& main)
{
    selectionBox(main).setVisible(true);
    status(main).setVisible(false);
    tk::Control& list = results(main);
    selectionBox(main).setCaption(list.itemText(list.selection()));
}

void bindScan(tk::Window& main)
{
    main.control(ctl::kScanButton).onClicked([&main] { startScan(main); });
    main.control(ctl::kStopButton).onClicked([&main] { stopScan(main, Sizing::KeepWindowLive); });
    main.control(ctl::kResultList).onItemSelected([&main] { showSelection(main); });
}

}  // namespace brenvik
