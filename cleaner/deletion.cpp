#include "cleaner/deletion.h"

#include <cstdio>
#include <unordered_set>
#include <vector>

#include "cleaner/forms.h"
#include "cleaner/scan.h"
#include "cleaner/state.h"
#include "platform/delete.h"
#include "platform/files.h"

namespace brenvik {

namespace {

constexpr int kPasses = 10;

tk::Control& results(tk::Window& w) { return w.control(ctl::kResultList); }

// The files one click has deleted. Only a failure asks whether its file went
// earlier in the click, so the index is built at the first question.
class DeletedFiles {
public:
    void add(std::string path)
    {
        if (indexed_) index_.insert(path);
        paths_.push_back(std::move(path));
    }
    bool contains(const std::string& path)
    {
        if (!indexed_) {
            index_.insert(paths_.begin(), paths_.end());
            indexed_ = true;
        }
        return index_.contains(path);
    }

private:
    std::vector<std::string> paths_;
    std::unordered_set<std::string> index_;
    bool indexed_ = false;
};

// Both delete buttons start here: an empty list offers a scan instead.
// True when the click ends because the list was empty.
bool offeredScanForEmptyList(tk::Window& main)
{
    if (results(main).count() != 0) return false;
    if (tk::messageBox("删除项目为空！是否现在进行扫描？", tk::MbInfoOkCancel, "中断") == tk::IDOK) startScan(main);
    return true;
}

// One text per second: a click logs thousands of lines within one.
const std::string& stampOf(const tk::DateTime& t)
{
    static tk::DateTime last{};
    static std::string text;
    const bool same = t.second == last.second && t.minute == last.minute && t.hour == last.hour &&
                      t.day == last.day && t.month == last.month && t.year == last.year;
    if (!same || text.empty()) {
        text = logTimestamp(t);
        last = t;
    }
    return text;
}

// The ticked entries of the list as it is now: their rows and their texts.
struct Ticked {
    std::vector<int> rows;
    std::vector<std::string> paths;
};

Ticked tickedEntries(tk::Control& list)
{
    Ticked ticked;
    const int n = list.count();
    for (int j = 0; j < n; ++j) {
        if (!list.itemChecked(j)) continue;
        ticked.rows.push_back(j);
        ticked.paths.push_back(list.itemText(j));
    }
    return ticked;
}

// While files go on other threads the window repaints, but takes no input:
// no other handler may change the list under the deletion.
void repaintMeanwhile() { tk::processPendingEventsButInput(); }

// One pass over the ticked entries: each outcome in list order, logged unless
// `skip` is 1; what was deleted leaves the list in one change at the end.
void deletePass(tk::Window& main, int skip, DeletedFiles& deletedNow)
{
    tk::Control& list = results(main);
    const Ticked ticked = tickedEntries(list);
    std::vector<int> gone;
    const auto told = [&](std::size_t k, bool deleted) {
        if (main.destroyed()) return;  // closed meanwhile: nothing left to show it in
        const std::string& path = ticked.paths[k];
        if (deleted) {
            writeLogLine(main, path, "...成功!", skip);
            gone.push_back(ticked.rows[k]);
            deletedNow.add(path);
        } else if (deletedNow.contains(path)) {
            gone.push_back(ticked.rows[k]);
        } else {
            main.control(ctl::kSelectedPath).setCaption("删除文件" + path + "失败!");
            writeLogLine(main, path, "...失败!", skip);
        }
    };
    platform::deleteFiles(ticked.paths, told, repaintMeanwhile);
    if (!main.destroyed()) list.removeItems(gone);
}

// After delete-all, what could not be deleted stays in view, ticked for the
// next try, and the status line adds up what is left.
void keepWhatIsLeft(tk::Window& main)
{
    tk::Control& list = results(main);
    list.removeItemsWhere([&list](int i) { return !platform::pathExists(list.itemText(i)); });
    for (int i = 0; i < list.count(); ++i) list.setItemChecked(i, true);
    main.control(ctl::kStatusLabel).setVisible(true);
    main.control(ctl::kSelectedPath).setVisible(false);
    showTotalSize(main);
}

}  // namespace

std::string logTimestamp(const tk::DateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

void writeLogLine(tk::Window& main, const std::string& fileText, const std::string& outcome, int skip)
{
    if (skip == 1) return;
    std::string line = stampOf(tk::now());
    line.append("删除").append(fileText).append(outcome);
    state().lastLogLine = line;
    main.control(ctl::kLogList).addItem(line);
}

// Each pass walks the list once and removes what it deleted in one change at
// its end, so every ticked entry is looked at in the first pass (none slips
// past by moving up) and a pass costs time in proportion to the list.
void deleteTicked(tk::Window& main)
{
    if (offeredScanForEmptyList(main)) return;
    int firstPass = 0;
    DeletedFiles deletedNow;  // a file listed twice goes with its first entry
    for (int pass = 0; pass < kPasses && !main.destroyed(); ++pass) {
        deletePass(main, firstPass, deletedNow);
        firstPass = 1;
    }
}

void deleteAll(tk::Window& main)
{
    if (offeredScanForEmptyList(main)) return;
    if (tk::messageBox("您确认将要删除所有项目吗？", tk::MbWarningOkCancel, "警告") != tk::IDOK) return;
    tk::Control& list = results(main);
    const int n = list.count();
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) paths.push_back(list.itemText(i));
    platform::deleteFiles(
        paths, [](std::size_t, bool) {}, repaintMeanwhile);
    if (main.destroyed()) return;
    keepWhatIsLeft(main);
    writeLogLine(main, "删除所有垃圾文件", "...未知", 0);
}

void invertTicks(tk::Window& main)
{
    tk::Control& list = results(main);
    const int n = list.count();
    for (int i = 0; i < n; ++i) list.setItemChecked(i, !list.itemChecked(i));
}

void bindDeletion(tk::Window& main)
{
    main.control(ctl::kDeleteTickedButton).onClicked([&main] { deleteTicked(main); });
    main.control(ctl::kDeleteAllButton).onClicked([&main] { deleteAll(main); });
    main.control(ctl::kInvertTicksButton).onClicked([&main] { invertTicks(main); });
}

}  // namespace brenvik
