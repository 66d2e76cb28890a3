#include "cleaner/properties.h"

#include <cstdio>
#include <memory>

#include "cleaner/forms.h"
#include "platform/attributes.h"
#include "platform/files.h"

namespace brenvik {

namespace {

// The boxes and the bits of the attribute word they show.
struct AttributeBox {
    int bit;
    const char* box;
};
constexpr AttributeBox kBoxes[] = {
    {platform::kAttrReadOnly, ctl::kReadOnlyBox},
    {platform::kAttrHidden, ctl::kHiddenBox},
    {platform::kAttrArchive, ctl::kArchiveBox},
};
constexpr int kShownBits = platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrArchive;

// What the window was opened on. The path is kept as bytes: the title shows
// it, but a name that is not UTF-8 would not survive the trip through it.
struct Shown {
    std::string path;
    int word = -1;  // -1: the path names no file; nothing is written then
    int ticks = 0;  // the bits whose boxes were ticked at the start
};

std::string timeText(const platform::FileTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// A word with any other bit than the three shown ticks nothing: the boxes
// would tell only part of the story.
int ticksFor(int word)
{
    return word >= 0 && (word & ~kShownBits) == 0 ? word : 0;
}

int tickedBits(tk::Window& props)
{
    int bits = 0;
    for (const AttributeBox& b : kBoxes)
        if (props.control(b.box).checked()) bits |= b.bit;
    return bits;
}

// Over the middle of the main window, wherever the user has put it.
void centreOver(tk::Window& props, tk::Window& main)
{
    props.setLeft(main.left() + (main.width() - props.width()) / 2);
    props.setTop(main.top() + (main.height() - props.height()) / 2);
}

void fillIn(tk::Window& props, tk::Window& main, Shown& shown)
{
    centreOver(props, main);
    shown.path = main.control(ctl::kSelectedPath).caption();
    props.setTitle(shown.path);
    props.control(ctl::kPathLabel).setCaption(shown.path);
    shown.word = platform::fileAttributes(shown.path);
    if (shown.word < 0) return;  // gone, a pipe, or no path at all: time and size stay empty
    if (const auto time = platform::fileTime(shown.path)) props.control(ctl::kTimeLabel).setCaption(timeText(*time));
    props.control(ctl::kSizeLabel).setCaption(fileSizeText(platform::fileSize(shown.path)));
    shown.ticks = ticksFor(shown.word);
    for (const AttributeBox& b : kBoxes) props.control(b.box).setChecked(shown.ticks & b.bit);
}

// Only the bits whose boxes the user changed are written, over the word the
// file has now; every other bit stays, so closing without changes alters
// nothing.
void writeAndClose(tk::Window& props, const Shown& shown)
{
    const int changed = (tickedBits(props) ^ shown.ticks) & kShownBits;
    if (shown.word >= 0 && changed != 0) {
        const int now = platform::fileAttributes(shown.path);
        const int word = (now & ~changed) | (tickedBits(props) & changed);
        if (now >= 0 && word != now) platform::setFileAttributes(shown.path, word);
    }
    tk::destroyWindow(&props);
}

void bindPropertiesWindow(tk::Window& props, tk::Window& main)
{
    auto shown = std::make_shared<Shown>();
    props.onCreated([&props, &main, shown] { fillIn(props, main, *shown); });
    props.control(ctl::kChangeAttributesBox).onClicked([&props] {
        props.control(ctl::kAttributeGroup).setDisabled(!props.control(ctl::kChangeAttributesBox).checked());
    });
    props.control(ctl::kPropertiesCloseButton).onClicked([&props, shown] { writeAndClose(props, *shown); });
}

}  // namespace

std::string fileSizeText(std::int64_t bytes)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(bytes) / 1024.0);
    return std::string(number) + "KB";
}

void openProperties(tk::Window& main)
{
    if (!main.control(ctl::kSelectedPath).visible()) {
        tk::messageBox("请选择欲查看属性的文件", tk::MbInfoOk, "请选择");
        return;
    }
    tk::loadWindow(
        propertiesWindowForm(), [&main](tk::Window& props) { bindPropertiesWindow(props, main); }, &main, true);
}

void bindProperties(tk::Window& main)
{
    main.control(ctl::kPropertiesButton).onClicked([&main] { openProperties(main); });
}

}  // namespace brenvik
