#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it afterwards, and the
// system path ('\' separators) of names inside it.

#include "win32/Win32Path.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

class V_TestFolder
{
public:
    V_TestFolder()
    {
        static std::atomic<unsigned> s_Counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_Native = (std::filesystem::temp_directory_path() /
                    ("vstandard-" + std::to_string(stamp) + "-" + std::to_string(s_Counter++)))
                       .string();
        std::filesystem::create_directories(m_Native);
    }
    ~V_TestFolder()
    {
        std::error_code ignored;
        // Read-only files left by a test must not stop the clean-up.
        for (auto& entry : std::filesystem::recursive_directory_iterator(m_Native, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_Native, ignored);
    }
    V_TestFolder(const V_TestFolder&) = delete;
    V_TestFolder& operator=(const V_TestFolder&) = delete;

    const std::string& Native() const { return m_Native; }
    // The system path of a name inside the folder, e.g. Path(u"A\\b").
    std::u16string Path(const std::u16string& relative = std::u16string()) const
    {
        const std::u16string root = Win32FromNativePath(m_Native);
        return relative.empty() ? root : root + u"\\" + relative;
    }

private:
    std::string m_Native;
};
