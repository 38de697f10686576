#pragma once
// The fixed pools of key-framed and launched emitters, built when the effect system starts: running effects take
// emitters from here and give them back, and nothing is allocated while a frame runs.

#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class V_EffectEmitter;
class V_EffectKeyFramedEmitter;
class V_EffectLaunchedEmitter;

class V_EffectEmitterManager
{
public:
    static constexpr uint32_t kDefaultKeyFramedEmitters = 1024;
    static constexpr uint32_t kDefaultLaunchedEmitters = 256;

    V_EffectEmitterManager() = delete;

    // Either capacity 0 leaves both pools empty.
    static void Init(uint32_t numKeyFramed = kDefaultKeyFramedEmitters,
                     uint32_t numLaunched = kDefaultLaunchedEmitters);
    static void Reset();
    static void Kill();
    static V_EffectKeyFramedEmitter* GetKeyFramedEmitter();
    static V_EffectLaunchedEmitter* GetLaunchedEmitter();
    // Last in, first out.
    static void ReleaseEmitter(V_EffectEmitter* pEmitter);
    static uint32_t GetMemorySize();

private:
    static V_EffectKeyFramedEmitter* m_pKeyFramedEmitters;
    static V_EffectLaunchedEmitter* m_pLaunchedEmitters;
    static uint32_t m_NumKeyFramed;
    static uint32_t m_NumLaunched;
    static V_PointerList<V_EffectKeyFramedEmitter> m_FreeKeyFramed;
    static V_PointerList<V_EffectLaunchedEmitter> m_FreeLaunched;
};
