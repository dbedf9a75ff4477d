// One running copy of the program per user session: a lock file in the private temporary folder,
// and a local socket beside it through which a later start asks the running copy to come to the
// front. A lock that no running copy holds (one of a copy that was killed, or cut off before it wrote
// its name, or of an earlier host name) is taken over; a lock that cannot be made at all (a read-only
// or full folder) is told apart from one that a running copy holds. Something other than a file at
// the lock's name (a folder, a pipe) is never opened and never taken over: no copy runs while it
// stands there, but one that ran before it came is still brought to the front.
#pragma once

#include <functional>
#include <memory>
#include <string>

class SingleInstance {
public:
    // Files "<name>.lock" and "<name>.socket" in SpecialFolder::Temporary().
    explicit SingleInstance(std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Outcome {
        Obtained,     // this copy holds the lock and listens for later starts
        Activated,    // another copy holds it and answered that it came to the front
        NoAnswer,     // another copy holds it and did not answer in time
        NoPlace,      // there is no private temporary folder to hold a lock in
        NoLock,       // no lock can be made in that folder and no running copy holds one (see problem)
        NotALockFile, // something other than a file stands at the lock's name, and no copy answered
                      // (see problem)
    };
    // Takes the lock, or else asks its holder to come to the front, waiting up to `timeoutMs` for a
    // copy that is still starting to listen.
    Outcome obtainOrActivate(int timeoutMs = 10000);
    bool held() const;
    void release();
    // Why the last obtainOrActivate made no lock (NoLock, NotALockFile), or why this copy, holding the
    // lock, has no listener for later starts: one line naming the folder, lock or socket and the
    // cause. Empty otherwise.
    const std::string& problem() const;

    // Runs on the event loop when a later start asks this copy to come to the front.
    std::function<void()> onActivate;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
