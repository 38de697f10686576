/*
 * Scans a file's bytes for places where a plausible block head is followed by data that really
 * expands, and keeps those offsets with the expanded bytes. The constructor does this once;
 * ReadAndExpand and CompressAndWrite then go over the blocks it found, using buffers it has
 * already sized. Both therefore depend on the constructor having found blocks, which m_Ready
 * reports.
 */
#include "sampledata/level/LevelFileFloor.h"

#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"

#include <algorithm>

LevelFileFloor::LevelFileFloor(const std::u16string& path, const std::vector<uint32_t>& originalSizes)
{
    m_Bytes.resize(V_File::GetFileSize(path.c_str()));
    const uint32_t size = static_cast<uint32_t>(m_Bytes.size());
    if (size == 0 || V_File::ReadWholeFile(path.c_str(), m_Bytes.data(), size) != size)
        return;
    size_t largest = 0;
    for (uint32_t at = 0; at + V_COMPRESS_HEADER_SIZE <= size; ++at)
    {
        const uint32_t stored = V_ReadU32(m_Bytes.data() + at);
        const uint32_t original = V_ReadU32(m_Bytes.data() + at + 4);
        // The scan moves byte by byte, so chance bytes can pose as a head; these two tests drop
        // most of them before the costly expanding. Comparing by subtraction keeps a huge stored
        // size from wrapping round.
        if (std::find(originalSizes.begin(), originalSizes.end(), original) == originalSizes.end() ||
            stored > size - at - V_COMPRESS_HEADER_SIZE)
            continue;
        V_CompressHeader header;
        header.ReadFromMemory(m_Bytes.data() + at);
        std::vector<uint8_t> expanded(original);
        if (V_Compress::Decompress(m_Bytes.data() + at + V_COMPRESS_HEADER_SIZE, stored, expanded.data(), original,
                                   header) != original)
            continue;
        m_Offsets.push_back(at);
        m_Expanded.push_back(std::move(expanded));
        largest = std::max<size_t>(largest, original);
        // Jumps past the block, with the loop's own ++at making up the 1: a block at 100 with 50
        // stored bytes resumes at 150 plus the head size.
        at += V_COMPRESS_HEADER_SIZE + stored - 1;
    }
    m_ReadBuffer.resize(size);
    // Leaves room for data that grows under compression: a largest block of 1000 bytes gives 1000
    // + 250 + 64 = 1314.
    m_WorkBuffer.resize(largest + largest / 4 + 64);
    m_Ready = !m_Offsets.empty();
}

bool LevelFileFloor::ReadAndExpand(const std::u16string& path)
{
    const uint32_t size = static_cast<uint32_t>(m_ReadBuffer.size());
    if (V_File::ReadWholeFile(path.c_str(), m_ReadBuffer.data(), size) != size)
        return false;
    for (size_t i = 0; i < m_Offsets.size(); ++i)
    {
        const uint32_t at = m_Offsets[i];
        V_CompressHeader header;
        header.ReadFromMemory(m_ReadBuffer.data() + at);
        std::vector<uint8_t>& expanded = m_Expanded[i];
        if (V_Compress::Decompress(m_ReadBuffer.data() + at + V_COMPRESS_HEADER_SIZE,
                                   size - at - V_COMPRESS_HEADER_SIZE, expanded.data(),
                                   static_cast<uint32_t>(expanded.size()), header) != header.m_OriginalSize)
            return false;
    }
    return true;
}

bool LevelFileFloor::CompressAndWrite(const std::u16string& path)
{
    for (const std::vector<uint8_t>& expanded : m_Expanded)
    {
        V_CompressHeader header;
        // Each block overwrites the same work buffer, as only the work of compressing counts; the
        // bytes written below are the ones first read.
        if (V_Compress::Compress(expanded.data(), static_cast<uint32_t>(expanded.size()), m_WorkBuffer.data(),
                                 static_cast<uint32_t>(m_WorkBuffer.size()), header) == 0)
            return false;
    }
    // Written the way a level is saved: into a temporary beside the file, put in its place when closed.
    V_File file;
    return file.OpenForWrite(path.c_str()) && file.Write(m_Bytes.data(), 1, static_cast<uint32_t>(m_Bytes.size())) &&
           file.Close();
}
