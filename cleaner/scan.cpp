#include "cleaner/scan.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_set>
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

// One drive's walk: the window, the patterns searched in every directory,
// and the directories read ahead of it, if any.
struct Walk {
    tk::Window& main;
    const std::vector<std::string>& patterns;
    platform::DirectoryReadAhead* ahead = nullptr;
};

void visit(const Walk& walk, std::string path);

// One visit from what the searches of its directory would have found: the
// same entries in the same order, the caption where they would have left it.
void visitRead(const Walk& walk, const std::string& path, const platform::DirectoryVisit& read)
{
    tk::Control& list = results(walk.main);
    for (const auto& names : read.matches)
        for (const auto& name : names) list.addItem(path + name);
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
    for (const std::string& pattern : walk.patterns) {
        std::string name = finder.findFirst(path + pattern, platform::kFindFiles);
        status(walk.main).setCaption(path + name);
        while (!name.empty()) {
            results(walk.main).addItem(path + name);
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
    tk::processPendingEvents();
    if (walk.main.destroyed()) return;
    if (state().stopRequested == 1) {
        status(walk.main).setVisible(true);
        selectionBox(walk.main).setVisible(false);
        return;
    }
    if (path.empty() || path.back() != '\\') path += '\\';
    if (auto read = walk.ahead ? walk.ahead->take(path) : nullptr)
        visitRead(walk, path, *read);
    else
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
    visit({main, patterns, ahead ? &*ahead : nullptr}, drive);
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
    showTotalSize(main);
}

void scanDirectory(tk::Window& main, std::string path)
{
    const std::vector<std::string> patterns = tickedPatterns(main);
    visit({main, patterns}, std::move(path));
}

void stopScan(tk::Window& main)
{
    state().stopRequested = 1;
    main.control(ctl::kStopButton).setVisible(false);
    main.control(ctl::kScanButton).setVisible(true);
    showTotalSize(main);
}

// A file that matched two patterns is listed twice but counted once. The
// drives the last scan could not search follow the total.
void showTotalSize(tk::Window& main)
{
    std::int64_t total = 0;
    tk::Control& list = results(main);
    const int n = list.count();
    std::unordered_set<std::string> counted;
    for (int i = 0; i < n; ++i) {
        std::string path = list.itemText(i);
        if (counted.insert(path).second) total += platform::fileSize(path);
    }
    std::string line = totalLine(total);
    for (const std::string& note : state().driveNotes) line += "　" + note;
    status(main).setCaption(line);
}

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
    main.control(ctl::kStopButton).onClicked([&main] { stopScan(main); });
    main.control(ctl::kResultList).onItemSelected([&main] { showSelection(main); });
}

}  // namespace brenvik
