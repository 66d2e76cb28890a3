/*
 * Collects media files in a ticked list and plays its entries one after another. New rows pass
 * through addEntries, whether they come from the dialog, a drop, a folder search or another part
 * of the player. playInOrder copies the chosen rows into the one shared Sequence, and playNext
 * walks that copy, opening each path in turn. From there the playback listener set in
 * bindPlaylistToMain drives it: a closed device moves the sequence on, and a choice made by the
 * user ends it.
 */
#include "player/playlist.h"

#include <algorithm>

#include "platform/files.h"
#include "player/forms.h"
#include "player/playback.h"
#include "player/shell.h"
#include "player/state.h"

namespace zelvora {

namespace {

tk::Control& control(const char* name) { return playlistWindow()->control(name); }
tk::Control& list() { return control(ctl::kPlaylist); }

// The entries "顺序播放" plays, taken when it is pressed, and how far it got.
struct Sequence {
    // The path is what plays. The row only serves to mark the entry in the list, and may be out of
    // date by then.
    struct Entry {
        int row;
        std::string path;
    };
    std::vector<Entry> entries;
    size_t next = 0;
    bool running = false;
};

Sequence& sequence()
{
    static Sequence s;
    return s;
}

void showPlaying(const Sequence::Entry& e)
{
    tk::Control& l = list();
    // The list may have changed since the sequence began.
    const bool same = e.row < l.count() && entryPath(l, e.row) == e.path;
    // If the row now holds another path, -1 is passed so that the wrong file is not marked as
    // playing.
    l.setSelection(same ? e.row : -1);
}

// Opens entries until one plays; one that cannot be opened is skipped.
void playNext()
{
    Sequence& s = sequence();
    while (s.running && s.next < s.entries.size()) {
        // The place moves on before the open, so an entry that fails is not tried again.
        const Sequence::Entry& e = s.entries[s.next++];
        showPlaying(e);
        // openByUser would not do here: it reports that the user took over, which ends the
        // sequence.
        openFile(platform::nativePath(e.path));
        if (state().playing == Playing::Yes) return;
    }
    // With the entries used up, the next closed device must not be taken as a cue to go on.
    s.running = false;
}

void driveChanged()
{
    const std::string drive = control(ctl::kDriveBox).drive();
    if (drive.empty()) return;
    // Only the first character of the drive's text is used: "D:" becomes "D:\".
    control(ctl::kFolderBox).setPath(drive.substr(0, 1) + ":\\");
}

}  // namespace

std::string entryPath(tk::Control& l, int index)
{
    std::string value = l.itemValue(index);
    return value.empty() ? l.itemText(index) : value;
}

void dockPlaylist()
{
    tk::Window* playlist = playlistWindow();
    tk::Window* main = tk::findWindow(kMainWindow);
    if (!playlist || !main) return;
    playlist->setWidth(main->width());
    playlist->setTop(main->top() + main->height());
    playlist->setLeft(main->left());
}

void showPlaylist(bool shown)
{
    tk::Window* playlist = playlistWindow();
    // The shell destroys this window without clearing its pointer, so a null test alone is not
    // enough.
    if (!playlist || playlist->destroyed()) return;
    if (shown) dockPlaylist();
    playlist->setVisible(shown);
    if (shown) dockPlaylist();
    if (tk::Window* main = tk::findWindow(kMainWindow)) main->control(ctl::kContextMenu).setItemChecked(0, shown);
}

void togglePlaylist()
{
    if (tk::Window* playlist = playlistWindow()) showPlaylist(!playlist->visible());
}

void addEntries(const std::vector<std::string>& paths, int at)
{
    tk::Control& l = list();
    // Fixed before the insert, because count() grows with it and the tool tips below are set from
    // this row on.
    const int first = at < 0 ? l.count() : at;
    std::vector<std::string> names;
    for (const std::string& path : paths) names.push_back(platform::fileNameOf(path));
    l.insertItems(first, names, paths);
    for (size_t i = 0; i < paths.size(); ++i) l.setItemToolTip(first + static_cast<int>(i), paths[i]);
}

void addEntry()
{
    tk::Control& dialog = control(ctl::kFileDialog);
    dialog.setInitialDirectory(control(ctl::kFolderBox).path());
    if (!dialog.open()) return;
    addEntries(dialog.fileNames());
}

void deleteEntries(bool ticked)
{
    tk::Control& l = list();
    // Leaves what the classic sweep (a pass per entry, each deleting in place)
    // leaves: nothing that meets the test, the rest in order; in one pass.
    l.removeItemsWhere([&l, ticked](int i) { return l.itemChecked(i) == ticked; });
}

void autoSearch()
{
    const std::string dir = control(ctl::kFolderBox).path();
    std::vector<std::string> paths;
    platform::FileFinder finder;
    // An empty name marks the end of the search.
    for (std::string name = finder.findFirst(dir + "\\*.*", platform::kFindFiles); !name.empty();
         name = finder.findNext())
        paths.push_back(platform::childPath(dir, name));
    finder.endFind();
    // Each name goes to the top as it is found, so the last found is first.
    std::reverse(paths.begin(), paths.end());
    // A folder that yields a, b, c puts c, b, a above the rows already there. Those rows move
    // down, which is one way a running sequence's row numbers go out of date.
    addEntries(paths, 0);
}

void playInOrder()
{
    tk::Control& l = list();
    Sequence& s = sequence();
    s = Sequence{};
    const int n = l.count();
    for (int i = 0; i < n; ++i)
        if (l.itemChecked(i)) s.entries.push_back({i, entryPath(l, i)});
    // With nothing ticked, the whole list plays.
    if (s.entries.empty())
        for (int i = 0; i < n; ++i) s.entries.push_back({i, entryPath(l, i)});
    // For an empty list, playNext finds nothing to open and clears the flag again.
    s.running = true;
    playNext();
}

bool sequenceRunning() { return sequence().running; }

// `next` is one past the entry playing.
bool sequenceHasNext() { return sequence().running && sequence().next < sequence().entries.size(); }
// The entry playing is at next - 1, so one before it exists only from next = 2 on.
bool sequenceHasPrevious() { return sequence().running && sequence().next >= 2; }

void sequenceNext()
{
    if (sequenceHasNext()) playNext();
}

void sequencePrevious()
{
    if (!sequenceHasPrevious()) return;
    // playNext adds one back: while index 2 plays, next is 3; it drops to 1, index 1 is opened and
    // next ends at 2. If that entry cannot be opened, playNext carries on forward from it.
    sequence().next -= 2;
    playNext();
}

void bindPlaylistWindow(tk::Window& playlist)
{
    sequence() = Sequence{};
    // A window gets the focus by being activated.
    playlist.onActivated(dockPlaylist);
    // Closing is refused because the main window goes on using this one; togglePlaylist hides it
    // instead.
    playlist.onCanClose([] { return false; });
    playlist.onKey("Ctrl+L", togglePlaylist);
    playlist.onFilesDropped([](const std::vector<std::string>& files) { addEntries(files); });
    playlist.control(ctl::kDriveBox).onDriveChanged(driveChanged);
    playlist.control(ctl::kAddButton).onClicked(addEntry);
    playlist.control(ctl::kDeleteTickedButton).onClicked([] { deleteEntries(true); });
    playlist.control(ctl::kDeleteUntickedButton).onClicked([] { deleteEntries(false); });
    playlist.control(ctl::kAutoSearchButton).onClicked(autoSearch);
    playlist.control(ctl::kPlayInOrderButton).onClicked(playInOrder);
}

void bindPlaylistToMain(tk::Window& main)
{
    main.onMoved(dockPlaylist);
    tk::Control& menu = main.control(ctl::kContextMenu);
    main.setContextMenu(menu);
    menu.onItemClicked([](int) { togglePlaylist(); });
    main.onKey("Ctrl+L", togglePlaylist);
    // The stop button reports the takeover before it closes the device, so running is already
    // false when closed arrives and no further entry starts. At the end of the media only closed
    // is reported, and the next entry opens.
    setPlaybackListener({
        .closed = [] { if (sequence().running) playNext(); },
        .userTookOver = [] { sequence().running = false; },
    });
}

}  // namespace zelvora
