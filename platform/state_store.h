// What the programs remember between runs, and the choices they keep: small
// named files in $XDG_STATE_HOME/zelko (memory, by default ~/.local/state/zelko)
// and $XDG_CONFIG_HOME/zelko (choices, by default ~/.config/zelko).
//
// A file is a header line, one line per value and a closing line:
//
//     zelko-state 1
//     folder "/home/ann/Music"
//     volume 80
//     entry 1 "/home/ann/Music/a.mp3"
//     end
//
// Each line is a key (letters, digits, '_', '-', '.') and its values, one
// space apart: integers in decimal, texts in double quotes with \\ \" \n \t
// \r and \xHH escapes and no raw control byte. A key may repeat: that is a
// list, kept in file order. The closing line makes a cut-short file show.
//
// Files are written atomically and read strictly: a file that is too large,
// a link, not a regular file, or not of this form (as a whole, or a known key
// with values of other types) is set aside as NAME.broken with one line on
// stderr, and the reader gets an empty record, so the program starts with
// its defaults. Nothing read is ever run or followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/replace_file.h"

namespace platform {

enum class StoreFolder {
    Config,  // choices
    State,   // memory
};

// The suite's folder of that kind; "" when neither the XDG variable nor a
// home folder is known.
std::string storeFolderPath(StoreFolder folder);

using StateValue = std::variant<std::int64_t, std::string>;

struct StateLine {
    std::string key;
    std::vector<StateValue> values;
};

// The values of one key, in order: 'i' an integer, 's' a text. "is" is an
// integer (a tick, say) then a text.
struct StateShape {
    std::string_view key;
    std::string_view types;
};

// The lines of one file, in order.
class StateRecord {
public:
    void add(std::string key, std::vector<StateValue> values);
    void addText(std::string key, std::string text) { add(std::move(key), {std::move(text)}); }
    void addNumber(std::string key, std::int64_t number) { add(std::move(key), {number}); }

    const std::vector<StateLine>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    // Every line of `key`, in file order.
    std::vector<const StateLine*> all(std::string_view key) const;
    // The last line of `key` when its only value is of that type.
    std::optional<std::string> text(std::string_view key) const;
    std::optional<std::int64_t> number(std::string_view key) const;

private:
    std::vector<StateLine> lines_;
};

// The file form of a record. Keys that are not of the key form are left out.
std::string formatState(const StateRecord& record);

// A record read from the file form, or what is wrong with it ("line 3:
// unterminated text"). Lines of keys in `shapes` must have exactly those
// types; other keys are kept as they are, for a newer program's files.
struct ParsedState {
    StateRecord record;
    std::string error;  // empty: well formed
};
ParsedState parseState(std::string_view bytes, std::span<const StateShape> shapes);

constexpr std::size_t kMaxStateBytes = 4 * 1024 * 1024;

// The record in file `name` (a plain name, no folder) of `folder`. A missing
// file, folder or home gives an empty record quietly; a bad file is set aside
// with one line on stderr and gives an empty record.
StateRecord loadState(StoreFolder folder, std::string_view name, std::span<const StateShape> shapes,
                      std::size_t maxBytes = kMaxStateBytes);

// Writes the record to `name` in `folder`, making the folder (0700) when it
// is missing. The old file stays whole until the new one has reached the disk.
WriteResult saveState(StoreFolder folder, std::string_view name, const StateRecord& record);

}  // namespace platform
