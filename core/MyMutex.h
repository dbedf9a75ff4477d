// A named lock that the start-up creates and nothing takes: it never holds a real lock.
#pragma once

#include <cstdint>
#include <string>

class MyMutex {
public:
    explicit MyMutex(std::string name);
    virtual ~MyMutex();
    MyMutex(const MyMutex&) = delete;
    MyMutex& operator=(const MyMutex&) = delete;

    int32_t Handle() const { return mHandle; }
    // Always false: the lock is never obtained.
    bool Obtain();
    void Release();
    const std::string& name() const { return mName; }

protected:
    void Close();

    int32_t mHandle = 0;
    std::string mName;
};
