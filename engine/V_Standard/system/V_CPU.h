#pragma once
// What the processor supports, the engine's numeric modes of the x87 and SSE units, and the process-wide switches
// that choose the SIMD forms of the fast math, the vector transform and the matrix product.

#include <cstdint>

class V_String;

// Feature bits.
constexpr uint32_t V_CPU_FEATURE_CPUID = 1u << 0;
constexpr uint32_t V_CPU_FEATURE_STANDARD = 1u << 1;
constexpr uint32_t V_CPU_FEATURE_EXTENDED = 1u << 2;
constexpr uint32_t V_CPU_FEATURE_TSC = 1u << 4;
constexpr uint32_t V_CPU_FEATURE_MMX = 1u << 5;
constexpr uint32_t V_CPU_FEATURE_CMOV = 1u << 6;
constexpr uint32_t V_CPU_FEATURE_3DNOW = 1u << 7;
constexpr uint32_t V_CPU_FEATURE_3DNOW_EXT = 1u << 8;
constexpr uint32_t V_CPU_FEATURE_MMX_EXT = 1u << 9;
constexpr uint32_t V_CPU_FEATURE_SSE = 1u << 10;
constexpr uint32_t V_CPU_FEATURE_SSE2 = 1u << 11;
constexpr uint32_t V_CPU_FEATURE_AMD_K7 = 1u << 12;
constexpr uint32_t V_CPU_FEATURE_MTRR = 1u << 13;
constexpr uint32_t V_CPU_FEATURE_OS_SSE_EXCEPTIONS = 1u << 17;

// The engine's x87 mode in the C run time's abstract encoding: every exception masked. The single precision and
// rounding toward zero of the original mode are not set: the C library reads the x87 rounding field for its own
// number formatting and parsing, and long double arithmetic elsewhere in the process would lose precision.
constexpr uint32_t V_FPU_ENGINE_CONTROL = 0x8001F;
constexpr uint32_t V_FPU_ENGINE_CONTROL_MASK = 0x8001F;

// SSE control register bits.
constexpr uint32_t V_MXCSR_DAZ = 0x0040;
constexpr uint32_t V_MXCSR_EXCEPTION_MASKS = 0x1F80;
constexpr uint32_t V_MXCSR_ROUNDING = 0x6000;
constexpr uint32_t V_MXCSR_FTZ = 0x8000;

class V_CPU
{
public:
    static void Init();
    static void Shutdown();
    static void Reset();

    // Sets the engine's mode on the x87 unit of the calling thread and remembers it. No rounding mode is touched:
    // float arithmetic runs on SSE and keeps rounding to nearest for all code in the process, and float-to-integer
    // casts truncate toward zero as the engine expects.
    static void SetFPUControlWord();
    static bool HasFPUControlWordChanged();
    static uint32_t GetFPUControlWord();
    static uint32_t GetEngineControlWord();
    static void SetSSEControl();

    static uint32_t GetFeatures();
    static uint32_t GetSignature();
    static bool HasMMX();
    static bool HasSSE();
    static bool HasSSE2();
    static bool HasOSSSEExceptions();
    static uint32_t GetClockSpeed();
    static void GetVendorName(V_String& name);

    // The SIMD switches; V_Vector and V_Matrix switch theirs on and off through the setters.
    static bool IsFastMathSSEEnabled();
    static bool IsFastMathSSE2Enabled();
    static bool IsVectorSSEEnabled();
    static bool IsMatrixSSEEnabled();
    static void SetVectorSSEEnabled(bool enabled);
    static void SetMatrixSSEEnabled(bool enabled);

private:
    static void DetectFeatures();
    static void DetectExtendedFeatures();
    static void ChooseCodePaths();
};
