#include "SampleDataCache.h"

#include "SampleDataGenerator.h"
#include "SampleEditorLevel.h"
#include "Win32TestFolder.h"
#include "win32/Win32Path.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace
{
// The process's own data set and, beside it, a set that also holds the sample level (the level is built against the
// archives, and a copy of the set alone must not hold it). Generated on first use, removed with the folders at exit.
// A generation that failed is not tried again: every later test fails the same way at once.
struct GeneratedSets
{
    Win32TestFolder m_Set;
    Win32TestFolder m_WithLevel;
    std::optional<bool> m_IsSetWritten;
    std::optional<bool> m_IsLevelWritten;
};

GeneratedSets& Generated()
{
    static GeneratedSets sets;
    return sets;
}

// Copies a file or a folder's contents into the folder, replacing what is there.
bool CopyInto(const std::filesystem::path& from, const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    const bool isFolder = std::filesystem::is_directory(from, error);
    std::filesystem::copy(from, isFolder ? folder : folder / from.filename(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error;
}
} // namespace

bool SampleDataCache::Write(const std::u16string& root)
{
    GeneratedSets& sets = Generated();
    if (!sets.m_IsSetWritten)
        sets.m_IsSetWritten = !sets.m_Set.Native().empty() && SampleDataGenerator::Write(sets.m_Set.Path());
    return *sets.m_IsSetWritten && CopyInto(sets.m_Set.Native(), Win32ToNativePath(root));
}

bool SampleDataCache::WriteSampleLevel(const std::u16string& root)
{
    GeneratedSets& sets = Generated();
    if (!sets.m_IsLevelWritten)
        sets.m_IsLevelWritten = !sets.m_WithLevel.Native().empty() && Write(sets.m_WithLevel.Path()) &&
                                SampleDataGenerator::WriteSampleLevel(sets.m_WithLevel.Path());
    const std::filesystem::path level = Win32ToNativePath(sets.m_WithLevel.Path(SampleEditorLevel::kPath));
    const std::filesystem::path folder = Win32ToNativePath(root + u"\\" + SampleEditorLevel::kPath);
    return *sets.m_IsLevelWritten && CopyInto(level, folder.parent_path());
}
