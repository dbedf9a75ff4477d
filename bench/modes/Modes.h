// The bench started again as a child process: the program's own start-up (`--startup START_NS`) and
// the bare toolkit + web view window of the floors (`--bare-window [START_NS]`). Given the parent's
// clock at the start, each prints the milliseconds to its first paint, then a line "<ms>\t<step>" per
// moment of its start-up, and ends there.
#pragma once

namespace bench {

int runStartup(int argc, char** argv);
int runBareWindow(int argc, char** argv);

} // namespace bench
