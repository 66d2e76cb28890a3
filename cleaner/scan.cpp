/*
 * Walks the ticked drives depth first, lists the files that match the junk patterns and totals
 * their sizes. startScan calls walk for each ticked drive; walk takes a directory from the
 * read-ahead if it can and otherwise searches it, and both ways call walk again for the
 * subdirectories. Events are handled in the middle of a walk, so stopScan or the closing of the
 * window can run inside startScan. A stop travels through stopRequested in the shared state, and
 * after every return from walk the window must be checked before it is touched.
 */
#include "cleaner/scan.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "cleaner/state.h"
#include "platform/files.h"
#include "platform/read_ahead.h"

namespace brenvik {

namespace {

tk::Control& results(tk::Window& w) { return w.control("选择列表框2"); }
tk::Control& status(tk::Window& w) { return w.control("标签2"); }
tk::Control& selectionBox(tk::Window& w) { return w.control("显框"); }

std::vector<std::string> scanPatterns()
{
    const auto& slots = state().junkPatterns;
    // Only the first 23 of the 50 slots are filled; the others hold empty strings.
    return std::vector<std::string>(slots.begin(), slots.begin() + 23);
}

void walk(tk::Window& main, std::string path, platform::DirectoryReadAhead* ahead);

// One visit from what the searches of its directory would have found: the
// same entries in the same order, the caption where they would have left it.
void walkVisit(tk::Window& main, const std::string& path, const platform::DirectoryVisit& visit,
               platform::DirectoryReadAhead* ahead)
{
    tk::Control& list = results(main);
    for (const auto& names : visit.matches)
        for (const auto& name : names) list.addItem(path + name);
    tk::Control& caption = status(main);
    // walkSearching sets the caption anew for each pattern, so what remains is the last pattern's
    // first match, or the bare path if it had none.
    const bool lastFound = !visit.matches.empty() && !visit.matches.back().empty();
    caption.setCaption(path + (lastFound ? visit.matches.back().front() : std::string()));
    const auto& dirs = visit.directories;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        // Skips "." and "..", which would make the walk endless, and with them every directory
        // whose name starts with a dot.
        if (dirs[i][0] != '.') {
            walk(main, path + dirs[i], ahead);
            if (main.destroyed()) return;
        }
        caption.setCaption(path + (i + 1 < dirs.size() ? dirs[i + 1] : std::string()));
    }
}

// One visit searching the directory once per pattern.
void walkSearching(tk::Window& main, const std::string& path, platform::DirectoryReadAhead* ahead)
{
    auto& s = state();
    // Each visit has its own finder, so the searches made in subdirectories do not disturb this
    // directory's position.
    platform::FileFinder finder;
    for (int slot = 0; slot < 23; ++slot) {
        std::string name = finder.findFirst(path + s.junkPatterns[static_cast<size_t>(slot)], platform::kFindFiles);
        status(main).setCaption(path + name);
        while (!name.empty()) {
            results(main).addItem(path + name);
            name = finder.findNext();
        }
    }
    std::string name = finder.findFirst(path + "*.*", platform::kFindDirectories);
    while (!name.empty()) {
        if (name[0] != '.') {
            walk(main, path + name, ahead);
            if (main.destroyed()) return;
        }
        name = finder.findNext();
        status(main).setCaption(path + name);
    }
}

// Depth first, one directory read per visit; pending events are handled at
// every directory so the stop button and the rest of the window stay live.
void walk(tk::Window& main, std::string path, platform::DirectoryReadAhead* ahead)
{
    tk::processPendingEvents();
    // The events just handled may have closed the window, so this test comes before any control is
    // used.
    if (main.destroyed()) return;
    // The flag stays set while the callers unwind: their loops still call walk for the remaining
    // subdirectories, and each call returns here.
    if (state().stopRequested == 1) {
        status(main).setVisible(true);
        selectionBox(main).setVisible(false);
        return;
    }
    // Names are appended straight to the path, so "C:" must become "C:\" first.
    if (path.empty() || path.back() != '\\') path += '\\';
    if (auto visit = ahead ? ahead->take(path) : nullptr)
        walkVisit(main, path, *visit, ahead);
    else
        walkSearching(main, path, ahead);
}

}  // namespace

std::string totalLine(std::int64_t bytes)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", static_cast<double>(bytes) / 1024.0);
    return std::string("扫描到的文件大约有") + number + "KB";
}

// One ticked row is enough. The early return keeps a later unticked row from setting the flag back
// to 0.
void checkDriveTicks(tk::Window& main)
{
    tk::Control& drives = main.control("选择列表框1");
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
    results(main).clear();
    status(main).setVisible(true);
    selectionBox(main).setVisible(false);
    main.control("按钮2").setVisible(true);
    main.control("按钮1").setVisible(false);

    tk::Control& drives = main.control("选择列表框1");
    const int n = drives.count();
    for (int i = 0; i < n; ++i) {
        if (drives.itemChecked(i)) {
            main.control("进度条1").setVisible(true);
            const std::string drive = drives.itemText(i).substr(0, 2);
            // Joins its workers when it goes, also when the window went mid-scan.
            std::optional<platform::DirectoryReadAhead> ahead;
            const std::vector<std::string> patterns = scanPatterns();
            // Without read-ahead the pointer passed to walk is null, and each directory is
            // searched pattern by pattern.
            if (s.readAhead && platform::DirectoryReadAhead::canMatch(patterns)) ahead.emplace(drive, patterns);
            walk(main, drive, ahead ? &*ahead : nullptr);
        }
        // The window may have been destroyed inside the scan; touch none of it then.
        if (main.destroyed() || i == n - 1 || s.stopRequested == 1) break;
    }
    // Cleared even when the window is gone, since closing it also sets the flag; left at 1, it
    // would end the next scan at its first directory.
    s.stopRequested = 0;
    if (main.destroyed()) return;
    main.control("进度条1").setVisible(false);
    main.control("按钮1").setVisible(true);
    main.control("按钮2").setVisible(false);
    // Needed after a stop as well: the unwinding visits may have written over the total that
    // stopScan showed.
    showTotalSize(main);
}

// Adds to the list without clearing it, and leaves the buttons as they are.
void scanDirectory(tk::Window& main, std::string path) { walk(main, std::move(path), nullptr); }

void stopScan(tk::Window& main)
{
    // This only raises the flag; a running walk sees it at its next directory. The total below
    // covers what was found so far.
    state().stopRequested = 1;
    main.control("按钮2").setVisible(false);
    main.control("按钮1").setVisible(true);
    showTotalSize(main);
}

// A file that matched two patterns is listed twice but counted once.
void showTotalSize(tk::Window& main)
{
    std::int64_t total = 0;
    tk::Control& list = results(main);
    const int n = list.count();
    std::unordered_set<std::string> counted;
    for (int i = 0; i < n; ++i) {
        std::string path = list.itemText(i);
        // A file ~a.tmp matches both *.tmp and ~*.*; at its second row insert reports false, and
        // the size is not added again.
        if (counted.insert(path).second) total += platform::fileSize(path);
    }
    status(main).setCaption(totalLine(total));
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
    main.control("按钮1").onClicked([&main] { startScan(main); });
    main.control("按钮2").onClicked([&main] { stopScan(main); });
    main.control("选择列表框2").onItemSelected([&main] { showSelection(main); });
}

}  // namespace brenvik
