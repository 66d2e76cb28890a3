// What the bar remembers, without the bar: its bounds, and its file.
#include "netbar/memory.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

namespace nimbrel {
namespace {

// Sends the state folder to a temporary one, so that loadMemory and saveMemory never touch the
// user's own file.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        if (const char* old = std::getenv("XDG_STATE_HOME")) saved = old;
        setenv("XDG_STATE_HOME", qPrintable(home.path()), 1);
    }
    void TearDown() override
    {
        if (saved.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", saved.c_str(), 1);
    }
    std::string file() const { return home.path().toStdString() + "/zelko/" + kMemoryFile; }

    QTemporaryDir home;
    std::string saved;
};

TEST_F(MemoryTest, TheRecentAddressesAreTheLatestTwentyEachOnce)
{
    BarMemory m;
    // Addresses 0 to 24 go in and the latest twenty stay, 24 down to 5. Noting 10 again moves it
    // to the front without adding an entry, so 24 comes second and 5 is still last.
    for (int i = 0; i < 25; ++i) notePlayed(m, "http://127.0.0.1/" + std::to_string(i));
    notePlayed(m, "http://127.0.0.1/10");
    ASSERT_EQ(m.recent.size(), kRecentAddresses);
    EXPECT_EQ(m.recent.front(), "http://127.0.0.1/10");
    EXPECT_EQ(m.recent[1], "http://127.0.0.1/24");
    EXPECT_EQ(m.recent.back(), "http://127.0.0.1/5");
    EXPECT_EQ(std::count(m.recent.begin(), m.recent.end(), "http://127.0.0.1/10"), 1);
    EXPECT_EQ(m.lastAddress, "http://127.0.0.1/10");
}

TEST_F(MemoryTest, FavouritesAreEachOnceAndBounded)
{
    BarMemory m;
    EXPECT_TRUE(toggleFavourite(m, "a", "A"));
    // Only the first b counts: a is known and keeps its title, the empty address is dropped, and
    // the second b is a repeat.
    EXPECT_EQ(addFavourites(m, {{"a", "again"}, {"b", ""}, {"", "nothing"}, {"b", "twice"}}), 1u);
    EXPECT_EQ(m.favourites, (std::vector<Favourite>{{"a", "A"}, {"b", ""}}));
    noteTitle(m, "b", "Song 3");
    // A title for an address that is not a favourite is ignored.
    noteTitle(m, "not one", "Song 4");
    EXPECT_EQ(m.favourites[1].title, "Song 3");
    EXPECT_FALSE(toggleFavourite(m, "a", ""));
    EXPECT_FALSE(isFavourite(m, "a"));

    std::vector<Favourite> many;
    for (std::size_t i = 0; i < kMostFavourites + 10; ++i) many.push_back({"s" + std::to_string(i), ""});
    // Only b is left by now, so one place fewer than the limit is free.
    EXPECT_EQ(addFavourites(m, many), kMostFavourites - 1);
    EXPECT_EQ(m.favourites.size(), kMostFavourites);
    // False here means the full list took nothing in; above it meant removed.
    EXPECT_FALSE(toggleFavourite(m, "one more", ""));
}

TEST_F(MemoryTest, WhatIsSavedComesBackAndABrokenFileGivesTheDefaults)
{
    // No file exists yet, which gives the defaults.
    EXPECT_EQ(loadMemory(), BarMemory{});
    BarMemory m;
    notePlayed(m, "http://127.0.0.1:8000/live \"quoted\"");
    notePlayed(m, "/music/歌.ogg");
    m.volume = 35;
    addFavourites(m, {{"/music/歌.ogg", "第一首 歌"}, {"http://127.0.0.1:8000/list.pls", ""}});
    ASSERT_TRUE(saveMemory(m));
    EXPECT_EQ(loadMemory(), m);

    const char* broken[] = {
        "zelko-state 1\nvolume \"loud\"\nend\n",
        "zelko-state 1\nfavourite \"only the address\"\nend\n",
        "zelko-state 1\naddress \"cut short",
    };
    // Writing here relies on the folder that saveMemory made above. One bad line is enough to
    // discard the whole file: a volume that is no number, a favourite without title, or a quote
    // cut off before the end line.
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        std::ofstream(file(), std::ios::trunc) << text;
        EXPECT_EQ(loadMemory(), BarMemory{});
    }
    // A volume out of range is brought within it.
    std::ofstream(file(), std::ios::trunc) << "zelko-state 1\nvolume 250\nend\n";
    EXPECT_EQ(loadMemory().volume, 100);
}

}  // namespace
}  // namespace nimbrel
