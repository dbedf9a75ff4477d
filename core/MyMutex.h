// The named lock that makes the program one per user session: the first copy holds it; a later
// start asks that copy to come to the front and ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SingleInstance;

class MyMutex {
public:
    explicit MyMutex(std::string name);
    virtual ~MyMutex();
    MyMutex(const MyMutex&) = delete;
    MyMutex& operator=(const MyMutex&) = delete;

    // 1 while this copy holds the lock, else 0.
    int32_t Handle() const { return mHandle; }
    // True when this copy holds the lock (a lock left by a killed copy is taken over), and also when
    // there is no private folder to keep one in or no lock can be made there, so that the program
    // still runs. False when another copy holds it (that copy has then been asked to come to the
    // front), and when something other than a lock file stands at its name (see problem).
    bool Obtain();
    void Release();
    const std::string& name() const { return mName; }
    // Whether the other copy answered the last Obtain that returned false.
    bool otherCopyAnswered() const { return mAnswered; }
    // After an Obtain that returned true: why this copy runs without the lock, or without a way for
    // a later start to reach it; after one that returned false with no copy answering, why no copy
    // can run. One line naming the folder or file and the cause; empty when all is well.
    std::string problem() const;

    // Runs when a later start asks this copy to come to the front.
    std::function<void()> onActivate;

protected:
    void Close();

    int32_t mHandle = 0;
    std::string mName;

private:
    std::unique_ptr<SingleInstance> mLock;
    bool mAnswered = false;
};
