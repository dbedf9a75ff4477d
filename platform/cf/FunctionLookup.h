// The framework's run-time function lookup: a function found by name in a named system framework.
#pragma once

#include <string>

#include "platform/cf/Exceptions.h"

// The function's address, or nullptr when the framework does not offer it.
void* LookupFunction(const std::string& framework, const std::string& name);

// The function, typed; raises FunctionNotFoundException (naming the function and the framework) when
// the framework does not offer it, so the caller never calls a missing function.
template <class F>
F* RequireFunction(const std::string& framework, const std::string& name) {
    void* address = LookupFunction(framework, name);
    if (!address)
        throw FunctionNotFoundException(name + " in " + framework);
    return reinterpret_cast<F*>(address);
}

// Test seams: replace or remove (nullptr) one function of a framework, and restore every framework
// to what the host offers.
void SetLookupFunction(const std::string& framework, const std::string& name, void* address);
void ResetLookupFunctions();
