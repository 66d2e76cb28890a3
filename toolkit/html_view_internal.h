// Shared by the files of the HTML view library. Private to toolkit/.
#pragma once

class QWebEngineProfile;

namespace tk {

// Before the engine starts: makes `zelko:` a scheme with hosts, secure, whose
// pages may play local files.
void registerPageScheme();
// Once per profile: serves the pages that servePages() named.
void installPageScheme(QWebEngineProfile& profile);

}  // namespace tk
