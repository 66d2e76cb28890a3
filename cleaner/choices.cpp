/*
 * Carries the ticks of two lists between runs as lines of a state file. Saving writes one line per
 * row, its tick and a short name cut from the row's text; recalling looks the row up by that name
 * and sets its tick. Both directions share kLists and itemName, so a change to either affects
 * files already saved.
 */
#include "cleaner/choices.h"

#include <cstdio>
#include <string>

#include "cleaner/forms.h"
#include "platform/state_store.h"

namespace brenvik {

namespace {

constexpr const char* kChoicesFile = "brenvik.choices";

// A tick (1 or 0), then what the item stands for: a type by its pattern,
// a drive by its letter, so that the lists' order may change.
constexpr platform::StateShape kShapes[] = {{"type", "is"}, {"drive", "is"}};

struct TickedList {
    const char* key;
    const char* control;
};

const TickedList kLists[] = {
    {"type", ctl::kTypeList},
    {"drive", ctl::kDriveList},
};

// "*.tmp" for "*.tmp        临时文件"; "C" for "C:(驱动器)".
std::string itemName(const TickedList& list, const std::string& text)
{
    if (std::string(list.key) == "drive") return text.substr(0, 1);
    // Without a space, find gives npos and the whole text is the name.
    return text.substr(0, text.find(' '));
}

// The first match wins, so names must be unique within a list.
int itemNamed(tk::Control& control, const TickedList& list, const std::string& name)
{
    for (int i = 0; i < control.count(); ++i)
        if (itemName(list, control.itemText(i)) == name) return i;
    return -1;
}

}  // namespace

void recallChoices(tk::Window& main)
{
    const platform::StateRecord record = platform::loadState(platform::StoreFolder::Config, kChoicesFile, kShapes);
    for (const TickedList& list : kLists) {
        tk::Control& control = main.control(list.control);
        for (const platform::StateLine* line : record.all(list.key)) {
            // Indexes and types follow kShapes, tick first; std::get throws on another type.
            const int item = itemNamed(control, list, std::get<std::string>(line->values[1]));
            // Names no longer listed are skipped, and rows without a line keep their present tick.
            if (item >= 0) control.setItemChecked(item, std::get<std::int64_t>(line->values[0]) != 0);
        }
    }
}

void rememberChoices(tk::Window& main)
{
    platform::StateRecord record;
    for (const TickedList& list : kLists) {
        tk::Control& control = main.control(list.control);
        for (int i = 0; i < control.count(); ++i)
            record.add(list.key, {std::int64_t{control.itemChecked(i) ? 1 : 0}, itemName(list, control.itemText(i))});
    }
    // A failed save is only reported; the caller is not told.
    if (const auto saved = platform::saveState(platform::StoreFolder::Config, kChoicesFile, record); !saved.ok())
        std::fprintf(stderr, "zelko: the cleaner's choices were not saved: %s\n", saved.detail.c_str());
}

}  // namespace brenvik
