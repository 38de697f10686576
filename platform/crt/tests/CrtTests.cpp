/*
 * Checks the floating-point control functions against the real units of the processor. The fixture
 * saves the control word, the SSE register and the handler before each test and puts them back
 * afterwards, since the tests change rounding and unmask exceptions for the running thread.
 */
#include "crt/Crt.h"

#include <csignal>
#include <gtest/gtest.h>
#include <xmmintrin.h>

namespace
{
// Written by the signal handler behind the compiler's back.
volatile std::sig_atomic_t g_Signals = 0;
void CountSignal(int signalNumber)
{
    // SIGFPE is 8 on Linux.
    EXPECT_EQ(signalNumber, 8);
    g_Signals = g_Signals + 1;
}

// Leaves the x87 control word and the SSE control register as each test found them.
class CrtTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Control = _controlfp(0, 0);
        m_Mxcsr = _mm_getcsr();
        m_Handler = CrtGetFloatingPointHandler();
    }
    void TearDown() override
    {
        // A mask of all ones replaces every field at once.
        _controlfp(m_Control, 0xFFFFFFFFu);
        _mm_setcsr(m_Mxcsr);
        if (m_Handler)
            CrtSetFloatingPointHandler(m_Handler);
    }

    uint32_t m_Control = 0;
    uint32_t m_Mxcsr = 0;
    void (*m_Handler)(int) = nullptr;
};
} // namespace

TEST_F(CrtTest, ControlWordFieldsRoundTripUnderTheirMasks)
{
    struct Case
    {
        uint32_t value;
        uint32_t mask;
    };
    // The last case sets several fields together: 0xA031F is all exceptions masked, chop rounding
    // and 24-bit precision.
    const Case cases[] = {
        {_PC_24, _MCW_PC},  {_PC_53, _MCW_PC},     {_PC_64, _MCW_PC},   {_RC_CHOP, _MCW_RC},
        {_RC_UP, _MCW_RC},  {_RC_DOWN, _MCW_RC},   {_RC_NEAR, _MCW_RC}, {_EM_ZERODIVIDE, _MCW_EM},
        {_MCW_EM, _MCW_EM}, {_IC_AFFINE, _MCW_IC}, {0xA031F, 0xFFFFF},
    };
    for (const Case& c : cases)
    {
        const uint32_t before = _controlfp(0, 0);
        const uint32_t after = _controlfp(c.value, c.mask);
        // Three checks: the masked bits took the value, the others stayed, and a plain read agrees
        // with the returned word.
        EXPECT_EQ(after & c.mask, c.value & c.mask) << std::hex << c.value;
        EXPECT_EQ(after & ~c.mask, before & ~c.mask) << std::hex << c.value;
        EXPECT_EQ(_controlfp(0, 0), after);
    }
}

TEST_F(CrtTest, ChopRoundingReachesLongDoubleArithmetic)
{
    // Long double is computed on the x87 unit, and 1/3 rounds up to nearest there, so chopping
    // must give a smaller value.
    _controlfp(_RC_CHOP, _MCW_RC);
    volatile long double third = 1.0L;
    third = third / 3.0L;
    _controlfp(_RC_NEAR, _MCW_RC);
    volatile long double nearest = 1.0L;
    nearest = nearest / 3.0L;
    EXPECT_LT(third, nearest);
}

TEST_F(CrtTest, AfterTheHandlerReturnsTheFaultingCodeGoesOnMasked)
{
    g_Signals = 0;
    ASSERT_TRUE(CrtSetFloatingPointHandler(&CountSignal));
    _mm_setcsr(_mm_getcsr() & ~0x0200u); // unmask zero divide
    // Volatile on both sides, the division can be neither folded nor moved past the count it is checked by.
    volatile float numerator = 1.0f;
    volatile float zero = 0.0f;
    // The division traps, the handler counts it, and the instruction then runs again masked and
    // yields infinity.
    volatile float quotient = numerator / zero;
    EXPECT_EQ(g_Signals, 1);
    EXPECT_TRUE(quotient > 1e30f);
    EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
}

TEST_F(CrtTest, ClearingReportsPendingX87Exceptions)
{
    // Drops flags left by earlier code, which would otherwise be reported below.
    _clearfp();
    volatile long double zero = 0.0L;
    volatile long double result = 1.0L / zero;
    (void)result;
    EXPECT_NE(_clearfp() & _EM_ZERODIVIDE, 0u);
    EXPECT_EQ(_clearfp(), 0u);
}

TEST_F(CrtTest, ResetRestoresThePowerOnControlWord)
{
    // Moves the fields away from their defaults first, so that the reset has something to undo.
    _controlfp(0xA031F, 0xFFFFF);
    _fpreset();
    EXPECT_EQ(_controlfp(0, 0), _MCW_EM | _RC_NEAR | _PC_64);
}
