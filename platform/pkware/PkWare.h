#pragma once
// The imploded-data calls the engine makes: `implode` and `explode` (binary mode, 1024-, 2048- or 4096-byte
// dictionary) driven through read and write callbacks, the library's `crc32`, and memory-to-memory wrappers.
//
// Numeric choices of this layer: CMP_BINARY/CMP_ASCII are the stream's own mode byte; CMP_NO_ERROR is 0 as the
// library returns on success; the error codes 1..4 are ours. The work buffers are what this implementation needs;
// any suitably sized char array will do (no alignment is required). Only binary mode is written or read: an
// ASCII-mode stream or request is answered with CMP_INVALID_MODE.

#include <cstdint>
#include <vector>

constexpr unsigned int CMP_BINARY = 0;
constexpr unsigned int CMP_ASCII = 1;

constexpr unsigned int CMP_NO_ERROR = 0;
constexpr unsigned int CMP_INVALID_DICTSIZE = 1; // implode: size not 1024/2048/4096; explode: code not 4, 5 or 6
constexpr unsigned int CMP_INVALID_MODE = 2;     // not binary mode
constexpr unsigned int CMP_BAD_DATA = 3;         // explode: truncated stream, bad distance, missing end code
constexpr unsigned int CMP_ABORT = 4;            // a callback or the work buffer is missing; nothing was done

constexpr unsigned int CMP_BUFFER_SIZE = 32768; // work buffer of implode
constexpr unsigned int EXP_BUFFER_SIZE = 16384; // work buffer of explode

// Fills buf with up to *size bytes and returns how many it gave; 0 means the input is exhausted.
using PkReadCallback = unsigned int (*)(char* buf, unsigned int* size, void* param);
// Takes the *size bytes at buf.
using PkWriteCallback = void (*)(char* buf, unsigned int* size, void* param);

// Compresses everything the read callback gives. *type must be CMP_BINARY, *dsize 1024, 2048 or 4096.
// Returns CMP_NO_ERROR when the whole stream, end code included, went to the write callback.
unsigned int implode(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param, unsigned int* type,
                     unsigned int* dsize);

// Expands one stream. Every code, length and distance is checked against the format and against the bytes
// produced so far; a stream that breaks them, or ends before its end code, gives CMP_BAD_DATA. Bytes written
// before a fault was found are not taken back. When the end code used the last byte the read callback gave,
// the callback is asked once more, so that a caller tracking its input sees it drained.
unsigned int explode(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param);
// explode that expands the first bytes straight into output (outputCapacity bytes) and hands them to the write
// callback where they lie, at buf == output, before anything else; the rest goes through the work buffer as in
// explode. Spares the copy through the work buffer for a caller that keeps the output in one place.
unsigned int PkExplodeInto(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param, void* output,
                           uint32_t outputCapacity);
// Gives the next piece of input where it lies: returns its start and sets *size to its length; a null start or a
// size of 0 means the input is exhausted. The piece stays in place until the next call.
using PkViewCallback = const char* (*)(unsigned int* size, void* param);
// PkExplodeInto that reads the input where the view callback shows it instead of copying it into the work buffer.
unsigned int PkExplodeInPlace(PkViewCallback view, PkWriteCallback write, char* work_buf, void* param, void* output,
                              uint32_t outputCapacity);

// Updates a running CRC-32 (reflected polynomial 0xEDB88320) with size bytes. No inversion happens here: the
// usual CRC-32 of a block is crc32(buffer, size, 0xFFFFFFFF) ^ 0xFFFFFFFF.
uint32_t crc32(const char* buffer, unsigned int size, uint32_t old_crc);

// Imploding memory in segments. An input is cut into segments of PK_IMPLODE_SEGMENT_SIZE bytes (the last takes
// the rest; an input of one segment or less is one segment); each implodes on its own, seeing the dictionary's
// worth of bytes before it as matchable history, and the segments' bits joined in order make one stream that
// explode reads like any other. The first segment carries the stream's head, the last its end code. The bounds
// depend on the input size alone, so segments imploded one after another or side by side join to the same bytes.
constexpr uint32_t PK_IMPLODE_SEGMENT_SIZE = 128u << 10;

struct PkImplodedSegment
{
    std::vector<uint8_t> bytes; // the segment's bits, first bit lowest; the last byte's unused bits are zero
    uint64_t bits = 0;
};

uint32_t PkImplodeSegmentCount(uint32_t inputSize);
// Implodes one segment of the whole input; CMP_NO_ERROR or implode's error codes.
unsigned int PkImplodeSegment(const void* input, uint32_t inputSize, uint32_t segment, unsigned int dictSize,
                              PkImplodedSegment& out);
// Joins segments' bits into output. False when they do not fit outputCapacity.
bool PkJoinImplodedSegments(const PkImplodedSegment* segments, uint32_t count, void* output, uint32_t outputCapacity,
                            uint32_t* outputSize);

// Memory-to-memory forms. True when the call succeeded and its whole output fitted in outputCapacity; then
// *outputSize holds the bytes written. PkImplodeBuffer implodes in segments, one after another (the same bytes
// as the segments run side by side; for inputs of one segment, the same bytes as implode). PkExplodeBuffer stops
// feeding input as soon as the output overflows.
bool PkImplodeBuffer(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity, uint32_t* outputSize,
                     unsigned int dictSize = 1024);
bool PkExplodeBuffer(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity,
                     uint32_t* outputSize);
