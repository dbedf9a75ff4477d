// The framework's exceptions as the host-type wrappers raise them.
#pragma once

#include <exception>
#include <memory>
#include <string>

// The host-type wrappers report their failures with these exceptions (unlike the rest of the program).
class RuntimeException : public std::exception {
public:
    explicit RuntimeException(std::string message = {}) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class TypeMismatchException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

class NilObjectException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

class OutOfBoundsException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

class IllegalCastException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

class FunctionNotFoundException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

// The framework's cast with type test: nothing stays nothing, an object of another class raises
// IllegalCastException.
template <class T, class U>
std::shared_ptr<T> TypeCast(const std::shared_ptr<U>& object) {
    if (!object)
        return nullptr;
    auto cast = std::dynamic_pointer_cast<T>(object);
    if (!cast)
        throw IllegalCastException();
    return cast;
}
