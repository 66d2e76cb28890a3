/*
 * Reads, writes and edits what the bar remembers. A BarMemory is a plain value the caller owns;
 * the editing functions change it in place and write nothing, so a change reaches the file only
 * when the caller passes it to saveMemory(). Favourites and recent addresses each hold an address
 * once: loading applies that rule to the file's lines, and the editing functions keep it.
 */
#include "netbar/memory.h"

#include <algorithm>
#include <cstdio>

#include "platform/state_store.h"

namespace nimbrel {

namespace {

// loadMemory() takes each value out by the type it has here, and saveMemory() writes the same
// keys, so a change to a key or its values must be made in all three places.
constexpr platform::StateShape kShapes[] = {
    {"address", "s"},
    {"volume", "i"},
    {"favourite", "ss"},
    {"recent", "s"},
};

std::vector<Favourite>::iterator findFavourite(BarMemory& memory, const std::string& address)
{
    return std::find_if(memory.favourites.begin(), memory.favourites.end(),
                        [&](const Favourite& f) { return f.address == address; });
}

}  // namespace

BarMemory loadMemory()
{
    const platform::StateRecord record = platform::loadState(platform::StoreFolder::State, kMemoryFile, kShapes);
    BarMemory memory;
    memory.lastAddress = record.text("address").value_or("");
    // Clamped while still 64 bits wide, before the cast narrows it: a stored 250 loads as 100, and
    // -5 as 0.
    memory.volume =
        static_cast<int>(std::clamp<std::int64_t>(record.number("volume").value_or(kDefaultVolume), 0, 100));
    // Going through addFavourites() drops empty and repeated addresses and whatever exceeds
    // kMostFavourites.
    for (const platform::StateLine* line : record.all("favourite"))
        addFavourites(memory, {{std::get<std::string>(line->values[0]), std::get<std::string>(line->values[1])}});
    for (const platform::StateLine* line : record.all("recent")) {
        const auto& address = std::get<std::string>(line->values[0]);
        if (memory.recent.size() < kRecentAddresses &&
            std::find(memory.recent.begin(), memory.recent.end(), address) == memory.recent.end())
            memory.recent.push_back(address);
    }
    return memory;
}

bool saveMemory(const BarMemory& memory)
{
    platform::StateRecord record;
    record.addText("address", memory.lastAddress);
    record.addNumber("volume", memory.volume);
    for (const Favourite& f : memory.favourites) record.add("favourite", {f.address, f.title});
    for (const std::string& address : memory.recent) record.addText("recent", address);
    const platform::WriteResult written = platform::saveState(platform::StoreFolder::State, kMemoryFile, record);
    if (!written.ok()) std::fprintf(stderr, "Nimbrel: %s not saved: %s\n", kMemoryFile, written.detail.c_str());
    return written.ok();
}

void notePlayed(BarMemory& memory, const std::string& address)
{
    memory.lastAddress = address;
    auto& recent = memory.recent;
    // Removing the address first keeps it unique: with a, b, c, playing c gives c, a, b. It must
    // not be a reference into recent, whose elements shift here before the insert reads it.
    recent.erase(std::remove(recent.begin(), recent.end(), address), recent.end());
    recent.insert(recent.begin(), address);
    if (recent.size() > kRecentAddresses) recent.resize(kRecentAddresses);
}

bool isFavourite(const BarMemory& memory, const std::string& address)
{
    return std::any_of(memory.favourites.begin(), memory.favourites.end(),
                       [&](const Favourite& f) { return f.address == address; });
}

bool toggleFavourite(BarMemory& memory, const std::string& address, const std::string& title)
{
    if (const auto found = findFavourite(memory, address); found != memory.favourites.end()) {
        memory.favourites.erase(found);
        return false;
    }
    // False as well when nothing could be added: an empty address or a full list.
    return addFavourites(memory, {{address, title}}) == 1;
}

void noteTitle(BarMemory& memory, const std::string& address, const std::string& title)
{
    if (const auto found = findFavourite(memory, address); found != memory.favourites.end() && !title.empty())
        found->title = title;
}

std::size_t addFavourites(BarMemory& memory, const std::vector<Favourite>& more)
{
    std::size_t added = 0;
    for (const Favourite& f : more) {
        if (memory.favourites.size() >= kMostFavourites) break;
        // The check sees what earlier rounds added, so a repeat within `more` is skipped too.
        if (f.address.empty() || isFavourite(memory, f.address)) continue;
        memory.favourites.push_back(f);
        ++added;
    }
    return added;
}

}  // namespace nimbrel
