#pragma once
// What opening and saving a level file cannot go below, for the benchmarks to hold the whole paths against: reading
// the file's bytes and expanding its compressed vertex blocks, and compressing those blocks and writing the bytes.
// The blocks are found by their heads: a stored size that fits and one of the original sizes given.

#include <cstdint>
#include <string>
#include <vector>

class LevelFileFloor
{
public:
    // Reads the file once and keeps its bytes, its blocks' places and their expanded bytes.
    LevelFileFloor(const std::u16string& path, const std::vector<uint32_t>& originalSizes);

    bool IsReady() const { return m_Ready; }
    size_t NumBlocks() const { return m_Offsets.size(); }
    uint32_t GetFileSize() const { return static_cast<uint32_t>(m_Bytes.size()); }

    // The open floor: the file read whole and every block expanded.
    bool ReadAndExpand(const std::u16string& path);
    // The save floor: every block's expanded bytes compressed and the file's bytes written whole.
    bool CompressAndWrite(const std::u16string& path);

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<uint32_t> m_Offsets;
    std::vector<std::vector<uint8_t>> m_Expanded;
    std::vector<uint8_t> m_ReadBuffer;
    std::vector<uint8_t> m_WorkBuffer;
    bool m_Ready = false;
};
