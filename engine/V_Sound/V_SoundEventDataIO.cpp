// The "SNEV" file of sound event data: header, sound count, the sounds, the settings block.

#include "V_Sound/V_SoundEventData.h"

#include "V_Standard/files/V_Ark.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <bit>
#include <vector>

namespace
{
// Reinterprets the 32 bits without converting the number: 0x3F800000 reads as 1.0f.
float ReadF32(const uint8_t* p)
{
    return std::bit_cast<float>(V_ReadU32(p));
}

void WriteF32(uint8_t* p, float value)
{
    V_WriteU32(p, std::bit_cast<uint32_t>(value));
}
} // namespace

// All checks come before the first change to the object, so a rejected buffer leaves the old
// sounds and settings in place. Bytes beyond the settings block are ignored.
bool V_SoundEventData::ReadFromMemory(const uint8_t* pBytes, uint32_t size)
{
    // Makes sure that the header and the count can be read; the full length is checked once the
    // count is known.
    if (!pBytes || size < V_FILE_HEADER_SIZE + 4)
        return false;
    V_FileHeader header;
    header.ReadFromMemory(pBytes);
    if (!header.IsType(V_SOUND_EVENT_DATA_TAG) || header.GetVersion() != V_SOUND_EVENT_DATA_VERSION)
        return false;
    const uint32_t count = V_ReadU32(pBytes + 12);
    // The count must fit the bytes there are, settings block included, before anything is allocated for it.
    const uint64_t needed = 16 + static_cast<uint64_t>(count) * V_SOUND_EVENT_SOUND_SIZE + V_SOUND_EVENT_SETTINGS_SIZE;
    if (needed > size)
        return false;
    FreeSounds();
    m_SoundTotal = count;
    m_pSoundArray = count ? V_NewArray<V_SoundEventSound>(count, V_THIS_FILE, __LINE__) : nullptr;
    const uint8_t* p = pBytes + 16;
    for (uint32_t i = 0; i < count; ++i, p += V_SOUND_EVENT_SOUND_SIZE)
    {
        m_pSoundArray[i].m_Entry = static_cast<int32_t>(V_ReadU32(p));
        m_pSoundArray[i].m_ArchiveIndex = static_cast<int32_t>(V_ReadU32(p + 4));
        m_pSoundArray[i].m_Weight = ReadF32(p + 8);
    }
    // The loop has left p just behind the last sound, or at offset 16 with no sounds, so the
    // offsets from here on are relative to the settings block.
    m_Loop = p[0] != 0;
    m_Repeat = p[1] != 0;
    m_Priority = V_ReadU32(p + 4);
    m_ChanceToPlay = ReadF32(p + 8);
    m_MinVolume = ReadF32(p + 12);
    m_MaxVolume = ReadF32(p + 16);
    m_MinPitch = ReadF32(p + 20);
    m_MaxPitch = ReadF32(p + 24);
    m_MinDelay = ReadF32(p + 28);
    m_MaxDelay = ReadF32(p + 32);
    m_MaxSimultaneous = V_ReadU32(p + 36);
    return true;
}

// Must mirror ReadFromMemory offset by offset. The caller provides the whole buffer, as no size is
// checked here.
void V_SoundEventData::WriteToMemory(uint8_t* pBytes) const
{
    V_FileHeader header;
    header.Set(V_SOUND_EVENT_DATA_TAG, V_SOUND_EVENT_DATA_VERSION);
    header.WriteToMemory(pBytes);
    // A null array is written as an empty list, whatever m_SoundTotal says.
    const uint32_t count = m_pSoundArray ? m_SoundTotal : 0;
    V_WriteU32(pBytes + 12, count);
    uint8_t* p = pBytes + 16;
    for (uint32_t i = 0; i < count; ++i, p += V_SOUND_EVENT_SOUND_SIZE)
    {
        V_WriteU32(p, static_cast<uint32_t>(m_pSoundArray[i].m_Entry));
        V_WriteU32(p + 4, static_cast<uint32_t>(m_pSoundArray[i].m_ArchiveIndex));
        WriteF32(p + 8, m_pSoundArray[i].m_Weight);
    }
    p[0] = m_Loop ? 1 : 0;
    p[1] = m_Repeat ? 1 : 0;
    // The two padding bytes are written as zeros.
    p[2] = p[3] = 0;
    V_WriteU32(p + 4, m_Priority);
    WriteF32(p + 8, m_ChanceToPlay);
    WriteF32(p + 12, m_MinVolume);
    WriteF32(p + 16, m_MaxVolume);
    WriteF32(p + 20, m_MinPitch);
    WriteF32(p + 24, m_MaxPitch);
    WriteF32(p + 28, m_MinDelay);
    WriteF32(p + 32, m_MaxDelay);
    V_WriteU32(p + 36, m_MaxSimultaneous);
}

bool V_SoundEventData::SaveToFile(const V_String& fileName)
{
    // The 56 bytes are 16 for header and count plus 40 for the settings. The sound count follows
    // the same rule as in WriteToMemory, so the buffer fits exactly what is written.
    std::vector<uint8_t> bytes(56 + V_SOUND_EVENT_SOUND_SIZE * static_cast<size_t>(m_pSoundArray ? m_SoundTotal : 0));
    WriteToMemory(bytes.data());
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    // A partial write counts as failure.
    return V_File::WriteFileFromBuffer(fileName.GetBuffer(), bytes.data(), size) == size;
}

bool V_SoundEventData::LoadFromFile(const V_String& fileName)
{
    const uint32_t size = V_File::GetFileSize(fileName.GetBuffer());
    if (size == 0 || !V_File::FileExists(fileName.GetBuffer()))
        return false;
    std::vector<uint8_t> bytes(size);
    // The parse runs only after a complete read, so a short read leaves the object as it was.
    return V_File::ReadWholeFile(fileName.GetBuffer(), bytes.data(), size) == size &&
           ReadFromMemory(bytes.data(), size);
}

bool V_SoundEventData::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    V_ASSERT(pArchive);
    uint32_t size = 0;
    if (!pArchive || !pArchive->GetEntrySize(resourceID, size) || size == 0)
        return false;
    std::vector<uint8_t> bytes(size);
    if (pArchive->ReadWholeFileByIndex(resourceID, bytes.data(), size) != size || !ReadFromMemory(bytes.data(), size))
        return false;
    // Set only after a successful load, so a failed one keeps the former identifier.
    m_ResourceID = resourceID;
    return true;
}
