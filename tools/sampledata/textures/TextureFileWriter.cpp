/*
 * Lays out TGA and DDS headers field by field, low byte first, then appends the caller's bytes
 * unchanged. Fields are not checked against each other or the data length, so an inconsistent
 * description is written as readily as a good one. Each build starts a new buffer and leaves the
 * description untouched.
 */
#include "sampledata/textures/TextureFileWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

namespace
{
constexpr uint32_t kDDSHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFourCCFlag = 0x4;
constexpr uint32_t kRGBFlag = 0x40;
constexpr uint32_t kAlphaPixelsFlag = 0x1;
// Caps, height, width, pixel format and mip-map count are always given.
constexpr uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000;
constexpr uint32_t kTextureCaps = 0x1000;

void AppendU16(LittleEndianBuffer& out, uint16_t value)
{
    out.AppendU8(static_cast<uint8_t>(value));
    out.AppendU8(static_cast<uint8_t>(value >> 8));
}
} // namespace

std::vector<uint8_t> TgaFile::Build() const
{
    LittleEndianBuffer out;
    out.AppendU8(m_IdLength);
    out.AppendU8(m_ColourMapType);
    out.AppendU8(m_ImageType);
    // First colour-map index; the two later zeros are the image origin.
    AppendU16(out, 0);
    AppendU16(out, m_ColourMapLength);
    out.AppendU8(m_ColourMapEntryBits);
    AppendU16(out, 0);
    AppendU16(out, 0);
    // The cast keeps the bits, so a width of -1 goes out as FF FF.
    AppendU16(out, static_cast<uint16_t>(m_Width));
    AppendU16(out, static_cast<uint16_t>(m_Height));
    out.AppendU8(m_Bits);
    out.AppendU8(m_Descriptor);
    out.AppendBytes(m_Body.data(), m_Body.size());
    return out.TakeBytes();
}

std::vector<uint8_t> DdsFile::Build() const
{
    LittleEndianBuffer out;
    out.AppendU32(FourCC('D', 'D', 'S', ' '));
    out.AppendU32(kDDSHeaderSize);
    out.AppendU32(kHeaderFlags);
    out.AppendU32(m_Height);
    out.AppendU32(m_Width);
    out.AppendU32(0); // pitch or linear size, which readers do not need
    out.AppendU32(0); // depth
    out.AppendU32(m_MipMapCount);
    out.AppendZeros(11 * 4);
    out.AppendU32(kPixelFormatSize);
    if (m_FourCC != 0)
    {
        out.AppendU32(kFourCCFlag);
        out.AppendU32(m_FourCC);
        // Zeros replace the bit count and four masks, keeping both branches at 32 bytes: 4 + 4 + 4
        // + 20.
        out.AppendZeros(5 * 4);
    }
    else
    {
        out.AppendU32(kRGBFlag | (m_AlphaMask != 0 ? kAlphaPixelsFlag : 0));
        out.AppendU32(0);
        out.AppendU32(m_Bits);
        out.AppendU32(m_RedMask);
        out.AppendU32(m_GreenMask);
        out.AppendU32(m_BlueMask);
        out.AppendU32(m_AlphaMask);
    }
    out.AppendU32(kTextureCaps);
    out.AppendU32(m_Caps2);
    // Completes the header: 28 bytes up to the mip count, 44 reserved, 32 of pixel format and 20
    // here make 124.
    out.AppendZeros(3 * 4);
    out.AppendBytes(m_Data.data(), m_Data.size());
    return out.TakeBytes();
}
