#pragma once
// A fresh folder under /tmp for one test of files and folders, removed with everything in it afterwards, and its
// system-path form. Only the process that made it removes it: a death test's child leaves through the same static
// destructors while its parent still uses the folder.

#include "win32/Win32Path.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class Win32TestFolder
{
public:
    Win32TestFolder()
    {
        char pattern[] = "/tmp/win32test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_Native = made != nullptr ? made : "";
    }
    ~Win32TestFolder()
    {
        if (::getpid() != m_Owner)
            return;
        std::error_code ignored;
        // Read-only files left by a test must not stop the clean-up.
        for (auto& entry : std::filesystem::recursive_directory_iterator(m_Native, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_Native, ignored);
    }
    Win32TestFolder(const Win32TestFolder&) = delete;
    Win32TestFolder& operator=(const Win32TestFolder&) = delete;

    const std::string& Native() const { return m_Native; }
    // The system path of a name inside the folder, e.g. Path(u"A\\b").
    std::u16string Path(const std::u16string& relative = std::u16string()) const
    {
        const std::u16string root = Win32FromNativePath(m_Native);
        return relative.empty() ? root : root + u"\\" + relative;
    }

private:
    std::string m_Native;
    pid_t m_Owner = ::getpid();
};
