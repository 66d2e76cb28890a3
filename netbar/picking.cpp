/*
 * Asks for a file through the toolkit's dialog and, for a playlist, merges its entries into the
 * favourites. A cancelled dialog comes back as nullopt, and importFavourites() turns success and
 * failure alike into one line for the user. It changes the memory but leaves saving to the caller.
 */
#include "netbar/picking.h"

#include "platform/playlist_file.h"
#include "toolkit/toolkit.h"

namespace nimbrel {

namespace {

using platform::radio::ListFileProblem;

std::optional<std::string> chooseFile(const char* filter, const std::string& near)
{
    tk::FileDialogRequest request;
    request.title = "打开";
    request.filter = filter;
    // Only an absolute path presets the dialog; after a web address it opens without one.
    if (!near.empty() && near.front() == '/') request.fileName = near;
    if (!tk::dialogHost().fileDialog(request) || request.fileName.empty()) return std::nullopt;
    return request.fileName;
}

const char* problemWords(ListFileProblem problem)
{
    switch (problem) {
    case ListFileProblem::Unreadable: return "无法读取这个文件";
    case ListFileProblem::TooLarge: return "播放列表过大";
    case ListFileProblem::NotAList: return "不是 M3U、PLS 或 XSPF 播放列表";
    case ListFileProblem::Empty: return "播放列表中没有地址";
    case ListFileProblem::None: break;
    }
    return "";
}

}  // namespace

std::optional<std::string> pickSoundFile(const std::string& near)
{
    return chooseFile(
        "音频文件|*.mp3;*.ogg;*.oga;*.opus;*.flac;*.m4a;*.aac;*.wav;*.wma;*.mid;*.midi;*.ape;"
        "*.pls;*.m3u;*.m3u8;*.xspf|所有文件|*.*",
        near);
}

std::optional<std::string> pickPlaylistFile()
{
    return chooseFile("播放列表 (*.m3u *.pls *.xspf)|*.m3u;*.m3u8;*.pls;*.xspf|所有文件|*.*", {});
}

std::string importFavourites(BarMemory& memory, const std::string& path)
{
    const platform::radio::ListFile list = platform::radio::readPlaylistFile(path);
    if (list.problem != ListFileProblem::None) return std::string("无法导入：") + problemWords(list.problem);
    std::vector<Favourite> found;
    for (const auto& entry : list.entries) found.push_back({entry.location, entry.title});
    const std::size_t added = addFavourites(memory, found);
    // A full list is reported only when nothing went in: at 998 favourites, five new entries add
    // two and report 2. With room left, 0 means every entry was already there or had no address.
    if (added == 0 && memory.favourites.size() >= kMostFavourites) return "无法导入：收藏夹已满";
    return "已导入 " + std::to_string(added) + " 个收藏";
}

}  // namespace nimbrel
