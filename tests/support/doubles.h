// Doubles shared by the behaviour tests.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "platform/media.h"
#include "toolkit/toolkit.h"

namespace zelko::testing {

struct ShownMessage {
    std::string text;
    int style;
    std::string title;
    bool operator==(const ShownMessage&) const = default;
};

// Answers message boxes and file dialogs from a script; records what was asked.
class ScriptedDialogHost : public tk::DialogHost {
public:
    std::vector<ShownMessage> messages;
    std::deque<int> answers;              // message box results; OK when empty
    std::deque<std::string> files;        // file dialog results; "" cancels; cancel when empty
    // Several files chosen at once in a dialog that allows it, before `files` is asked.
    std::deque<std::vector<std::string>> fileSelections;
    std::deque<int> fileTypes;            // the file type each confirmed dialog chooses; as offered when empty
    std::vector<tk::FileDialogRequest> fileRequests;
    std::vector<std::string> modalWindows;

    int messageBox(const std::string& text, int style, const std::string& title) override;
    bool fileDialog(tk::FileDialogRequest& request) override;
    void runModal(tk::Window& window) override;
};

// Installs a fresh scripted host and hands back a pointer to it.
ScriptedDialogHost& installScriptedDialogs();

// Records every command; answers from a script of (prefix, code, reply) rules.
class RecordingMediaEngine : public platform::MediaEngine {
public:
    struct Rule {
        std::string prefix;
        int code;
        std::string reply;
    };
    std::vector<std::string> commands;
    std::vector<Rule> rules;
    // Asked first when set: answers a command, or returns false to fall back to the rules.
    std::function<bool(const std::string& command, int& code, std::string& reply)> answer;
    int send(std::string_view command, std::string& reply) override;
};

RecordingMediaEngine& installRecordingMedia();

// Records every command line and argument list it is asked to start; starts
// nothing. Command lines in `missing` are found nowhere.
class RecordingLauncher : public platform::ProgramLauncher {
public:
    std::vector<std::string> commandLines;
    std::vector<std::vector<std::string>> argumentLists;
    std::vector<std::string> missing;
    bool run(std::string_view commandLine) override;
    bool runArguments(const std::vector<std::string>& arguments) override;
};

RecordingLauncher& installRecordingLauncher();

// Environment variables set (a value) or unset (none) while it lives; each
// comes back as it was.
class ScopedEnvironment {
public:
    using Setting = std::pair<std::string, std::optional<std::string>>;
    explicit ScopedEnvironment(const std::vector<Setting>& settings);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<Setting> before_;
};

// The application object the test main set up.
tk::Application& testApp();

// Runs the event loop for `ms` milliseconds.
void pumpEvents(int ms);
// Runs the event loop until `done` holds or `ms` milliseconds have passed;
// says whether it held.
bool pumpUntil(const std::function<bool()>& done, int ms = 3000);

}  // namespace zelko::testing
