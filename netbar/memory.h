// What the bar remembers between runs: the last address, the volume, the
// favourites with the title each last played, and the addresses played
// lately (offered as the user types). Kept in the state folder.
#pragma once

#include <string>
#include <vector>

namespace nimbrel {

inline constexpr const char* kMemoryFile = "nimbrel.state";
inline constexpr std::size_t kRecentAddresses = 20;
// As many as a list may hold: an import never makes the file grow without end.
inline constexpr std::size_t kMostFavourites = 1000;
inline constexpr int kDefaultVolume = 80;

struct Favourite {
    std::string address;  // as the user gave it
    std::string title;    // the last title it played, "" before it played
    bool operator==(const Favourite&) const = default;
};

struct BarMemory {
    std::string lastAddress;
    int volume = kDefaultVolume;  // percent
    std::vector<Favourite> favourites;
    std::vector<std::string> recent;  // the latest first, each once

    bool operator==(const BarMemory&) const = default;
};

// Defaults for a missing or broken file (a broken one says so once on stderr).
BarMemory loadMemory();
// False when it could not be written: the bar carries on with what it has.
bool saveMemory(const BarMemory& memory);

// An address played: the last one, and the latest of the recent ones.
void notePlayed(BarMemory& memory, const std::string& address);
bool isFavourite(const BarMemory& memory, const std::string& address);
// Adds the address (with `title`) or takes it away; true when it is a favourite now.
bool toggleFavourite(BarMemory& memory, const std::string& address, const std::string& title);
// A favourite's title follows what it plays.
void noteTitle(BarMemory& memory, const std::string& address, const std::string& title);
// Adds those not there yet, in order, up to kMostFavourites; how many were added.
std::size_t addFavourites(BarMemory& memory, const std::vector<Favourite>& more);

}  // namespace nimbrel
