/*
 * Splits a media command into words and reads them back as keywords or numbers. tokenize fills a
 * list that a Cursor then walks by reference, so the list must outlive the cursor and stay
 * unchanged. Quoted words keep their mark through to the end, which stops a name from passing as a
 * keyword or a number.
 */
#include "platform/media_words.h"

#include "platform/media.h"
#include "platform/text.h"

#include <limits>

namespace platform::media {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The closing quote of a name opened at `open`, or npos.
size_t closingQuote(std::string_view text, size_t open)
{
    // Searching backwards stops at open + 1, so the opening quote never closes itself, while ""
    // gives an empty name.
    for (size_t j = text.size(); j-- > open + 1;)
        if (text[j] == '"' && (j + 1 == text.size() || blank(text[j + 1]))) return j;
    return std::string_view::npos;
}

}  // namespace

int tokenize(std::string_view text, std::vector<Word>& words)
{
    const size_t n = text.size();
    size_t i = 0;
    for (;;) {
        while (i < n && blank(text[i])) ++i;
        if (i >= n) return 0;
        if (text[i] == '"') {
            const size_t close = closingQuote(text, i);
            if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
            words.push_back({std::string(text.substr(i + 1, close - i - 1)), true});
            i = close + 1;
        } else {
            const size_t start = i;
            while (i < n && !blank(text[i])) ++i;
            std::string word(text.substr(start, i - start));
            if (word.find('"') != std::string::npos) return MCIERR_EXTRA_CHARACTERS;
            words.push_back({std::move(word), false});
        }
    }
}

bool Cursor::accept(std::initializer_list<std::string_view> keywords)
{
    // All or nothing: at_ moves only after the last keyword matches, so a caller can try another
    // phrase from the same word. Only the word is lowered, so keywords must be given in lower
    // case.
    if (at_ + keywords.size() > words_.size()) return false;
    size_t k = at_;
    for (auto keyword : keywords) {
        const Word& w = words_[k++];
        if (w.quoted || lowerAscii(w.text) != keyword) return false;
    }
    at_ = k;
    return true;
}

int Cursor::missingOrUnknown() const { return done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD; }

bool parseInteger(const Word* w, long long& value)
{
    if (!w || w->quoted || w->text.empty()) return false;
    const std::string& t = w->text;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        // Keeps v * 10 + 9 within 64 bits, so the sum below cannot wrap.
        if (v > (~0ULL - 9) / 10) return false;
        v = v * 10 + static_cast<unsigned>(t[i] - '0');
    }
    // Bounding the magnitude keeps the negation defined; the lowest long long is therefore
    // refused.
    if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    value = t[0] == '-' ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

}  // namespace platform::media
