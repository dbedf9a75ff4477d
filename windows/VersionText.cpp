/*
 * Formats the version line; the argument-free form reads the running App's three numbers and
 * passes them to the numbered form.
 */
#include "windows/VersionText.h"

#include "core/App.h"
#include "core/Strings.h"

std::string versionText(int major, int minor, int bug) {
    // The word is translated on each call, so the line follows the language current at that
    // moment.
    return Strings::translate("VERSION") + " " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(bug);
}

std::string versionText() {
    const App& app = App::get();
    return versionText(app.MajorVersion(), app.MinorVersion(), app.BugVersion());
}
