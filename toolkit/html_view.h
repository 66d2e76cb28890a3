// The HTML view: a control that shows the page at an address. It lives in a
// library of its own (zelko_html_view) so that only the programs that show
// web pages carry the browser engine.
//
// The view opens its start page (the form's `address`) when it is created and
// stays on that page's origin: a link, a script or a redirect that would take
// it elsewhere is refused, and nothing opens in a new window. It offers no
// developer tools and no page source; its context menu has copy and reload.
// A page that cannot be loaded shows the engine's error page, once.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/page_value.h"
#include "toolkit/toolkit.h"

namespace tk {

// The scheme of the programs' own pages: `zelko://HOST/NAME`.
inline constexpr const char* kPageScheme = "zelko";

// Call before loading a window that declares an HTML view. Registers the
// pages' scheme and prepares the engine: its sandbox stays on, except for
// root, whom the engine refuses to run with it.
void enableHtmlView();

// Serves the files of the asset folder `assetFolder` as `zelko://HOST/NAME`.
// Only files below that folder are served, and only for reading.
void servePages(const std::string& host, const std::string& assetFolder);

// The narrow way between a program and its own page (one that servePages()
// serves; a page from anywhere else gets none). The page's script calls
// `zelko.send(VERB, ARGS...)` with the verbs the program offers, and nothing
// else reaches the program; the verb runs on the program's thread once the
// page's call has returned. The program tells the page what happened with
// tellPage(), which the page hears through `zelko.on(EVENT, handler)`.
// Sends made before the way is open wait for it, in order.
using PageVerb = std::function<void(const std::vector<PageValue>& args)>;
void offerPageVerbs(Control& view, std::map<std::string, PageVerb> verbs);
void tellPage(Control& view, const std::string& event, const PageValue& data);

// What the view shows now.
std::string htmlViewAddress(Control& view);
std::string htmlViewTitle(Control& view);
// How many navigations away from the page's origin the view has turned away:
// refused before they started, or taken back once they had come.
int htmlViewTurnedAway(Control& view);
// The last load has finished: true when the page came, false for an error page.
void onLoadFinished(Control& view, std::function<void(bool ok)> f);
// The items of the view's context menu as it would open now.
std::vector<std::string> htmlViewMenu(Control& view);

// For tests: runs a script in the page and hands its result to `done` as
// text (scripts return strings, numbers or booleans); a left click at (x, y)
// of the view, as the user makes it.
void runScript(Control& view, const std::string& script, std::function<void(const std::string& result)> done);
void clickHtmlView(Control& view, int x, int y);

}  // namespace tk
