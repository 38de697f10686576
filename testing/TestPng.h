/*
 * Converts rows of BGRA bytes, which may have padding between them, into a PNG built in memory,
 * and reports success as a bool. SaveFramePng drops alpha and padding first, then adds the zlib
 * framing with its checksum, then the chunks with theirs. The file is opened only once the picture
 * is complete, so a refused call creates nothing.
 */
#pragma once
// Saves a frame that a test drew as a PNG, so that a person can look at it: written only when VORNE_TEST_PNG_DIR
// names a folder, as <folder>/<name>.png. Pixels are rows from the top in Direct3D's 32-bit B, G, R, A byte order;
// the picture is stored as opaque RGB in uncompressed deflate blocks.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace VorneTest
{
namespace PngDetail
{
// Table-driven CRC-32. Entry n holds the result of eight shift steps on the byte n, so one lookup
// replaces the inner bit loop. The table is built on the first call and kept. The final inversion
// is left to PutChunk.
inline uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu)
{
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Writes length, type, data and CRC. The length leaves out the type, but the CRC includes it, so
// an empty IEND still has a checksum over its four letters.
inline void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}
} // namespace PngDetail

// pitch is the distance in bytes between row starts and may exceed width * 4; the surplus is
// skipped. bgra must be readable for width * 4 bytes in each of the height rows.
inline bool SaveFramePng(const char* name, uint32_t width, uint32_t height, const uint8_t* bgra, size_t pitch)
{
    const char* folder = std::getenv("VORNE_TEST_PNG_DIR");
    if (folder == nullptr || *folder == 0 || width == 0 || height == 0)
        return false;
    using namespace PngDetail;
    std::vector<uint8_t> raw;
    // One filter byte plus three bytes per pixel in each row: a 2 x 2 picture takes (2 * 3 + 1) *
    // 2 = 14 bytes.
    raw.reserve((static_cast<size_t>(width) * 3 + 1) * height);
    for (uint32_t y = 0; y < height; ++y)
    {
        raw.push_back(0);
        const uint8_t* row = bgra + y * pitch;
        for (uint32_t x = 0; x < width; ++x)
        {
            // Source order is B, G, R, A, so reading offsets 2, 1, 0 gives the R, G, B that colour
            // type 2 needs.
            raw.push_back(row[x * 4 + 2]);
            raw.push_back(row[x * 4 + 1]);
            raw.push_back(row[x * 4 + 0]);
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : raw)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535)
    {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        // The final flag is set only on the block that reaches the end of raw; a decoder stops
        // there and expects the Adler-32 next.
        zlib.push_back(at + length >= raw.size() ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        // The length is followed by its ones' complement, which decoders compare with it.
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                    raw.begin() + static_cast<ptrdiff_t>(at + length));
    }
    // Unlike the block lengths, the Adler-32 is stored high byte first.
    PutU32(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, width);
    PutU32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});

    const std::string path = std::string(folder) + "/" + name + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // The write result is kept first because fclose must run in either case. Its own result counts
    // too, since buffered bytes may reach the disk only then.
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}
} // namespace VorneTest
