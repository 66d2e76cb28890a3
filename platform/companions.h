// Starting the suite's companion programs by the command lines the programs
// know them by ("Quorrin.exe", "NimbrelXP版.exe", "Brenvik.exe",
// "Sndvol32.exe"). A `[programs]` section of settings.ini may name the
// command for each, as an argument list quoted as desktop entries quote
// theirs and never given to a shell:
//
//     [programs]
//     Quorrin = "/opt/My Player/player" --new-window
//
// (keys Quorrin, Nimbrel, Brenvik and Sndvol32). Otherwise the program is
// looked up by its bare name as runProgram() does; the MP3 player, which no
// Linux desktop has under that name, is then the desktop's preferred
// application for MP3 files, never Zelvora itself.
#pragma once

#include <string_view>

namespace platform {

// False when nothing could be started for it.
bool startCompanion(std::string_view commandLine);

// What the programs tell the user when there is no MP3 player to start.
inline constexpr const char* kNoMp3PlayerMessage =
    "没有安装 MP3 播放器。\n可在 settings.ini 的 [programs] 一节用 Quorrin= 写明它的命令。";
inline constexpr const char* kNoMp3PlayerTitle = "Quorrin";

}  // namespace platform
