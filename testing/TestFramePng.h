/*
 * Builds the whole picture in memory and writes it out at the end. The pixels first become RGB
 * rows with a filter byte in front, those rows are wrapped in a zlib stream, and the stream goes
 * into the IDAT chunk between IHDR and IEND. The helpers append to a vector that their caller
 * owns, so the order of the calls is the order of the bytes in the file.
 */
#pragma once
// Saves a frame that a test drew as a PNG file, so that a person can look at it: only when VORNE_FRAME_DIR names a
// folder, never in an ordinary run. The image is stored uncompressed (zlib stored blocks), which every viewer reads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace VorneTest
{
namespace PngDetail
{
// Bitwise CRC-32 with the low bit first. The term 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch. The result is not yet
// inverted: Chunk does the final XOR.
inline uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

inline void PutBig(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts only the data, while the CRC covers type and data, so start is taken after the
// length is written. type must have at least four characters.
inline void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data)
{
    PutBig(file, static_cast<uint32_t>(data.size()));
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    PutBig(file, Crc(file.data() + start, file.size() - start) ^ 0xFFFFFFFFu);
}
} // namespace PngDetail

// Pixels are packed ARGB colours, rows from the top. Returns the path written, or an empty string.
inline std::string SaveFramePng(const std::string& name, uint32_t width, uint32_t height,
                                const std::vector<uint32_t>& argb)
{
    const char* folder = std::getenv("VORNE_FRAME_DIR");
    // The product is formed in size_t so that it cannot wrap at 32 bits. Surplus pixels are
    // ignored.
    if (folder == nullptr || *folder == '\0' || argb.size() < static_cast<size_t>(width) * height)
        return std::string();
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < height; ++y)
    {
        // PNG wants a filter type before each row; 0 means the bytes are stored unfiltered.
        raw.push_back(0);
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t c = argb[static_cast<size_t>(y) * width + x];
            // Alpha is dropped: 0xFF102030 becomes 10 20 30.
            raw.push_back(static_cast<uint8_t>(c >> 16));
            raw.push_back(static_cast<uint8_t>(c >> 8));
            raw.push_back(static_cast<uint8_t>(c));
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : raw)
    {
        // Adler-32 over the unwrapped rows. Reducing at each step keeps both sums below 65521.
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465, and only
    // the second carries the final flag. The test at == 0 gives empty input its one block.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535)
    {
        const size_t size = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + size >= raw.size() ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(size));
        zlib.push_back(static_cast<uint8_t>(size >> 8));
        zlib.push_back(static_cast<uint8_t>(~size));
        zlib.push_back(static_cast<uint8_t>(~size >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    PngDetail::PutBig(zlib, (b << 16) | a);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PngDetail::PutBig(header, width);
    PngDetail::PutBig(header, height);
    // Bit depth 8, colour type 2 (RGB), then the standard compression, filter and no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PngDetail::Chunk(file, "IHDR", header);
    PngDetail::Chunk(file, "IDAT", zlib);
    PngDetail::Chunk(file, "IEND", {});
    const std::string path = std::string(folder) + "/" + name + ".png";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return out ? path : std::string();
}
} // namespace VorneTest
