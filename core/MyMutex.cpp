/*
 * Turns the outcome of a SingleInstance, made on the first Obtain and kept, into whether this copy
 * may run. Release gives the lock up, and Close drops the object.
 */
#include "core/MyMutex.h"

#include <utility>

#include "platform/SingleInstance.h"

MyMutex::MyMutex(std::string name) : mHandle(0), mName(std::move(name)) {}

MyMutex::~MyMutex() {
    Release();
    Close();
}

bool MyMutex::Obtain() {
    if (mHandle)
        return true;
    if (!mLock) {
        mLock = std::make_unique<SingleInstance>(mName);
        // Calls through this object's own callback at the time of activation, so onActivate may be
        // set or changed after Obtain.
        mLock->onActivate = [this] {
            if (onActivate)
                onActivate();
        };
    }
    mAnswered = false;
    switch (mLock->obtainOrActivate()) {
    case SingleInstance::Outcome::Obtained:
        mHandle = 1;
        return true;
    // No place or no lock still lets the program run, though Handle stays 0.
    case SingleInstance::Outcome::NoPlace:
    case SingleInstance::Outcome::NoLock:
        return true;
    case SingleInstance::Outcome::Activated:
        mAnswered = true;
        return false;
    case SingleInstance::Outcome::NoAnswer:
    case SingleInstance::Outcome::NotALockFile:
        break;
    }
    return false;
}

std::string MyMutex::problem() const { return mLock ? mLock->problem() : std::string(); }

void MyMutex::Release() {
    if (mLock)
        mLock->release();
    mHandle = 0;
}

void MyMutex::Close() {
    mLock.reset();
    mHandle = 0;
}
