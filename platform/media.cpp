#include "platform/media.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// Words separated by blanks; a double-quoted run is one word without its quotes.
std::vector<std::string> tokenize(std::string_view text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            word = std::string(text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The system's engine until devices can be opened: it knows the verbs that
// need no device and answers the rest with the code for an unknown device.
class SystemEngine : public MediaEngine {
public:
    int send(std::string_view command, std::string& reply) override
    {
        reply.clear();
        const auto words = tokenize(command);
        if (words.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
        const std::string verb = lower(words[0]);
        if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
        if (verb == "close" && lower(words[1]) == "all") return 0;
        static const char* known[] = {"open", "close", "play", "pause", "stop", "seek", "status", "set", "where", "put"};
        for (const char* k : known)
            if (verb == k) return verb == "open" ? MCIERR_UNRECOGNIZED_COMMAND : MCIERR_INVALID_DEVICE_NAME;
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
};

std::unique_ptr<MediaEngine>& engineSlot()
{
    static std::unique_ptr<MediaEngine> engine;
    return engine;
}

void logCommand(std::string_view command, int code, const std::string& reply)
{
    const char* path = std::getenv("ZELKO_MCI_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%.*s\t%d\t%s\n", static_cast<int>(command.size()), command.data(), code, reply.c_str());
        std::fclose(f);
    }
}

}  // namespace

void setMediaEngine(std::unique_ptr<MediaEngine> engine)
{
    engineSlot() = std::move(engine);
}

int mciSendString(std::string_view command, char* reply, int replyLength, std::uintptr_t /*callback*/)
{
    auto& engine = engineSlot();
    if (!engine) engine = std::make_unique<SystemEngine>();
    std::string text;
    const int code = engine->send(command, text);
    if (reply && replyLength > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(replyLength - 1));
        std::memcpy(reply, text.data(), n);
        reply[n] = '\0';
    }
    logCommand(command, code, text);
    return code;
}

}  // namespace platform
