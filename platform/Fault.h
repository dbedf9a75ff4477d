// Faults of the program itself, as opposed to bad input: a broken threading contract, a hook that
// nobody registered. The program goes on where it can and says so on standard error, once per fault;
// the tests turn every fault into a failure of the test that made it.
#pragma once

#include <functional>
#include <string>

namespace Fault {

using Handler = std::function<void(const std::string& what)>;

// Reports a fault, from any thread.
void report(const std::string& what);
// Replaces what a report does (none: one line on standard error, once per fault) and gives the
// handler it replaced. Set it before any worker runs.
Handler setHandler(Handler handler);

// True when `hook` holds a function; otherwise reports that nothing was registered under `name`.
template <class Signature>
bool registered(const std::function<Signature>& hook, const char* name) {
    if (hook)
        return true;
    report(std::string("nothing is registered for ") + name);
    return false;
}

} // namespace Fault
