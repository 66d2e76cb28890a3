// The playlist window: browse drives and folders, collect media files in a
// checked list and play them one after another. It docks under the main
// window, which shows and hides it from its right-button menu or Ctrl+L.
#pragma once

#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace zelvora {

// Binder for loading the playlist window.
void bindPlaylistWindow(tk::Window& playlist);
// The main window's side: docking on its moves, its menu and key, and the
// sequence's ear on playback.
void bindPlaylistToMain(tk::Window& main);

// Width, then top, then left, each by itself: right under the main window.
void dockPlaylist();
void showPlaylist(bool shown);
void togglePlaylist();

// Every entry goes in through here: unticked, showing its file's name, with
// the full path as its value and its tool tip. `at` -1 appends.
void addEntries(const std::vector<std::string>& paths, int at = -1);

void addEntry();                 // 添加: the files chosen in the dialog
void deleteEntries(bool ticked); // 删除所选 (true) and 删除未选 (false)
void autoSearch();               // 自动搜索
void playInOrder();              // 顺序播放
bool sequenceRunning();
// Steps the running sequence to the entry after or before the one playing.
bool sequenceHasNext();
bool sequenceHasPrevious();
void sequenceNext();
void sequencePrevious();

// The path an entry plays: its value when it has one, else its text.
std::string entryPath(tk::Control& list, int index);

}  // namespace zelvora
