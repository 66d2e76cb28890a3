// The streams the sound server has, as `pactl` lists them, for tests that
// look for their own process's sound beside other tests' on the same server.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace zelko::testing {

inline std::string soundServerStreams()
{
    std::string text;
    if (FILE* p = ::popen("pactl list sink-inputs 2>/dev/null", "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
        ::pclose(p);
    }
    return text;
}

// A stream of this process listed under `name`; when `playing`, one that is not corked.
inline bool ownStreamListed(const std::string& name, bool playing)
{
    const std::string streams = soundServerStreams();
    const std::string ours = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
    const std::string named = "application.name = \"" + name + "\"";
    for (size_t at = streams.find("Sink Input #"); at != std::string::npos;) {
        const size_t next = streams.find("Sink Input #", at + 1);
        const std::string stream = streams.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (stream.find(ours) != std::string::npos && stream.find(named) != std::string::npos &&
            (!playing || stream.find("Corked: no") != std::string::npos))
            return true;
        at = next;
    }
    return false;
}

}  // namespace zelko::testing
