// Platform-internal links between the application, the fiber scheduler and the windows. Not for
// program folders.
#pragma once

#include <string>

class QFont;

namespace RuntimeInternal {
// One line on stderr for an exception that reached the event loop or the end of a fiber.
void reportException(const char* where, const char* what);
// Hides every window; none shows again until allowWindows (a new run).
void hideAllWindows();
void allowWindows();
// Runs every live window's Close event (each once) before the application quits.
void closeAllWindows();
// Asks the live windows, one after the other, whether the user's quit may go on: true as soon as
// one of them keeps the program running.
bool aWindowKeepsRunning();
// Ends the scheduler: running fibers are unwound and their threads released.
void stopThreads();
// Deletes the web pages of the viewers still alive, before the toolkit's application goes.
void releaseWebPages();
// Something the user waits for has just happened (a page was shown): the allocator's spare memory
// is given back only after a quiet moment from now.
void noteActivity();
// The application's font for a desktop whose own font is `desktop`.
QFont programFont(const QFont& desktop);
} // namespace RuntimeInternal
