// The desktop around the program: screen, keyboard, message boxes, the user's browser. The screen
// size, message boxes and opened URLs can be redirected by tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Desktop {
int ScreenWidth();  // the main screen
int ScreenHeight();
bool ShiftKeyDown();

void MsgBox(const std::string& message);
void ShowURL(const std::string& url);

// Seams for tests.
void setScreenSize(int width, int height); // width 0: the real screen again
void setShiftKeyDown(int state);           // -1 real, 0 up, 1 down
// While set, MsgBox and ShowURL call these instead of showing anything.
void setMsgBoxHandler(std::function<void(const std::string&)> handler);
void setShowURLHandler(std::function<void(const std::string&)> handler);
} // namespace Desktop

// The framework spelling.
inline void MsgBox(const std::string& message) { Desktop::MsgBox(message); }
inline void ShowURL(const std::string& url) { Desktop::ShowURL(url); }
