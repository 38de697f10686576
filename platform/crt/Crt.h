#pragma once
// The C run time's floating-point control as the engine calls it: the control word in the run time's abstract
// encoding over the x87 unit of the calling thread, clearing and resetting the unit, and the floating-point
// exception signal. Only the x87 unit is controlled here; the SSE control register is the engine's own business.

#include <cstdint>

// Exception masks.
constexpr uint32_t _EM_INEXACT = 0x00001;
constexpr uint32_t _EM_UNDERFLOW = 0x00002;
constexpr uint32_t _EM_OVERFLOW = 0x00004;
constexpr uint32_t _EM_ZERODIVIDE = 0x00008;
constexpr uint32_t _EM_INVALID = 0x00010;
constexpr uint32_t _EM_DENORMAL = 0x80000;
constexpr uint32_t _MCW_EM = 0x8001F;
// Rounding.
constexpr uint32_t _RC_NEAR = 0x00000;
constexpr uint32_t _RC_DOWN = 0x00100;
constexpr uint32_t _RC_UP = 0x00200;
constexpr uint32_t _RC_CHOP = 0x00300;
constexpr uint32_t _MCW_RC = 0x00300;
// Precision of the significand.
constexpr uint32_t _PC_64 = 0x00000;
constexpr uint32_t _PC_53 = 0x10000;
constexpr uint32_t _PC_24 = 0x20000;
constexpr uint32_t _MCW_PC = 0x30000;
// Infinity control.
constexpr uint32_t _IC_PROJECTIVE = 0x00000;
constexpr uint32_t _IC_AFFINE = 0x40000;
constexpr uint32_t _MCW_IC = 0x40000;

// The bits under mask take newValue, the others stay; returns the resulting control word. A mask of 0 only reads.
uint32_t _controlfp(uint32_t newValue, uint32_t mask);
// Clears the pending exception flags of the x87 and SSE units; returns the x87 flags that were pending, as
// exception-mask bits of the abstract encoding.
uint32_t _clearfp();
// The x87 unit back to its power-on state: 64-bit precision, rounding to nearest, every exception masked.
void _fpreset();

// Installs the handler of floating-point exception signals (SIGFPE). When the handler returns, the interrupted code
// goes on with every floating-point exception masked and no flags pending, as after a handler that reset the unit.
// An integer division fault is no floating-point exception: it keeps the default action and ends the process.
// False when the handler cannot be installed.
bool CrtSetFloatingPointHandler(void (*handler)(int signalNumber));
// The handler installed last, or null.
void (*CrtGetFloatingPointHandler())(int signalNumber);
