// What the player keeps from one run to the next: change things as a user
// does, quit, start again, and find them as they were; and what a later start
// hands over to the running player. On doubles, with the store in the test's
// own folders.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "player/playlist.h"
#include "player/tray.h"
#include "tests/player/player_fixture.h"

using namespace zelvora;
namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

class PlayerMemoryTest : public zelvora::testing::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        music = fs::path(std::getenv("XDG_STATE_HOME")).parent_path() / "音乐 one";
        fs::create_directories(music / "专辑");
    }

    // Quit as the close button does, and start again.
    void restart()
    {
        main->control("图形按钮10").click();
        ASSERT_TRUE(main->destroyed());
        state() = PlayerState{};
        main = startPlayer(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
        video = videoWindow();
    }

    tk::Control& list() { return playlistWindow()->control("选择列表框1"); }
    Paths paths()
    {
        Paths out;
        for (int i = 0; i < list().count(); ++i) out.push_back(entryPath(list(), i));
        return out;
    }
    std::vector<bool> ticks()
    {
        std::vector<bool> out;
        for (int i = 0; i < list().count(); ++i) out.push_back(list().itemChecked(i));
        return out;
    }
    std::string in(const char* name) const { return (music / name).string(); }

    fs::path music;
};

TEST_F(PlayerMemoryTest, TheNextStartFindsThePlaylistTheFoldersAndTheVideoPlaceAsTheyWere)
{
    const Paths entries{in("a.mp3"), in("专辑/b \"two\".mp4"), "/gone/c.mp3", in("\xff.wav")};
    addEntries(entries);
    list().setItemChecked(1, true);
    list().setItemChecked(3, true);
    playlistWindow()->control("目录框1").setPath((music / "专辑").string());
    open(in("专辑/clip.mp4"));  // through the open dialog
    video->setLeft(640);        // the user drags the video window aside
    video->setTop(420);

    restart();
    EXPECT_EQ(paths(), entries) << "a file no longer there is kept: its drive may come back";
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(playlistWindow()->control("目录框1").path(), (music / "专辑").string());
    EXPECT_EQ(main->control("通用对话框1").initialDirectory(), (music / "专辑").string());
    EXPECT_FALSE(video->visible());
    destination = "0 0 352 288";
    open(in("a.mp4"));
    EXPECT_EQ(geometry(*video), (tk::Rect{640, 420, 352, 288})) << "the user's place, not the player's";
    EXPECT_TRUE(fs::is_regular_file(fs::path(std::getenv("XDG_STATE_HOME")) / "zelko" / "zelvora.state"));

    // Emptied, the list starts empty; a folder since removed leaves the box where it starts.
    deleteEntries(false);
    deleteEntries(true);
    fs::remove_all(music / "专辑");
    restart();
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(playlistWindow()->control("目录框1").path(), "C:\\");
}

TEST_F(PlayerMemoryTest, APlaceThePlayerChoseIsNotTakenForTheUsers)
{
    open(in("clip.mp4"));  // placed beside the panel by the player itself
    const tk::Rect placed = geometry(*video);
    restart();
    EXPECT_FALSE(state().videoPlace.chosenByUser);
    main->setLeft(main->left() + 300);  // the panel moved: the video follows it
    open(in("clip.mp4"));
    EXPECT_NE(geometry(*video), placed);
    EXPECT_EQ(video->left(), placed.left + 300);
}

TEST_F(PlayerMemoryTest, FilesNamedAtStartJoinWhatThePlaylistKept)
{
    addEntries({in("kept.mp3")});
    main->control("图形按钮10").click();
    state() = PlayerState{};
    main = startPlayer(zelko::testing::testApp(), {in("new one.mp3"), in("two.mp3")});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(paths(), (Paths{in("kept.mp3"), in("new one.mp3"), in("two.mp3")}));
}

TEST_F(PlayerMemoryTest, ALaterStartsFilesJoinThePlaylistAndTheFirstPlays)
{
    addEntries({in("kept.mp3")});
    takeHandOver({in("一.mp3"), in("two.mp4")});
    EXPECT_EQ(paths(), (Paths{in("kept.mp3"), in("一.mp3"), in("two.mp4")}));
    ASSERT_FALSE(media->commands.empty());
    EXPECT_EQ(media->commands.front(), "close all");
    EXPECT_EQ(state().currentFile, in("一.mp3"));
    EXPECT_EQ(status(), "正在播放文件");
}

TEST_F(PlayerMemoryTest, ALaterStartWithNoFileBringsThePanelBack)
{
    tk::setTrayHostOverride(true);
    struct Case {
        const char* what;
        std::function<void()> away;
    };
    const Case cases[] = {
        {"minimised", [this] { main->control("图形按钮9").click(); }},
        {"hidden to the tray", [this] { main->control("托盘菜单").chooseItem(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.away();
        takeHandOver({});
        EXPECT_TRUE(main->visible());
        EXPECT_EQ(main->windowState(), tk::WindowState::Normal);
        EXPECT_TRUE(main->control("托盘菜单").itemChecked(0));
    }
    tk::setTrayHostOverride(std::nullopt);
    EXPECT_EQ(list().count(), 0);
    EXPECT_TRUE(media->commands.empty());
}

}  // namespace
