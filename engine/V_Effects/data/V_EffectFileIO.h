#pragma once
// The file ends of the effect system's resources: one reader or writer run over a disk file or an archive entry
// through V_File, the file closed after it, and a failed write never leaving a half file behind.

#include "V_Standard/files/V_File.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_Ark;

template <typename Read> bool V_ReadEffectFile(const V_String& fileName, Read read)
{
    V_File file;
    if (!file.OpenForRead(fileName.GetBuffer()))
        return false;
    const bool result = read(file);
    file.Close();
    return result;
}

template <typename Read> bool V_ReadEffectArchiveEntry(uint32_t resourceID, V_Ark* pArchive, Read read)
{
    V_File file;
    const V_ArkHandle hArchive = V_File::FindArchive(pArchive);
    if (!hArchive || !file.OpenInArchive(resourceID, hArchive))
        return false;
    const bool result = read(file);
    file.Close();
    return result;
}

template <typename Write> bool V_WriteEffectFile(const V_String& fileName, Write write)
{
    V_File file;
    if (!file.OpenForWrite(fileName.GetBuffer(), false, false))
        return false;
    if (!write(file))
    {
        file.AbandonWriting();
        file.Close();
        return false;
    }
    return file.Close();
}
