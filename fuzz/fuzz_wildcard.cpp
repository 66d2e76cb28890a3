// The wildcard matcher against a plain model of its rules: both split the
// name into characters (a well-formed UTF-8 sequence, else one byte), `*`
// takes any run of them, `?` exactly one, anything else must be the same
// character with ASCII letters folded; `*.*` matches every name. The model
// fills the whole pattern-by-name table, so it cannot take a wrong shortcut.
//
// Each short case is run again with every run of stars made a thousand long and the
// name repeated to two kilobytes: the answer must not change, and the run
// script's per-input time limit catches a matcher that backtracks without end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/utf8.h"
#include "platform/files.h"

namespace {

// Each character as one number: its bytes, ASCII letters folded, and its length.
std::vector<std::uint64_t> characters(std::string_view s)
{
    std::vector<std::uint64_t> out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = std::max<size_t>(1, fuzzing::sequenceLength(s, i));
        std::uint64_t code = n;
        for (size_t k = 0; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(s[i + k]);
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            code = code << 8 | c;
        }
        out.push_back(code);
        i += n;
    }
    return out;
}

bool modelMatch(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*") return true;
    const auto p = characters(pattern), s = characters(name);
    const std::uint64_t star = characters("*")[0], question = characters("?")[0];
    // reach[j]: the pattern read so far can produce the first j characters of the name.
    std::vector<char> reach(s.size() + 1, 0), next(s.size() + 1, 0);
    reach[0] = 1;
    for (const auto pc : p) {
        next[0] = pc == star && reach[0];
        for (size_t j = 1; j <= s.size(); ++j) {
            if (pc == star)
                next[j] = reach[j] || next[j - 1];
            else
                next[j] = reach[j - 1] && (pc == question || pc == s[j - 1]);
        }
        reach.swap(next);
    }
    return reach[s.size()];
}

std::string longStars(std::string_view pattern)
{
    std::string out;
    for (char c : pattern) {
        if (c == '*' && !out.empty() && out.back() == '*') continue;
        out.append(c == '*' ? 1000 : 1, c);
    }
    return out;
}

[[noreturn]] void disagree(std::string_view pattern, std::string_view name, bool model)
{
    std::fprintf(stderr, "fuzz_wildcard: pattern of %zu and name of %zu bytes: model says %d\n", pattern.size(),
                 name.size(), model);
    std::abort();
}

}  // namespace

// Input: pattern, NUL, name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    if (cut == std::string_view::npos) return 0;
    const std::string_view pattern = input.substr(0, cut), name = input.substr(cut + 1);

    const bool model = modelMatch(pattern, name);
    if (platform::wildcardMatch(pattern, name) != model) disagree(pattern, name, model);

    if (name.empty() || pattern.size() > 64 || pattern == "*.*" || pattern.find('*') == std::string_view::npos) return 0;
    const std::string stretched = longStars(pattern);
    std::string longName;
    while (longName.size() < 2048) longName.append(name);
    const bool longModel = modelMatch(pattern, longName);
    if (platform::wildcardMatch(stretched, longName) != longModel) disagree(stretched, longName, longModel);
    return 0;
}
