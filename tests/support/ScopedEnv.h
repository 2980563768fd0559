#pragma once

#include <cstdlib>
#include <string>

// Sets an environment variable (or unsets it, for nullptr) for a scope, and
// gives it back its value, or its absence, at the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* was = std::getenv(name)) {
            m_had = true;
            m_was = was;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_was.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_was;
    bool m_had = false;
};
