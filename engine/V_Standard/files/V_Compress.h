#pragma once
// The engine's compressed block: a twelve-byte head {stored size, original size, CRC-32 of the original bytes}
// followed by the stored bytes, imploded (binary, 1024-byte dictionary) or, when that does not shrink them, raw.
// Every call has a work area of its own, so calls on several threads do not disturb each other. A block longer
// than one of the library's implode segments is imploded on a few threads, to the same bytes as on one.

#include <cstdint>

constexpr uint32_t V_COMPRESS_HEADER_SIZE = 12;
// No imploded stream expands more than about 190 times (a 518-byte copy costs at least 22 bits), so a block that
// claims more can be refused before anything is allocated for it.
constexpr uint64_t V_COMPRESS_MAX_EXPANSION = 256;

// The block head, read and written field by field, little-endian.
struct V_CompressHeader
{
    uint32_t m_StoredSize = 0;
    uint32_t m_OriginalSize = 0;
    uint32_t m_CRC = 0;

    void WriteToMemory(uint8_t* buffer) const;
    void ReadFromMemory(const uint8_t* buffer);
};

class V_Compress
{
public:
    // Returns the stored size written to output and fills the head; the input comes back raw when imploding does
    // not make it smaller or does not fit. 0 for bad arguments (an output smaller than the input among them).
    static uint32_t Compress(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity,
                             V_CompressHeader& header);
    // Expands the head's stored bytes (the first m_StoredSize of those available) into output. Returns the original
    // size, or 0 when anything does not match: sizes, the stream, or the CRC.
    static uint32_t Decompress(const void* stored, uint32_t bytesAvailable, void* output, uint32_t outputCapacity,
                               const V_CompressHeader& header);
    // Implode and explode without a head, a raw fallback or checks beyond the library's own. 0 on failure.
    static uint32_t CompressRaw(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity);
    static uint32_t DecompressRaw(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity);

    static uint32_t GetWorkBufferSize();
};
