#pragma once
// Sets an environment variable for one scope and puts back what it was.

#include <cstdlib>
#include <string>

namespace VorneTest
{
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_HadOld = old != nullptr;
        m_Old = m_HadOld ? old : "";
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_HadOld)
            ::setenv(m_Name, m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_Name;
    bool m_HadOld;
    std::string m_Old;
};
} // namespace VorneTest
