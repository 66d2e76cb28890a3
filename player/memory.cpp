/*
 * Restores the playlist, the folders and the video window's place from one state file, and writes
 * them back to it. Saving gathers lines from the live controls into a single record; recalling
 * loads that record and hands it to one helper per subject. The shape table ties the two sides
 * together: what a remember function adds must match, in type and order, what its recall function
 * reads by index. Both entry points return at once unless the playlist and video windows exist,
 * since the playlist helpers use their window unchecked.
 */
#include "player/memory.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/state_store.h"
#include "player/forms.h"
#include "player/playlist.h"
#include "player/shell.h"
#include "player/video_place.h"

namespace zelvora {

namespace {

constexpr const char* kStateFile = "zelvora.state";

// Each key and the values its lines hold: a tick (1 or 0) and a path; a folder; a place.
constexpr platform::StateShape kShapes[] = {
    {"entry", "is"},
    {"playlist-folder", "s"},
    {"open-folder", "s"},
    {"video-place", "ii"},
};

// A list that would not read back whole is cut short at the end: a file past
// the store's bound is refused as a whole.
constexpr std::size_t kEntryBytes = platform::kMaxStateBytes - 64 * 1024;

tk::Control& playlistControl(const char* name) { return playlistWindow()->control(name); }

// "/music/a.mp3" gives "/music", "/a.mp3" gives "/" rather than nothing, and a path without a
// slash gives an empty string.
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The most a path can take in the file: every byte escaped, its quotes and tick.
std::size_t boundOfLine(const std::string& path) { return path.size() * 4 + 16; }

void rememberPlaylist(platform::StateRecord& record)
{
    tk::Control& list = playlistControl(ctl::kPlaylist);
    const int n = list.count();
    std::size_t bytes = 0;
    int kept = 0;
    for (; kept < n; ++kept) {
        const std::string path = entryPath(list, kept);
        // Counted before the line is added, so the entry that would cross the bound is itself left
        // out. A path of 100 bytes counts as 416.
        bytes += boundOfLine(path);
        if (bytes > kEntryBytes) break;
        record.add("entry", {std::int64_t{list.itemChecked(kept) ? 1 : 0}, path});
    }
    if (kept < n) std::fprintf(stderr, "zelko: the playlist is kept up to entry %d of %d\n", kept, n);
    record.addText("playlist-folder", playlistControl(ctl::kFolderBox).path());
}

void recallPlaylist(const platform::StateRecord& record)
{
    std::vector<std::string> paths;
    std::vector<bool> ticks;
    for (const platform::StateLine* line : record.all("entry")) {
        ticks.push_back(std::get<std::int64_t>(line->values[0]) != 0);
        paths.push_back(std::get<std::string>(line->values[1]));
    }
    tk::Control& list = playlistControl(ctl::kPlaylist);
    // Read before the insert: the entries are appended, so recalled entry i lands on row first +
    // i. They arrive unticked, and only the ticked ones need a call.
    const int first = list.count();
    addEntries(paths);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        if (ticks[i]) list.setItemChecked(first + static_cast<int>(i), true);
    // A folder since removed leaves the box where it starts.
    const auto folder = record.text("playlist-folder");
    if (!folder || !platform::folderExists(*folder)) return;
    // driveChanged points the folder box at the drive's root, so the folder itself is set last and
    // has the final word.
    if (platform::isDriveForm(*folder)) playlistControl(ctl::kDriveBox).setDrive(folder->substr(0, 2));
    playlistControl(ctl::kFolderBox).setPath(*folder);
}

void rememberOpenFolder(platform::StateRecord& record)
{
    tk::Control& dialog = mainControl(ctl::kFileDialog);
    const std::string chosen = dialog.fileName();
    // With no file chosen in this run, the dialog's starting folder is kept, which is the one
    // recallOpenFolder put there. If that is empty too, no line is written.
    const std::string folder = chosen.empty() ? dialog.initialDirectory() : folderOf(chosen);
    if (!folder.empty()) record.addText("open-folder", folder);
}

void recallOpenFolder(const platform::StateRecord& record)
{
    if (const auto folder = record.text("open-folder"); folder && platform::folderExists(*folder))
        mainControl(ctl::kFileDialog).setInitialDirectory(*folder);
}

void recallVideoPlace(const platform::StateRecord& record)
{
    const auto lines = record.all("video-place");
    if (lines.empty()) return;
    // Should there be several lines, the last one counts.
    const auto& values = lines.back()->values;
    restoreUserVideoPlace(static_cast<int>(std::get<std::int64_t>(values[0])),
                          static_cast<int>(std::get<std::int64_t>(values[1])));
}

}  // namespace

void recallPlayer()
{
    if (!playlistWindow() || !videoWindow()) return;
    const platform::StateRecord record = platform::loadState(platform::StoreFolder::State, kStateFile, kShapes);
    recallPlaylist(record);
    recallOpenFolder(record);
    recallVideoPlace(record);
}

void rememberPlayer()
{
    if (!playlistWindow() || !videoWindow()) return;
    platform::StateRecord record;
    rememberPlaylist(record);
    rememberOpenFolder(record);
    // Without a place set by the user no line is written, and the next recall then leaves the
    // video window alone.
    if (const auto place = userVideoPlace())
        record.add("video-place", {std::int64_t{place->first}, std::int64_t{place->second}});
    if (const auto saved = platform::saveState(platform::StoreFolder::State, kStateFile, record); !saved.ok())
        std::fprintf(stderr, "zelko: the player's memory was not saved: %s\n", saved.detail.c_str());
}

}  // namespace zelvora
