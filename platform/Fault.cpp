/*
 * Passes each fault to a replaceable handler; with none set, each distinct message goes to
 * Runtime::reportFailure only the first time.
 */
#include "platform/Fault.h"

#include <mutex>
#include <set>

#include "platform/Application.h"

namespace {
std::mutex g_mutex;
Fault::Handler g_handler;
std::set<std::string> g_said;
} // namespace

namespace Fault {

void report(const std::string& what) {
    Handler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
        if (!handler && !g_said.insert(what).second)
            return;
    }
    // The handler runs outside the lock, so it may report again or set a handler without
    // deadlocking on the mutex.
    if (handler)
        handler(what);
    else
        Runtime::reportFailure("program fault: " + what);
}

Handler setHandler(Handler handler) {
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

} // namespace Fault
