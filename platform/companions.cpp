/*
 * Starts a companion in up to three steps, each taken only when the one before started nothing:
 * the user's command from the settings, the program by its bare name, then the desktop's preferred
 * application. The table ties a command line to its settings key and MIME type; a command line
 * outside the table gets the middle step alone.
 */
#include "platform/companions.h"

#include <cstdio>
#include <string>

#include "platform/desktop_apps.h"
#include "platform/launcher.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace platform {

namespace {

struct Companion {
    const char* commandLine;
    const char* settingKey;  // in [programs]
    const char* mimeType;    // whose preferred application stands in; null: none does
};

const Companion kCompanions[] = {
    {"Quorrin.exe", "Quorrin", "audio/mpeg"},
    {"NimbrelXP版.exe", "Nimbrel", nullptr},
    {"Brenvik.exe", "Brenvik", nullptr},
    {"Sndvol32.exe", "Sndvol32", nullptr},
};

const Companion* companionFor(std::string_view commandLine)
{
    // Both sides are lowered, so QUORRIN.EXE finds the first entry too.
    const std::string key = lowerAscii(commandLine);
    for (const Companion& c : kCompanions)
        if (lowerAscii(c.commandLine) == key) return &c;
    return nullptr;
}

// The command the user named for it; false when none is named or it did not start.
bool startNamedCommand(const Companion& c)
{
    const std::string command = settingAsWritten("programs", c.settingKey);
    if (command.empty()) return false;
    const auto arguments = splitArguments(command);
    if (arguments && !arguments->empty() && runArguments(*arguments)) return true;
    // Reached when a command is set but cannot be split, has no arguments or does not start. The
    // caller still goes on to the next step.
    std::fprintf(stderr, "zelko: [programs] %s = %s in %s could not be started\n", c.settingKey, command.c_str(),
                 settingsPath().c_str());
    return false;
}

bool startPreferredApplication(const Companion& c)
{
    if (c.mimeType == nullptr) return false;
    const auto app = preferredApplication(c.mimeType, {"org.zelko.Zelvora.desktop"}, "Zelvora");
    return app && runArguments(app->arguments);
}

}  // namespace

bool startCompanion(std::string_view commandLine)
{
    const Companion* c = companionFor(commandLine);
    if (c && startNamedCommand(*c)) return true;
    if (runProgram(commandLine)) return true;
    return c && startPreferredApplication(*c);
}

}  // namespace platform
