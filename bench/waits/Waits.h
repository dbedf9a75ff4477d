// What the user waits for, through the main window's own handlers, each against its floor; every
// measure adds its rows to the table of waits.
#pragma once

#include <string>

namespace bench {

struct SilentServer;

// Every wait in its order, then the table and the notes that follow it.
void measureUserWaits(const char* self, const std::string& tempRoot);

void measureSelection(const std::string& scale);
void measureTyping(const std::string& scale, const SilentServer* silent);
void measureLanguageSwitch();

// The whole process `program` started to the main window's first paint, against the bare window
// (`self --bare-window`); the steps of both are printed by printStartupBreakdowns.
void measureStartup(const std::string& self, const std::string& scale, const std::string& program);
void printStartupBreakdowns();

// The process trees' memory against the bare window's; printMemoryShares prints where it goes.
void measureMemory(const char* self);
void printMemoryShares();

void measureQuitUnreachable(const SilentServer& silent);
// The waits of the online services and of a locked notes database; the last closes the main window.
void measureOnlineWaits(const SilentServer& silent);
void measureLockedNote();

} // namespace bench
