#include "SampleDataCache.h"

#include "SampleDataGenerator.h"
#include "SampleEditorLevel.h"
#include "Win32TestFolder.h"
#include "win32/Win32Path.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace
{
// The set and, beside it at SampleEditorLevel::kPath, the sample level (built against the set's archives; a copy of
// the set alone leaves it out). A set the run prepared holds both; one of the process's own is generated on first
// use, the level on first request, and removed at exit. A generation that failed is not tried again: every later test
// fails the same way at once.
struct GeneratedSet
{
    GeneratedSet()
    {
        const char* prepared = std::getenv("VORNE_SAMPLE_DATA");
        std::error_code error;
        if (prepared != nullptr && std::filesystem::is_directory(prepared, error))
        {
            m_Root = prepared;
            m_IsSetWritten = m_IsLevelWritten = true;
        }
        else
        {
            m_Own.emplace();
            m_Root = m_Own->Native();
        }
    }

    // SampleEditorLevel::kPath in the system's form.
    static std::filesystem::path LevelInSet()
    {
        std::string path;
        for (const char16_t* c = SampleEditorLevel::kPath; *c != 0; ++c)
            path += *c == u'\\' ? '/' : static_cast<char>(*c);
        return path;
    }
    std::filesystem::path Level() const { return m_Root / LevelInSet(); }

    std::optional<Win32TestFolder> m_Own;
    std::filesystem::path m_Root;
    std::optional<bool> m_IsSetWritten;
    std::optional<bool> m_IsLevelWritten;
};

// The set, generated now unless it was already.
GeneratedSet* Set()
{
    static GeneratedSet set;
    if (!set.m_IsSetWritten)
        set.m_IsSetWritten =
            !set.m_Root.empty() && SampleDataGenerator::Write(Win32FromNativePath(set.m_Root.string()));
    return *set.m_IsSetWritten ? &set : nullptr;
}

bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::create_directories(to.parent_path(), error);
    return !error && std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}
} // namespace

bool SampleDataCache::Write(const std::u16string& root)
{
    const GeneratedSet* set = Set();
    if (set == nullptr)
        return false;
    const std::filesystem::path folder = Win32ToNativePath(root);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (auto it = std::filesystem::recursive_directory_iterator(set->m_Root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::filesystem::path relative = std::filesystem::relative(it->path(), set->m_Root);
        if (it->is_regular_file() && relative != GeneratedSet::LevelInSet() && !CopyFile(it->path(), folder / relative))
            return false;
    }
    return !error;
}

bool SampleDataCache::WriteSampleLevel(const std::u16string& root)
{
    GeneratedSet* set = Set();
    if (set == nullptr)
        return false;
    if (!set->m_IsLevelWritten)
        set->m_IsLevelWritten = SampleDataGenerator::WriteSampleLevel(Win32FromNativePath(set->m_Root.string()));
    return *set->m_IsLevelWritten && CopyFile(set->Level(), Win32ToNativePath(root + u"\\" + SampleEditorLevel::kPath));
}
