// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An environment variable set for the life of the object, then restored.

#include <cstdlib>
#include <optional>
#include <string>

namespace varnholt::test {

// Sets the variable, or unsets it for a null value.
inline void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    // An empty value removes the variable here, which is as near as Windows comes to empty.
    ::_putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
#endif
}

class ScopedVariable {
public:
    // A null value unsets the variable.
    ScopedVariable(const char* name, const char* value) : Name(name) {
        if (const char* old = std::getenv(name))
            Old = old;
        SetVariable(name, value);
    }
    ~ScopedVariable() { SetVariable(Name, Old ? Old->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* Name;
    std::optional<std::string> Old;
};

} // namespace varnholt::test
