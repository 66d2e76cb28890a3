// The words of a media command and a cursor that reads them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::media {

struct Word {
    std::string text;
    bool quoted = false;
};

// Blank-separated words. A word that opens with a double quote is a name and
// runs to the last double quote that ends a word: the keywords a sender writes
// after a name never hold a quote, so that quote is the one the sender closed
// the name with, whatever the name itself holds. A stray quote anywhere else
// makes the command invalid rather than guessing what was meant. 0 or the error.
int tokenize(std::string_view text, std::vector<Word>& words);

// Reads the words after the verb and the device name.
class Cursor {
public:
    Cursor(const std::vector<Word>& words, size_t at) : words_(words), at_(at) {}
    bool done() const { return at_ >= words_.size(); }
    // Takes the next words when they are these keywords (any case).
    bool accept(std::initializer_list<std::string_view> keywords);
    const Word* next() { return done() ? nullptr : &words_[at_++]; }
    // The error for a command whose words ran out, or went on with a word
    // that is no keyword here.
    int missingOrUnknown() const;

private:
    const std::vector<Word>& words_;
    size_t at_;
};

// A whole decimal number, optionally signed.
bool parseInteger(const Word* w, long long& value);

}  // namespace platform::media
