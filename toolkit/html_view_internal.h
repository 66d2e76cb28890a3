// Shared by the files of the HTML view library. Private to toolkit/.
#pragma once

#include <map>
#include <string>

#include "toolkit/html_view.h"

class QObject;
class QWebEngineProfile;
class QWebEnginePage;

namespace tk {

// Before the engine starts: makes `zelko:` a scheme with hosts, secure, whose
// pages may play local files.
void registerPageScheme();
// Once per profile: serves the pages that servePages() named.
void installPageScheme(QWebEngineProfile& profile);

// The page bridge of a page of the program's own, before it loads; null when
// the web channel's script cannot be found. Owned by the page.
QObject* installPageBridge(QWebEnginePage& page);
void setPageVerbs(QObject* bridge, std::map<std::string, PageVerb> verbs);
void tellPageOf(QObject* bridge, const std::string& event, const PageValue& data);

}  // namespace tk
