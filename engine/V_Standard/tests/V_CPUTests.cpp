/*
 * Checks processor detection, the switches for the SIMD paths and the floating-point control
 * settings. Switches and control registers outlast a single test, so the tests that change them
 * set them back before they end.
 */
#include "V_Standard/system/V_CPU.h"

#include "V_Standard/text/V_StringFixed.h"
#include "crt/Crt.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

TEST(V_CPU, DetectsTheFeaturesEveryX86_64ProcessorHas)
{
    const uint32_t required = V_CPU_FEATURE_CPUID | V_CPU_FEATURE_STANDARD | V_CPU_FEATURE_EXTENDED |
                              V_CPU_FEATURE_TSC | V_CPU_FEATURE_MMX | V_CPU_FEATURE_CMOV | V_CPU_FEATURE_MMX_EXT |
                              V_CPU_FEATURE_SSE | V_CPU_FEATURE_SSE2 | V_CPU_FEATURE_OS_SSE_EXCEPTIONS;
    EXPECT_EQ(V_CPU::GetFeatures() & required, required);
    EXPECT_TRUE(V_CPU::HasMMX());
    EXPECT_TRUE(V_CPU::HasSSE());
    EXPECT_TRUE(V_CPU::HasSSE2());
    EXPECT_TRUE(V_CPU::HasOSSSEExceptions());
    EXPECT_NE(V_CPU::GetSignature(), 0u);

    V_String16 vendor;
    V_CPU::GetVendorName(vendor);
    EXPECT_EQ(vendor.GetSize(), 12u);
    // These two feature bits are AMD's own, so a processor of another vendor must show neither.
    if (!vendor.IsEqual(V_String16(u"AuthenticAMD")))
    {
        EXPECT_EQ(V_CPU::GetFeatures() & (V_CPU_FEATURE_3DNOW_EXT | V_CPU_FEATURE_AMD_K7), 0u);
    }
}

TEST(V_CPU, WithSSE2EverySIMDPathIsOn)
{
    EXPECT_TRUE(V_CPU::IsFastMathSSEEnabled());
    EXPECT_TRUE(V_CPU::IsFastMathSSE2Enabled());
    EXPECT_TRUE(V_CPU::IsVectorSSEEnabled());
    EXPECT_TRUE(V_CPU::IsMatrixSSEEnabled());
    V_CPU::SetVectorSSEEnabled(false);
    V_CPU::SetMatrixSSEEnabled(false);
    EXPECT_FALSE(V_CPU::IsVectorSSEEnabled());
    EXPECT_FALSE(V_CPU::IsMatrixSSEEnabled());
    V_CPU::SetVectorSSEEnabled(true);
    V_CPU::SetMatrixSSEEnabled(true);
}

TEST(V_CPU, ModeChangedBehindTheEnginesBackIsNoticedAndSetAgain)
{
    ASSERT_FALSE(V_CPU::HasFPUControlWordChanged());
    // The second argument selects the one bit to change and the 0 clears it, which unmasks
    // division by zero.
    _controlfp(0, _EM_ZERODIVIDE); // as a device driver might leave it
    EXPECT_TRUE(V_CPU::HasFPUControlWordChanged());
    V_CPU::SetFPUControlWord();
    EXPECT_FALSE(V_CPU::HasFPUControlWordChanged());
    EXPECT_EQ(V_CPU::GetEngineControlWord() & _MCW_EM, _MCW_EM);
}

TEST(V_CPU, SSEControlMasksExceptionsFlushesAndRoundsToNearest)
{
    const uint32_t saved = _mm_getcsr();
    // Each field checked below starts out opposite to what is expected, so a call that did nothing
    // would fail.
    _mm_setcsr((saved & ~(V_MXCSR_EXCEPTION_MASKS | V_MXCSR_FTZ)) | 0x6000u); // unmasked, no flush, chop
    V_CPU::SetSSEControl();
    const uint32_t mxcsr = _mm_getcsr();
    EXPECT_EQ(mxcsr & V_MXCSR_EXCEPTION_MASKS, V_MXCSR_EXCEPTION_MASKS);
    EXPECT_EQ(mxcsr & V_MXCSR_FTZ, V_MXCSR_FTZ);
    EXPECT_EQ(mxcsr & V_MXCSR_ROUNDING, 0u);
    // The checks above do not stop the test on failure, so the caller's register value is put back
    // in either case.
    _mm_setcsr(saved);
}
