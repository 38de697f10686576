#pragma once
// The region tile map in run-length form, row by row: each run is a 16-bit region ID and its length minus one.
// Built after every region build and kept in the regions block of the level file.

#include <cstdint>

// A run of tiles in no region; also the run of tiles whose region ID does not fit the record's 16 bits (their
// regions are found by their rectangles in the region records, which keep whole IDs).
inline constexpr uint16_t REGION_LOOKUP_NO_REGION = 0xFFFF;

class V_File;

class RegionLookup2
{
public:
    RegionLookup2() = default;
    RegionLookup2(const RegionLookup2&) = delete;
    RegionLookup2& operator=(const RegionLookup2&) = delete;
    ~RegionLookup2() { Free(); }

    void Build(uint32_t TileWidth, uint32_t TileHeight, const uint32_t* pRegionMap);
    uint32_t CountRuns(uint32_t row, const uint32_t* pRegionMap) const;
    void EncodeLine(uint32_t row, const uint32_t* pRegionMap, uint8_t* pLine) const;
    void Free();
    // Adds shift (modulo 2^32) to the ID of every run in a region; the caller makes sure every ID stays below
    // REGION_LOOKUP_NO_REGION before and after, so that the runs stay as a build would make them.
    void ShiftRegionIDs(uint32_t shift);

    bool Save(V_File& file) const;
    // Every line length is checked against the bytes left and must hold whole runs.
    bool Load(V_File& file);

    uint32_t GetTileWidth() const { return m_TileWidth; }
    uint32_t GetTileHeight() const { return m_TileHeight; }
    uint32_t GetLineLength(uint32_t row) const { return row < m_TileHeight ? m_pLineLengths[row] : 0; }
    const uint8_t* GetLine(uint32_t row) const { return row < m_TileHeight ? m_ppData[row] : nullptr; }

private:
    uint32_t m_TileWidth = 0;
    uint32_t m_TileHeight = 0;
    uint32_t* m_pLineLengths = nullptr;
    uint8_t** m_ppData = nullptr;
};
