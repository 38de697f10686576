#pragma once
// Builds the bytes of the texture files the engine reads, header field by header field, so that tests and fuzz seeds
// can make both good files and files with one field wrong. Tooling: the engine writes TGA files through its own
// texture writer and DDS files through the utility library.

#include <cstdint>
#include <vector>

struct TgaFile
{
    uint8_t m_IdLength = 0;
    uint8_t m_ColourMapType = 0;
    uint8_t m_ImageType = 2;
    uint16_t m_ColourMapLength = 0;
    uint8_t m_ColourMapEntryBits = 0;
    int16_t m_Width = 0;
    int16_t m_Height = 0;
    uint8_t m_Bits = 24;
    uint8_t m_Descriptor = 0;
    // The identifier and colour-map bytes, then the pixels, exactly as they follow the header.
    std::vector<uint8_t> m_Body;

    std::vector<uint8_t> Build() const;
};

struct DdsFile
{
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_MipMapCount = 0;
    // With a FourCC the pixel format names it; without, the bit count and masks describe the pixels.
    uint32_t m_FourCC = 0;
    uint32_t m_Bits = 0;
    uint32_t m_RedMask = 0;
    uint32_t m_GreenMask = 0;
    uint32_t m_BlueMask = 0;
    uint32_t m_AlphaMask = 0;
    uint32_t m_Caps2 = 0;
    // Every face's levels, one after the other.
    std::vector<uint8_t> m_Data;

    std::vector<uint8_t> Build() const;

    static constexpr uint32_t FourCC(char a, char b, char c, char d)
    {
        return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
    }
    static constexpr uint32_t kCubeMapCaps2 = 0xFE00;
};
