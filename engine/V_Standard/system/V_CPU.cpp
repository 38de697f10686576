/*
 * Asks the processor what it supports through CPUID, keeps the answers in one static record, and
 * sets the x87 and SSE control registers. Init fixes the order: clear the record, detect, set the
 * x87 mode, then choose the SIMD switches, because that last step reads the detected bits. Most
 * queries just read the record, while the clock measurement and the x87 mode queries go to the
 * hardware again. The control registers belong to the calling thread, but the record and its
 * switches are shared by the whole process without a lock.
 */
#include "V_Standard/system/V_CPU.h"

#include "V_Standard/text/V_StringFixed.h"
#include "crt/Crt.h"
#include "win32/Win32Time.h"

#include <cpuid.h>
#include <cstring>
#include <x86intrin.h>

namespace
{
struct CPUState
{
    uint32_t features = 0;
    uint32_t signature = 0;
    uint32_t engineControlWord = 0;
    uint32_t clock = 0;
    // Owned by this record: null until the first detection, emptied but kept by Reset, and freed
    // by Shutdown.
    V_String16* vendorName = nullptr;
    bool fastMathSSE = false;
    bool fastMathSSE2 = false;
    bool vectorSSE = false;
    bool matrixSSE = false;
};

CPUState s_CPU;

bool Bit(uint32_t value, int bit)
{
    return (value >> bit) & 1;
}
} // namespace

void V_CPU::Init()
{
    Reset();
    DetectFeatures();
    SetFPUControlWord();
    ChooseCodePaths();
}

void V_CPU::Shutdown()
{
    delete s_CPU.vendorName;
    // Must be null before Reset runs, which would otherwise clear a deleted string; a later Init
    // then allocates a new one.
    s_CPU.vendorName = nullptr;
    Reset();
}

// Leaves the four SIMD switches as they are; within Init, ChooseCodePaths overwrites them
// afterwards.
void V_CPU::Reset()
{
    s_CPU.features = 0;
    s_CPU.signature = 0;
    s_CPU.engineControlWord = 0;
    s_CPU.clock = 0;
    if (s_CPU.vendorName)
        s_CPU.vendorName->Clear();
}

// x86-64 guarantees CPUID, MMX, SSE and SSE2, and the kernel delivers SSE exceptions as signals, so the probes
// that guarded against faulting instructions on older processors and systems cannot fail here.
void V_CPU::DetectFeatures()
{
    s_CPU.features |= V_CPU_FEATURE_CPUID;

    uint32_t maxLeaf = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, maxLeaf, ebx, ecx, edx);
    // Leaf 0 returns twelve characters in the order EBX, EDX, ECX; the thirteenth byte stays zero
    // and ends the string.
    char vendor[13] = {};
    std::memcpy(vendor + 0, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    if (!s_CPU.vendorName)
        s_CPU.vendorName = new V_String16;
    *s_CPU.vendorName = vendor;

    uint32_t standardEdx = 0;
    // Leaf 1 exists only when leaf 0 reports a higher maximum. Without it the signature stays 0
    // and no bit below is set.
    if (maxLeaf != 0)
    {
        s_CPU.features |= V_CPU_FEATURE_STANDARD;
        uint32_t eax = 0;
        __cpuid(1, eax, ebx, ecx, standardEdx);
        s_CPU.signature = eax;
        if (Bit(standardEdx, 4))
            s_CPU.features |= V_CPU_FEATURE_TSC;
        if (Bit(standardEdx, 23))
            s_CPU.features |= V_CPU_FEATURE_MMX;
        if (Bit(standardEdx, 15))
            s_CPU.features |= V_CPU_FEATURE_CMOV;
        // SSE includes the MMX extensions, so this one bit sets both features.
        if (Bit(standardEdx, 25))
            s_CPU.features |= V_CPU_FEATURE_SSE | V_CPU_FEATURE_MMX_EXT;
        if (Bit(standardEdx, 26))
            s_CPU.features |= V_CPU_FEATURE_SSE2;
        if (Bit(standardEdx, 12))
            s_CPU.features |= V_CPU_FEATURE_MTRR;
    }
    DetectExtendedFeatures();
    if (HasSSE())
        s_CPU.features |= V_CPU_FEATURE_OS_SSE_EXCEPTIONS;
}

void V_CPU::DetectExtendedFeatures()
{
    uint32_t maxExtended = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0x80000000u, maxExtended, ebx, ecx, edx);
    // A processor without extended leaves reports no maximum above 0x80000000, so leaf 0x80000001
    // must not be read.
    if (maxExtended <= 0x80000000u)
        return;
    s_CPU.features |= V_CPU_FEATURE_EXTENDED;
    uint32_t eax = 0;
    __cpuid(0x80000001u, eax, ebx, ecx, edx);
    if (Bit(edx, 31))
        s_CPU.features |= V_CPU_FEATURE_3DNOW;
    // The bits read below have this meaning for one vendor only. The vendor name must already be
    // stored, so DetectFeatures calls this method last.
    if (!s_CPU.vendorName || !s_CPU.vendorName->IsEqual(V_String16(u"AuthenticAMD")))
        return;
    if (Bit(edx, 30))
        s_CPU.features |= V_CPU_FEATURE_3DNOW_EXT;
    if (!(s_CPU.features & V_CPU_FEATURE_MMX_EXT) && Bit(edx, 22))
        s_CPU.features |= V_CPU_FEATURE_MMX_EXT;
    const uint32_t model = s_CPU.signature & 0xFFF;
    if (model >= 0x588 && model <= 0x5FF)
        s_CPU.features |= V_CPU_FEATURE_AMD_K7;
}

void V_CPU::ChooseCodePaths()
{
    // Detection gives the starting values. The setters can later change the vector and matrix
    // switches, but another Init puts them back to what was detected.
    const bool sse = HasSSE();
    if (sse)
        SetSSEControl();
    s_CPU.fastMathSSE = sse;
    s_CPU.fastMathSSE2 = sse && HasSSE2();
    s_CPU.vectorSSE = sse;
    s_CPU.matrixSSE = sse;
}

void V_CPU::SetFPUControlWord()
{
    // The C run time's switch away from its SSE2 math functions has no counterpart here: the C library's float and
    // double functions run on SSE, whatever the x87 mode.
    s_CPU.engineControlWord = _controlfp(V_FPU_ENGINE_CONTROL, V_FPU_ENGINE_CONTROL_MASK);
}

bool V_CPU::HasFPUControlWordChanged()
{
    // A mask of 0 reads the word without changing it. The whole word is compared, so a change
    // outside the engine's mask counts too.
    return _controlfp(0, 0) != s_CPU.engineControlWord;
}

uint32_t V_CPU::GetFPUControlWord()
{
    return _controlfp(0, 0);
}

uint32_t V_CPU::GetEngineControlWord()
{
    return s_CPU.engineControlWord;
}

void V_CPU::SetSSEControl()
{
    if (!HasSSE())
        return;
    uint32_t mxcsr = _mm_getcsr();
    // A set mask bit keeps that SSE exception from trapping.
    if (HasOSSSEExceptions())
        mxcsr |= V_MXCSR_EXCEPTION_MASKS;
    // Both rounding bits clear means round to nearest.
    mxcsr &= ~V_MXCSR_ROUNDING;
    mxcsr |= V_MXCSR_FTZ;

    // FXSAVE needs a 512-byte area aligned to 16 bytes, and it stores the mask of writable MXCSR
    // bits at byte 28.
    alignas(16) uint8_t area[512] = {};
    asm volatile("fxsave %0" : "=m"(area));
    uint32_t mxcsrMask = 0;
    std::memcpy(&mxcsrMask, area + 28, sizeof(mxcsrMask));
    // Zero means the processor reports no mask, and the default applies. 0xFFBF has bit 0x0040
    // clear, so denormals-are-zero stays off in that case.
    if (mxcsrMask == 0)
        mxcsrMask = 0xFFBF;
    // Writing an unsupported MXCSR bit raises a processor fault, so this bit is set only when the
    // mask allows it.
    if (mxcsrMask & V_MXCSR_DAZ)
        mxcsr |= V_MXCSR_DAZ;
    _mm_setcsr(mxcsr);
}

uint32_t V_CPU::GetFeatures()
{
    return s_CPU.features;
}

uint32_t V_CPU::GetSignature()
{
    return s_CPU.signature;
}

bool V_CPU::HasMMX()
{
    return s_CPU.features & V_CPU_FEATURE_MMX;
}

bool V_CPU::HasSSE()
{
    return s_CPU.features & V_CPU_FEATURE_SSE;
}

bool V_CPU::HasSSE2()
{
    return s_CPU.features & V_CPU_FEATURE_SSE2;
}

bool V_CPU::HasOSSSEExceptions()
{
    return s_CPU.features & V_CPU_FEATURE_OS_SSE_EXCEPTIONS;
}

// Counts time-stamp ticks over one second of the performance counter. Raising the scheduling priority, as the
// measurement once did, needs privileges an editor does not have; an unprivileged spin is accurate enough.
uint32_t V_CPU::GetClockSpeed()
{
    if (!(s_CPU.features & V_CPU_FEATURE_TSC))
        return 0;
    LARGE_INTEGER frequency, start, now;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !QueryPerformanceCounter(&start))
        return 0;
    const uint64_t tscStart = __rdtsc();
    // The frequency is in counts per second, so this loop keeps the calling thread busy for one
    // full second.
    do
        QueryPerformanceCounter(&now);
    while (now.QuadPart - start.QuadPart < frequency.QuadPart);
    const uint64_t tscEnd = __rdtsc();
    // Ticks in one second divided by a million give megahertz: 3,000,000,000 ticks become 3000.
    s_CPU.clock = static_cast<uint32_t>((tscEnd - tscStart) / 1'000'000);
    return s_CPU.clock;
}

void V_CPU::GetVendorName(V_String& name)
{
    if (s_CPU.vendorName)
        name = *s_CPU.vendorName;
}

bool V_CPU::IsFastMathSSEEnabled()
{
    return s_CPU.fastMathSSE;
}

bool V_CPU::IsFastMathSSE2Enabled()
{
    return s_CPU.fastMathSSE2;
}

bool V_CPU::IsVectorSSEEnabled()
{
    return s_CPU.vectorSSE;
}

bool V_CPU::IsMatrixSSEEnabled()
{
    return s_CPU.matrixSSE;
}

void V_CPU::SetVectorSSEEnabled(bool enabled)
{
    s_CPU.vectorSSE = enabled;
}

void V_CPU::SetMatrixSSEEnabled(bool enabled)
{
    s_CPU.matrixSSE = enabled;
}
