#include "crt/Crt.h"

#include <csignal>
#include <ucontext.h>
#include <xmmintrin.h>

namespace
{
// The x87 control register: exception masks in bits 0 to 5, precision in 8 and 9, rounding in 10 and 11,
// infinity control in 12.
constexpr uint16_t kX87ExceptionBits = 0x003F;
constexpr uint16_t kX87PrecisionShift = 8;
constexpr uint16_t kX87RoundingShift = 10;
constexpr uint16_t kX87Infinity = 0x1000;
constexpr uint16_t kX87StatusFlags = 0x80FF; // exception flags, stack fault, error summary, busy
constexpr uint32_t kMxcsrMasks = 0x1F80;
constexpr uint32_t kMxcsrFlags = 0x003F;

struct MaskPair
{
    uint16_t x87;
    uint32_t abstract;
};
// Hardware order: invalid, denormal, zero divide, overflow, underflow, inexact.
constexpr MaskPair kExceptionMasks[] = {
    {0x01, _EM_INVALID},  {0x02, _EM_DENORMAL},  {0x04, _EM_ZERODIVIDE},
    {0x08, _EM_OVERFLOW}, {0x10, _EM_UNDERFLOW}, {0x20, _EM_INEXACT},
};

uint16_t ReadControlWord()
{
    uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void WriteControlWord(uint16_t word)
{
    asm volatile("fldcw %0" : : "m"(word));
}

uint32_t ToAbstract(uint16_t x87)
{
    uint32_t value = 0;
    for (const MaskPair& mask : kExceptionMasks)
        if (x87 & mask.x87)
            value |= mask.abstract;
    // Hardware rounding 00 nearest, 01 down, 10 up, 11 chop is the abstract order too.
    value |= static_cast<uint32_t>((x87 >> kX87RoundingShift) & 3) << 8;
    switch ((x87 >> kX87PrecisionShift) & 3)
    {
    case 0:
        value |= _PC_24;
        break;
    case 2:
        value |= _PC_53;
        break;
    default:
        value |= _PC_64;
        break;
    }
    if (x87 & kX87Infinity)
        value |= _IC_AFFINE;
    return value;
}

uint16_t FromAbstract(uint32_t value, uint16_t x87)
{
    x87 &= static_cast<uint16_t>(
        ~(kX87ExceptionBits | (3 << kX87PrecisionShift) | (3 << kX87RoundingShift) | kX87Infinity));
    for (const MaskPair& mask : kExceptionMasks)
        if (value & mask.abstract)
            x87 |= mask.x87;
    x87 |= static_cast<uint16_t>(((value & _MCW_RC) >> 8) << kX87RoundingShift);
    uint16_t precision = 3;
    if ((value & _MCW_PC) == _PC_24)
        precision = 0;
    else if ((value & _MCW_PC) == _PC_53)
        precision = 2;
    x87 |= static_cast<uint16_t>(precision << kX87PrecisionShift);
    if (value & _IC_AFFINE)
        x87 |= kX87Infinity;
    return x87;
}

void (*s_FloatingPointHandler)(int) = nullptr;

void OnFloatingPointSignal(int signalNumber, siginfo_t* info, void* context)
{
    if (info && (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF))
    {
        // Returning re-executes the faulting division, which now meets the default action.
        std::signal(SIGFPE, SIG_DFL);
        return;
    }
    if (s_FloatingPointHandler)
        s_FloatingPointHandler(signalNumber);
    // The kernel restores the interrupted code's registers from the signal frame, so the reset has to be made
    // there: otherwise the faulting instruction would trap again at once.
    auto* frame = static_cast<ucontext_t*>(context);
    if (frame && frame->uc_mcontext.fpregs)
    {
        frame->uc_mcontext.fpregs->cwd |= kX87ExceptionBits;
        frame->uc_mcontext.fpregs->swd &= static_cast<uint16_t>(~kX87StatusFlags);
        frame->uc_mcontext.fpregs->mxcsr = (frame->uc_mcontext.fpregs->mxcsr | kMxcsrMasks) & ~kMxcsrFlags;
    }
}
} // namespace

uint32_t _controlfp(uint32_t newValue, uint32_t mask)
{
    const uint16_t x87 = ReadControlWord();
    if (mask == 0)
        return ToAbstract(x87);
    const uint32_t wanted = (ToAbstract(x87) & ~mask) | (newValue & mask);
    WriteControlWord(FromAbstract(wanted, x87));
    return ToAbstract(ReadControlWord());
}

uint32_t _clearfp()
{
    uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    asm volatile("fnclex");
    _mm_setcsr(_mm_getcsr() & ~kMxcsrFlags);
    uint32_t pending = 0;
    for (const MaskPair& flag : kExceptionMasks)
        if (status & flag.x87)
            pending |= flag.abstract;
    return pending;
}

void _fpreset()
{
    asm volatile("fninit");
}

bool CrtSetFloatingPointHandler(void (*handler)(int signalNumber))
{
    s_FloatingPointHandler = handler;
    struct sigaction action = {};
    action.sa_sigaction = OnFloatingPointSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGFPE, &action, nullptr) == 0;
}

void (*CrtGetFloatingPointHandler())(int signalNumber)
{
    return s_FloatingPointHandler;
}
