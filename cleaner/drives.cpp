#include "cleaner/drives.h"

#include "cleaner/forms.h"
#include "platform/files.h"

namespace brenvik {

namespace {

using platform::DriveStatus;

// What is wrong with a drive, for its tool tip (after its folder) and for
// the status line (after its letter).
struct Reason {
    DriveStatus status;
    const char* tip;
    const char* note;
};

const Reason kReasons[] = {
    {DriveStatus::Ready, "", ""},
    {DriveStatus::Unmapped, "未映射", "未映射"},
    {DriveStatus::Missing, "（文件夹不存在）", "文件夹不存在"},
    {DriveStatus::Unreadable, "（没有读取权限）", "没有读取权限"},
};

const Reason& reasonFor(DriveStatus status)
{
    for (const Reason& r : kReasons)
        if (r.status == status) return r;
    return kReasons[0];
}

}  // namespace

void describeDrives(tk::Window& main)
{
    tk::Control& drives = main.control(ctl::kDriveList);
    const int n = drives.count();
    for (int i = 0; i < n; ++i) {
        const platform::DriveInfo info = platform::describeDrive(drives.itemText(i)[0]);
        drives.setItemToolTip(i, info.root + reasonFor(info.status).tip);
    }
}

std::string driveNote(const std::string& drive)
{
    const platform::DriveStatus status = platform::describeDrive(drive.empty() ? '\0' : drive[0]).status;
    if (status == DriveStatus::Ready) return {};
    return drive + " " + reasonFor(status).note;
}

}  // namespace brenvik
