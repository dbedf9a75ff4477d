// The moments a started child passes, measured from the parent's clock before it started the child.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace bench {

// Takes the parent's clock from the command line's argument.
void startMarksAt(const char* startNs);
// Marks the end of `step`.
void markStartup(const std::string& step);

// Prints the milliseconds from the process's start to the first paint that reaches a window that
// `isWindow` accepts, or a widget in it, then a line "<ms>\t<step>" per moment passed, and ends the
// process there.
void reportFirstPaint(std::function<bool(QWidget*)> isWindow);
void reportFirstPaint(QWidget* window);

} // namespace bench
