#include "pkware/PkWare.h"

#include <algorithm>
#include <cstring>

namespace
{
struct Transfer
{
    const char* input;
    uint32_t inputSize;
    uint32_t inputPos;
    char* output;
    uint32_t outputCapacity;
    uint32_t outputPos;
    bool overflow;
};

unsigned int ReadTransfer(char* buf, unsigned int* size, void* param)
{
    auto& t = *static_cast<Transfer*>(param);
    if (t.overflow) // the result is lost already: let the call end early
        return 0;
    const unsigned int given = std::min<uint32_t>(*size, t.inputSize - t.inputPos);
    if (given != 0)
        std::memcpy(buf, t.input + t.inputPos, given);
    t.inputPos += given;
    return given;
}

void WriteTransfer(char* buf, unsigned int* size, void* param)
{
    auto& t = *static_cast<Transfer*>(param);
    if (t.overflow || *size > t.outputCapacity - t.outputPos)
    {
        t.overflow = true;
        return;
    }
    std::memcpy(t.output + t.outputPos, buf, *size);
    t.outputPos += *size;
}

bool Finish(const Transfer& t, unsigned int result, uint32_t* outputSize)
{
    if (result != CMP_NO_ERROR || t.overflow)
        return false;
    if (outputSize != nullptr)
        *outputSize = t.outputPos;
    return true;
}
} // namespace

bool PkImplodeBuffer(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity,
                     uint32_t* outputSize, unsigned int dictSize)
{
    if ((input == nullptr && inputSize != 0) || output == nullptr)
        return false;
    Transfer t = {static_cast<const char*>(input), inputSize, 0, static_cast<char*>(output), outputCapacity, 0, false};
    char work[CMP_BUFFER_SIZE];
    unsigned int type = CMP_BINARY;
    const unsigned int result = implode(ReadTransfer, WriteTransfer, work, &t, &type, &dictSize);
    return Finish(t, result, outputSize);
}

bool PkExplodeBuffer(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity,
                     uint32_t* outputSize)
{
    if ((input == nullptr && inputSize != 0) || (output == nullptr && outputCapacity != 0))
        return false;
    Transfer t = {static_cast<const char*>(input), inputSize, 0, static_cast<char*>(output), outputCapacity, 0, false};
    char work[EXP_BUFFER_SIZE];
    const unsigned int result = explode(ReadTransfer, WriteTransfer, work, &t);
    return Finish(t, result, outputSize);
}
