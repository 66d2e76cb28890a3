#include "tests/support/doubles.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zelko::testing {

int ScriptedDialogHost::messageBox(const std::string& text, int style, const std::string& title)
{
    messages.push_back({text, style, title});
    if (answers.empty()) return tk::IDOK;
    const int a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedDialogHost::fileDialog(tk::FileDialogRequest& request)
{
    // Copied before any field is filled in, so the record shows what was asked, not what was
    // answered.
    fileRequests.push_back(request);
    // An empty entry at the front is used up and cancels. This path returns without touching
    // fileTypes.
    if (request.multiple && !fileSelections.empty()) {
        request.fileNames = fileSelections.front();
        fileSelections.pop_front();
        if (request.fileNames.empty()) return false;
        request.fileName = request.fileNames.front();
        return true;
    }
    if (files.empty()) return false;
    std::string f = files.front();
    files.pop_front();
    if (f.empty()) return false;
    request.fileName = f;
    request.fileNames = {f};
    if (!fileTypes.empty()) {
        request.filterIndex = fileTypes.front();
        fileTypes.pop_front();
    }
    return true;
}

void ScriptedDialogHost::runModal(tk::Window& window)
{
    modalWindows.push_back(window.name());
}

ScriptedDialogHost& installScriptedDialogs()
{
    auto host = std::make_unique<ScriptedDialogHost>();
    auto& ref = *host;
    tk::setDialogHost(std::move(host));
    return ref;
}

int RecordingMediaEngine::send(std::string_view command, std::string& reply)
{
    commands.emplace_back(command);
    int code = 0;
    if (answer && answer(commands.back(), code, reply)) return code;
    // The first match wins, so a longer prefix must stand before a shorter one it begins with. An
    // empty prefix matches every command.
    for (const auto& rule : rules) {
        if (command.substr(0, rule.prefix.size()) == rule.prefix) {
            reply = rule.reply;
            return rule.code;
        }
    }
    reply.clear();
    return 0;
}

RecordingMediaEngine& installRecordingMedia()
{
    auto engine = std::make_unique<RecordingMediaEngine>();
    auto& ref = *engine;
    platform::setMediaEngine(std::move(engine));
    return ref;
}

bool RecordingLauncher::run(std::string_view commandLine)
{
    commandLines.emplace_back(commandLine);
    return std::find(missing.begin(), missing.end(), commandLine) == missing.end();
}

bool RecordingLauncher::runArguments(const std::vector<std::string>& arguments)
{
    argumentLists.push_back(arguments);
    return true;
}

RecordingLauncher& installRecordingLauncher()
{
    auto launcher = std::make_unique<RecordingLauncher>();
    auto& ref = *launcher;
    platform::setProgramLauncher(std::move(launcher));
    return ref;
}

namespace {

void setOrUnset(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const std::vector<Setting>& settings)
{
    for (const auto& [name, value] : settings) {
        const char* old = std::getenv(name.c_str());
        // Copied into a string because setting the variable may invalidate the pointer getenv
        // gave.
        before_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setOrUnset(name, value);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Undone backwards for names listed twice: with A=1 outside and settings A=2, A=3, the saved
    // values are 1 then 2, and 1 must be restored last.
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) setOrUnset(it->first, it->second);
}

void pumpEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    // Asked before the clock, so a condition that already holds succeeds even with ms at 0.
    while (!done()) {
        if (t.elapsed() >= ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace zelko::testing
