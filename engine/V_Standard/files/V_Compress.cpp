#include "V_Standard/files/V_Compress.h"

#include "V_Standard/files/V_Checksum.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "pkware/PkWare.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t WORK_BUFFER_SIZE = 36320;
static_assert(WORK_BUFFER_SIZE >= CMP_BUFFER_SIZE && WORK_BUFFER_SIZE >= EXP_BUFFER_SIZE);

// Each call has its own work area, so blocks can be packed and unpacked on several threads at once.
struct WorkArea
{
    alignas(8) char m_Buffer[WORK_BUFFER_SIZE];
};

struct Transfer
{
    const uint8_t* m_pInput;
    uint8_t* m_pOutput;
    uint32_t m_InputSize;
    uint32_t m_OutputCapacity;
    uint32_t m_InputPosition = 0;
    uint32_t m_OutputPosition = 0;
    bool m_EndOfInput = false;
    bool m_Success = true;
};

unsigned int ReadInput(char* buffer, unsigned int* size, void* param)
{
    auto* transfer = static_cast<Transfer*>(param);
    if (buffer == nullptr || size == nullptr || transfer == nullptr || *size == 0 || !transfer->m_Success)
        return 0;
    if (transfer->m_InputPosition >= transfer->m_InputSize)
    {
        transfer->m_EndOfInput = true;
        return 0;
    }
    const uint32_t given = std::min<uint32_t>(*size, transfer->m_InputSize - transfer->m_InputPosition);
    std::memcpy(buffer, transfer->m_pInput + transfer->m_InputPosition, given);
    transfer->m_InputPosition += given;
    return given;
}

void WriteOutput(char* buffer, unsigned int* size, void* param)
{
    auto* transfer = static_cast<Transfer*>(param);
    if (buffer == nullptr || size == nullptr || transfer == nullptr)
        return;
    if (*size > transfer->m_OutputCapacity - transfer->m_OutputPosition)
    {
        transfer->m_Success = false;
        return;
    }
    std::memcpy(transfer->m_pOutput + transfer->m_OutputPosition, buffer, *size);
    transfer->m_OutputPosition += *size;
}

constexpr unsigned int IMPLODE_DICTIONARY_SIZE = 1024;

// Implodes in the library's fixed segments, side by side when there are several: the bytes are the same whatever
// the threads. The CRC of the input, when asked for, is one more piece of the work. Returns the stored size, 0 when
// imploding failed or the stream does not fit.
uint32_t ImplodeSegments(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity,
                         uint32_t* pCrc)
{
    const uint32_t count = PkImplodeSegmentCount(inputSize);
    std::vector<PkImplodedSegment> segments(count);
    std::atomic<bool> imploded{true};
    // The CRC goes first: it is as long as a few segments, and the work is handed out in index order.
    const uint32_t first = pCrc != nullptr ? 1 : 0;
    const auto work = [&](uint32_t i)
    {
        if (i < first)
            *pCrc = V_Checksum::ComputeCRC(input, inputSize);
        else if (PkImplodeSegment(input, inputSize, i - first, IMPLODE_DICTIONARY_SIZE, segments[i - first]) !=
                 CMP_NO_ERROR)
            imploded = false;
    };
    if (count == 1)
    {
        for (uint32_t i = 0; i < first + count; ++i)
            work(i);
    }
    else
        V_ParallelFor(first + count, work);
    uint32_t storedSize = 0;
    return imploded && PkJoinImplodedSegments(segments.data(), count, output, outputCapacity, &storedSize)
               ? storedSize
               : 0;
}

// Whether the library finished; the caller decides whether every byte had to go in.
bool ExplodeStream(Transfer& transfer)
{
    WorkArea work;
    return explode(ReadInput, WriteOutput, work.m_Buffer, &transfer) == CMP_NO_ERROR && transfer.m_Success;
}

bool Explode(Transfer& transfer)
{
    return ExplodeStream(transfer) && transfer.m_EndOfInput;
}

bool Overlap(const void* a, uint32_t aSize, const void* b, uint32_t bSize)
{
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    return std::less<const uint8_t*>()(pa, pb + bSize) && std::less<const uint8_t*>()(pb, pa + aSize);
}
} // namespace

void V_CompressHeader::WriteToMemory(uint8_t* buffer) const
{
    V_WriteU32(buffer, m_StoredSize);
    V_WriteU32(buffer + 4, m_OriginalSize);
    V_WriteU32(buffer + 8, m_CRC);
}

void V_CompressHeader::ReadFromMemory(const uint8_t* buffer)
{
    m_StoredSize = V_ReadU32(buffer);
    m_OriginalSize = V_ReadU32(buffer + 4);
    m_CRC = V_ReadU32(buffer + 8);
}

uint32_t V_Compress::Compress(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity,
                              V_CompressHeader& header)
{
    if (input == nullptr || output == nullptr || inputSize == 0 || outputCapacity == 0 || outputCapacity < inputSize ||
        Overlap(input, inputSize, output, outputCapacity))
        return 0;

    uint32_t crc = 0;
    const uint32_t storedSize = ImplodeSegments(input, inputSize, output, outputCapacity, &crc);
    // A stored size equal to the original size means raw to the reader, so only a smaller result is kept; a
    // larger one would only waste space.
    if (storedSize != 0 && storedSize < inputSize)
    {
        header = {storedSize, inputSize, crc};
        return storedSize;
    }
    std::memcpy(output, input, inputSize);
    header = {inputSize, inputSize, crc};
    return inputSize;
}

uint32_t V_Compress::Decompress(const void* stored, uint32_t bytesAvailable, void* output, uint32_t outputCapacity,
                                const V_CompressHeader& header)
{
    if (stored == nullptr || output == nullptr || bytesAvailable == 0 || outputCapacity == 0 ||
        Overlap(stored, bytesAvailable, output, outputCapacity) || header.m_StoredSize == 0 ||
        header.m_OriginalSize == 0 || bytesAvailable < header.m_StoredSize || outputCapacity < header.m_OriginalSize)
        return 0;

    if (header.m_StoredSize == header.m_OriginalSize)
    {
        std::memcpy(output, stored, header.m_OriginalSize);
        return V_Checksum::ComputeCRC(output, header.m_OriginalSize) == header.m_CRC ? header.m_OriginalSize : 0;
    }

    // Only the block's own bytes are fed: whatever follows it in the caller's buffer belongs to someone else, and
    // the stream must use up exactly its stored size.
    Transfer transfer{static_cast<const uint8_t*>(stored), static_cast<uint8_t*>(output), header.m_StoredSize,
                      header.m_OriginalSize};
    if (!Explode(transfer) || transfer.m_OutputPosition != header.m_OriginalSize ||
        V_Checksum::ComputeCRC(output, header.m_OriginalSize) != header.m_CRC)
        return 0;
    return header.m_OriginalSize;
}

uint32_t V_Compress::CompressRaw(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity)
{
    if (input == nullptr || output == nullptr || inputSize == 0 || outputCapacity == 0 ||
        Overlap(input, inputSize, output, outputCapacity))
        return 0;
    return ImplodeSegments(input, inputSize, output, outputCapacity, nullptr);
}

uint32_t V_Compress::DecompressRaw(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity)
{
    if (input == nullptr || output == nullptr || inputSize == 0 || outputCapacity == 0 ||
        Overlap(input, inputSize, output, outputCapacity))
        return 0;
    Transfer transfer{static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output), inputSize, outputCapacity};
    return ExplodeStream(transfer) ? transfer.m_OutputPosition : 0;
}

uint32_t V_Compress::GetWorkBufferSize()
{
    return WORK_BUFFER_SIZE;
}
