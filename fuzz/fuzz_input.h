// The bytes a fuzz target is given, read as the values it needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zelko::fuzz {

// Reads what the input holds next, or zeros once it runs out.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte()
    {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    std::uint64_t bits64()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | byte();
        return v;
    }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& table)
    {
        return table[byte() % N];
    }
    // Up to the next NUL, or the rest.
    std::string_view part()
    {
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
        const std::size_t n = end ? static_cast<std::size_t>(end - data) : size;
        std::string_view text(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        if (size > 0) byte();
        return text;
    }
};

}  // namespace zelko::fuzz
