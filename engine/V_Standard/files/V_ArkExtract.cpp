// V_Ark's services beyond opening and reading entries: extraction, expansion, browsing and the override archive.
#include "V_Standard/files/V_Ark.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_WideChar.h"

#include <memory>

namespace
{
// Smallest size that no longer fits in 32 bits. Loose-file sizes arrive as 64-bit values, while
// the whole-file reads return a 32-bit count: a loose file of 0xFFFFFFFF bytes is accepted, one of
// 0x100000000 is refused.
constexpr uint64_t EXTRACT_SIZE_LIMIT = 0x100000000ull;
} // namespace

// Works on this archive's own table only, so overrides play no part here; ExtractFile and
// ExtractFileByIndex settle those first. The entry is read completely into memory before the
// target is opened, so an unreadable entry leaves an existing target file untouched.
bool V_Ark::ExtractEntry(uint32_t index, const char16_t* targetPath)
{
    if (!IsOwnEntry(index) || targetPath == nullptr)
        return false;
    const uint32_t size = m_pFileTable[index].m_OriginalSize;
    std::unique_ptr<uint8_t[]> data(new uint8_t[size == 0 ? 1 : size]);
    if (!ReadEntry(index, data.get(), size))
        return false;
    V_File target;
    if (!target.OpenForWrite(targetPath))
        return false;
    const bool written = target.Write(data.get(), size, 1);
    // Close comes first in the expression so that it runs even after a failed write; its own
    // failure counts too.
    return target.Close() && written;
}

// Tries the loose file, then the override archive, then the own table. The first source that has
// the name decides the result: if its copy fails, the later ones are not tried.
bool V_Ark::ExtractFile(const char16_t* name, const char16_t* targetPath)
{
    if (m_pHeader == nullptr || name == nullptr || targetPath == nullptr)
        return false;
    uint64_t size = 0;
    if (LooseFileApplies(name, size))
    {
        // Copied because s_LoosePath is shared by the whole thread and the next lookup overwrites
        // it.
        V_PathName loose = s_LoosePath;
        return size < EXTRACT_SIZE_LIMIT && V_File::CopyFile(loose.GetBuffer(), targetPath);
    }
    // The override archive goes through the same steps with its own loose folder, override archive
    // and table.
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->FileExists(name))
        return m_pOverrideArchive->ExtractFile(name, targetPath);
    uint32_t index = 0;
    return Lookup(name, index) && ExtractEntry(index, targetPath);
}

// Same order as ExtractFile, with one more source at the end: the file named by the callback,
// reached only when the index is not an own entry.
bool V_Ark::ExtractFileByIndex(uint32_t index, const char16_t* targetPath)
{
    if (m_pHeader == nullptr || targetPath == nullptr)
        return false;
    uint64_t size = 0;
    if (LooseFileAppliesForIndex(index, size))
    {
        V_PathName loose = s_LoosePath;
        return size < EXTRACT_SIZE_LIMIT && V_File::CopyFile(loose.GetBuffer(), targetPath);
    }
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->EntryExists(index))
        return m_pOverrideArchive->ExtractFileByIndex(index, targetPath);
    if (IsOwnEntry(index))
        return ExtractEntry(index, targetPath);
    V_PathName path;
    return CallbackPath(index, path, size) && V_File::CopyFile(path.GetBuffer(), targetPath);
}

// Follows the precedence of ExtractFile. An own entry of size 0 also returns 0, so the result
// alone does not tell an empty entry from a failed read.
uint32_t V_Ark::ReadWholeFile(const char16_t* name, void* buffer, uint32_t bufferSize)
{
    if (m_pHeader == nullptr || name == nullptr)
        return 0;
    uint64_t size = 0;
    if (LooseFileApplies(name, size))
        return size < EXTRACT_SIZE_LIMIT ? V_File::ReadWholeFile(s_LoosePath.GetBuffer(), buffer, bufferSize) : 0;
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->FileExists(name))
        return m_pOverrideArchive->ReadWholeFile(name, buffer, bufferSize);
    uint32_t index = 0;
    if (!Lookup(name, index) || !ReadEntry(index, buffer, bufferSize))
        return 0;
    return m_pFileTable[index].m_OriginalSize;
}

uint32_t V_Ark::ReadWholeFileByIndex(uint32_t index, void* buffer, uint32_t bufferSize)
{
    if (m_pHeader == nullptr)
        return 0;
    uint64_t size = 0;
    if (LooseFileAppliesForIndex(index, size))
        return size < EXTRACT_SIZE_LIMIT ? V_File::ReadWholeFile(s_LoosePath.GetBuffer(), buffer, bufferSize) : 0;
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->EntryExists(index))
        return m_pOverrideArchive->ReadWholeFileByIndex(index, buffer, bufferSize);
    if (IsOwnEntry(index))
        return ReadEntry(index, buffer, bufferSize) ? m_pFileTable[index].m_OriginalSize : 0;
    V_PathName path;
    return CallbackPath(index, path, size) ? V_File::ReadWholeFile(path.GetBuffer(), buffer, bufferSize) : 0;
}

// The archive's names were checked on opening to be relative and free of "..", so every target lies inside the
// target folder.
bool V_Ark::ExpandArchive(const char16_t* archivePath, const char16_t* targetFolder, ProgressCallback callback,
                          void* userData)
{
    // The report lambda holds this record by reference, so whatever the loop stores in it is what
    // the callback sees next. A callback that returns false stops the expansion; without a
    // callback every report succeeds.
    V_ArkProgress progress;
    auto report = [&](uint32_t phase, const char16_t* text)
    {
        progress.m_Phase = phase;
        progress.m_pText = text;
        return callback == nullptr || callback(progress, userData);
    };
    if (!report(0, u"Preparing Archive Tables..."))
        return false;
    if (archivePath == nullptr || targetFolder == nullptr)
        return false;
    auto archive = std::make_unique<V_Ark>();
    // Opened without flat lookup or the newer-only rule. The loop extracts through ExtractEntry,
    // so the archive's own data is written, never an override.
    if (!archive->Open(archivePath, false, false))
        return false;

    progress.m_TotalFiles = archive->m_pHeader->m_NumFiles;
    progress.m_TotalBytes = archive->m_pHeader->m_TotalSize;
    progress.m_Phase = 2;
    progress.m_pText = u"Expanding Files...";
    V_PathName target;
    for (uint32_t i = 0; i < archive->m_pHeader->m_NumFiles; ++i)
    {
        const V_ArkEntry& entry = archive->m_pFileTable[i];
        progress.m_pCurrentFile = nullptr;
        // An empty slot writes nothing but is still counted below, so m_FilesDone ends equal to
        // m_TotalFiles.
        if (!entry.IsEmptySlot())
        {
            V_String name;
            // The 1 stands for the '\' that Format inserts: a folder of 6 characters and a name of
            // size 10 need 17. The test precedes Format, so a path that is too long ends the
            // expansion instead of being built.
            if (!archive->FullEntryName(i, name) || V_wcslen(targetFolder) + 1 + name.GetSize() > V_PATHNAME_CAPACITY)
                return false;
            target.Format(u"%s\\%s", targetFolder, name.GetBuffer());
            if (!archive->ExtractEntry(i, target.GetBuffer()))
                return false;
            // Points into target, which the next entry overwrites; a callback that wants to keep
            // the name must copy it.
            progress.m_pCurrentFile = target.GetBuffer();
        }
        ++progress.m_FilesDone;
        progress.m_BytesDone += entry.m_OriginalSize;
        // Reported after the entry is written. Stopping here leaves the files extracted so far in
        // the target folder.
        if (!report(2, u"Expanding Files..."))
            return false;
    }
    progress.m_pCurrentFile = nullptr;
    // Both results are stored first so that phase 4 is reported even when the callback returns
    // false for phase 3.
    const bool completed = report(3, u"Completing Archive...");
    const bool finished = report(4, u"Finished.");
    return completed && finished;
}

// The current folder is an index into m_FolderNames, with -1 for the top level. An empty name
// returns to the top, ".." goes up one level, and anything else is looked up in the whole folder
// table, not relative to the current folder. A failed call leaves the current folder as it was.
bool V_Ark::ChangeFolder(const char16_t* name)
{
    if (m_pHeader == nullptr || name == nullptr)
        return false;
    if (name[0] == 0)
    {
        m_CurrentFolder = -1;
        return true;
    }
    if (V_wcscmp(name, u"..") == 0)
    {
        if (m_CurrentFolder < 0)
            return false;
        const uint32_t current = static_cast<uint32_t>(m_CurrentFolder);
        // A folder without a parent entry counts as lying at the top. With parents[5] = 2 and
        // parents[2] = V_ARK_NO_INDEX, ".." leads from 5 to 2, then to -1, and then fails.
        const uint32_t parent = current < m_NumFolderParents ? m_pFolderParents[current] : V_ARK_NO_INDEX;
        m_CurrentFolder = parent == V_ARK_NO_INDEX ? -1 : static_cast<int32_t>(parent);
        return true;
    }
    if (V_wcslen(name) > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
        return false;
    V_String folder;
    folder = name;
    uint32_t index = 0;
    if (!m_FolderNames.Find(folder, index))
        return false;
    m_CurrentFolder = static_cast<int32_t>(index);
    return true;
}

void V_Ark::GetCurrentFolderName(V_String& name) const
{
    const V_String* folder = m_CurrentFolder < 0 ? nullptr : m_FolderNames.GetString(uint32_t(m_CurrentFolder));
    if (folder != nullptr)
        name = *folder;
    else
        name.Clear();
}

void V_Ark::ForEachFolder(FolderCallback callback, void* userData, bool all)
{
    if (m_pHeader == nullptr || callback == nullptr)
        return;
    // The top level becomes V_ARK_NO_INDEX, the value a folder without a parent has, so one
    // comparison below serves both cases.
    const uint32_t current = m_CurrentFolder < 0 ? V_ARK_NO_INDEX : static_cast<uint32_t>(m_CurrentFolder);
    for (uint32_t i = 0; i < m_FolderNames.GetCount(); ++i)
    {
        const uint32_t parent = i < m_NumFolderParents ? m_pFolderParents[i] : V_ARK_NO_INDEX;
        if (all || parent == current)
            callback(V_PathName(*m_FolderNames.GetString(i)), userData);
    }
}

void V_Ark::ForEachFile(FileCallback callback, void* userData, bool all)
{
    if (m_pHeader == nullptr || callback == nullptr)
        return;
    const uint32_t current = m_CurrentFolder < 0 ? V_ARK_NO_INDEX : static_cast<uint32_t>(m_CurrentFolder);
    V_String name;
    // Entries without a folder index match at the top level, empty slots among them; those for
    // which FullEntryName yields no name are passed over.
    for (uint32_t i = 0; i < m_pHeader->m_NumFiles; ++i)
        if ((all || m_pFileTable[i].m_FolderIndex == current) && FullEntryName(i, name))
            callback(V_PathName(name), userData);
}

// The pattern is matched against file names without their folders, ignoring case and the current
// folder, while the callback receives the full name. Results come in the order of the name table,
// then of the file table.
void V_Ark::FindFiles(const char16_t* pattern, FileCallback callback, void* userData)
{
    if (m_pHeader == nullptr || pattern == nullptr || callback == nullptr ||
        V_wcslen(pattern) > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
        return;
    V_String lowerPattern;
    lowerPattern = pattern;
    lowerPattern.MakeLower();
    V_String fileName, name;
    for (uint32_t n = 0; n < m_FileNames.GetCount(); ++n)
    {
        fileName = *m_FileNames.GetString(n);
        fileName.MakeLower();
        if (!lowerPattern.WildCompare(fileName))
            continue;
        // Several entries in different folders can share one file name, so each matching name
        // needs a pass over the whole file table.
        for (uint32_t i = 0; i < m_pHeader->m_NumFiles; ++i)
            if (m_pFileTable[i].m_FileNameIndex == n && FullEntryName(i, name))
                callback(V_PathName(name), userData);
    }
}

// The old override archive is removed before the new one is opened, so a failed call leaves none
// set. The lookup flags are copied here; a later SetFlatLookup does not reach the override
// archive.
bool V_Ark::SetOverrideArchive(const char16_t* path)
{
    RemoveOverrideArchive();
    V_Ark* pArchive = V_NewObject<V_Ark>(u"V_ArkExtract.cpp", __LINE__);
    if (!pArchive->Open(path, m_FlatLookup, m_NewerOnly))
    {
        V_DeleteObject(pArchive);
        return false;
    }
    m_pOverrideArchive = pArchive;
    return true;
}

void V_Ark::RemoveOverrideArchive()
{
    if (m_pOverrideArchive == nullptr)
        return;
    // Records that wrap the override archive's lose their target with it; they then fail their reads.
    V_PointerList<V_ArkFile>::Node* hFile = nullptr;
    // Must run before the archive is deleted. The records themselves stay in m_OpenFiles.
    for (V_ArkFile* pFile = m_OpenFiles.GetHead(hFile); pFile != nullptr; pFile = m_OpenFiles.GetNextNode(hFile, hFile))
        if (pFile->m_Kind == V_ArkFile::KIND_OVERRIDE)
            pFile->m_hOverArchive = nullptr;
    V_DeleteObject(m_pOverrideArchive);
    m_pOverrideArchive = nullptr;
}
