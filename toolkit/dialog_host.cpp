// Where the programs' dialogs and message boxes go: the system's, or a test's.
#include "toolkit/internal.h"

namespace tk {

namespace {

std::unique_ptr<DialogHost>& hostSlot()
{
    static std::unique_ptr<DialogHost> host;
    return host;
}

}  // namespace

void setDialogHost(std::unique_ptr<DialogHost> host)
{
    hostSlot() = std::move(host);
}

DialogHost& dialogHost()
{
    auto& host = hostSlot();
    if (!host) host = detail::makeSystemDialogHost();
    return *host;
}

int messageBox(const std::string& text, int style, const std::string& title)
{
    return dialogHost().messageBox(text, style, title);
}

}  // namespace tk
