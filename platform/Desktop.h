// The desktop around the program: screen, keyboard, message boxes, the user's browser. The screen
// size, message boxes and opened URLs can be redirected by tests.
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace Desktop {
int ScreenWidth(); // the main screen
int ScreenHeight();
// The part of the main screen that windows may take: left, top, width and height, without the
// desktop's panels. While a test sets the screen's size, the whole of it; none offscreen.
std::tuple<int, int, int, int> AvailableArea();
bool ShiftKeyDown();

// A message in a box of its own, titled with the program's name, over the window the user works in.
void MsgBox(const std::string& message);
// A question with two answers; true for `yes`. Escape and the default button give `no`, the
// answer that loses nothing.
bool AskYesNo(const std::string& message, const std::string& yes, const std::string& no);
// The program's name as the title of its message boxes.
void setProgramName(const std::string& name);
void ShowURL(const std::string& url);

// A web address that came from outside text (a server's reply), judged on what the toolkit's strict
// parser makes of it: http or https, a host and port of `allowedHosts` ("host" or "host:port"; a
// host without port allows only the scheme's default one), no user part, a plain ASCII host, and
// no backslash, blank or control character anywhere. The URL as it would be opened; empty when
// refused.
std::string CheckedWebURL(const std::string& text, const std::vector<std::string>& allowedHosts);
// The maker's web and secure hosts from the settings.
std::vector<std::string> MakerHosts();
// Opens such a URL in the user's browser: the very URL that passed the check, against the maker's
// hosts. False, and nothing opened, when it is refused.
bool ShowWebURL(const std::string& text);

// The language of the toolkit's own texts (the print dialog, the text fields' menus, the message
// boxes' standard buttons): "es" takes the toolkit's Spanish translations, anything else leaves them
// English. Windows open afterwards, and menus built afterwards, show the new texts. When the
// translations cannot be loaded the texts stay English and the cause goes to standard error.
void setToolkitLanguage(const std::string& code);

// Seams for tests.
void setScreenSize(int width, int height); // width 0: the real screen again
void setShiftKeyDown(int state);           // -1 real, 0 up, 1 down
// While set, MsgBox and ShowURL call these instead of showing anything.
// For a whole-program test: messages are appended to the file this variable names, none shown.
inline constexpr const char* kMessageLogVariable = "CONCHIVA_MESSAGE_LOG";
void setMsgBoxHandler(std::function<void(const std::string&)> handler);
// While set, AskYesNo returns what this answers instead of asking.
void setAskYesNoHandler(std::function<bool(const std::string&)> handler);
void setShowURLHandler(std::function<void(const std::string&)> handler);
} // namespace Desktop

// The framework spelling.
inline void MsgBox(const std::string& message) { Desktop::MsgBox(message); }
inline void ShowURL(const std::string& url) { Desktop::ShowURL(url); }
