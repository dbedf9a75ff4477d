#include "core/MyMutex.h"

#include <utility>

MyMutex::MyMutex(std::string name) : mHandle(0), mName(std::move(name)) {}

MyMutex::~MyMutex() {
    Release();
    Close();
}

bool MyMutex::Obtain() { return false; }

void MyMutex::Release() {}

void MyMutex::Close() { mHandle = 0; }
