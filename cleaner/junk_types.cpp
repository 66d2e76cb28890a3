#include "cleaner/junk_types.h"

#include "cleaner/forms.h"
#include "cleaner/state.h"

namespace brenvik {

const std::array<JunkKind, kJunkKindCount> kJunkKinds = {{
    {"*.tmp", 10},    {"*.gid", 8},  {"*.old", 9},         {"*.??$", 0},         {"*.~*", 2},    {"*.bak", 3},
    {"chklist.*", 4}, {"chk.*", 5},  {"*.ftg", 6},         {"*.fts", 7},         {"~*.*", 11},   {"*._mp", 12},
    {"*.syd", 13},    {"*.wbk", 14}, {"*.xlx", 15},        {"*.cdr_", 16},       {"*.#Res", 17}, {"*.$$$", 18},
    {"*.@@@", 19},    {"*.---", 20}, {"mscreate.dir", 21}, {"0???????.nch", 22}, {"~hh", 1},
}};

namespace {

tk::Control& types(tk::Window& main) { return main.control(ctl::kTypeList); }

}  // namespace

void setUpJunkTypes(tk::Window& main)
{
    auto& slots = state().junkPatterns;
    tk::Control& list = types(main);
    for (size_t slot = 0; slot < kJunkKinds.size(); ++slot) {
        const JunkKind& kind = kJunkKinds[slot];
        slots[slot] = kind.pattern;
        list.setItemToolTip(kind.typeItem, std::string("查找文件名 ") + kind.pattern);
    }
    for (std::size_t i = 0; i < kJunkKindCount; ++i) list.setItemChecked(static_cast<int>(i), true);
}

std::vector<std::string> tickedPatterns(tk::Window& main)
{
    const auto& slots = state().junkPatterns;
    tk::Control& list = types(main);
    std::vector<std::string> patterns;
    for (size_t slot = 0; slot < kJunkKinds.size(); ++slot)
        if (list.itemChecked(kJunkKinds[slot].typeItem)) patterns.push_back(slots[slot]);
    return patterns;
}

}  // namespace brenvik
