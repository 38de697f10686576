/*
 * Owns two arrays of emitters and lends out pointers to their elements through two free lists.
 * Init builds the arrays and fills the lists, the getters take an emitter from the head of a list,
 * and ReleaseEmitter clears it and puts it back at the head. The arrays keep ownership throughout,
 * so a borrower hands an emitter back rather than deleting it, and must not use the pointer once
 * Kill has freed the arrays.
 */
#include "V_Effects/V_EffectEmitterManager.h"

#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectLaunchedEmitter.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

V_EffectKeyFramedEmitter* V_EffectEmitterManager::m_pKeyFramedEmitters = nullptr;
V_EffectLaunchedEmitter* V_EffectEmitterManager::m_pLaunchedEmitters = nullptr;
uint32_t V_EffectEmitterManager::m_NumKeyFramed = 0;
uint32_t V_EffectEmitterManager::m_NumLaunched = 0;
V_PointerList<V_EffectKeyFramedEmitter> V_EffectEmitterManager::m_FreeKeyFramed;
V_PointerList<V_EffectLaunchedEmitter> V_EffectEmitterManager::m_FreeLaunched;

void V_EffectEmitterManager::Init(uint32_t numKeyFramed, uint32_t numLaunched)
{
    // A second Init drops the old arrays first, so emitters still lent out must be back by then.
    Kill();
    if (numKeyFramed == 0 || numLaunched == 0)
        return;
    m_FreeKeyFramed.Reset(numKeyFramed, numKeyFramed);
    m_pKeyFramedEmitters = V_NewArray<V_EffectKeyFramedEmitter>(numKeyFramed, V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(m_pKeyFramedEmitters, u"m_pKeyFramedEmitters");
    m_NumKeyFramed = numKeyFramed;
    m_FreeLaunched.Reset(numLaunched, numLaunched);
    m_pLaunchedEmitters = V_NewArray<V_EffectLaunchedEmitter>(numLaunched, V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(m_pLaunchedEmitters, u"m_pLaunchedEmitters");
    m_NumLaunched = numLaunched;
    // Filling the lists needs both arrays and both counts, so it comes last.
    Reset();
}

// Puts the whole of both arrays back in the lists without clearing the emitters, so nobody may
// still hold one: it could be lent a second time.
void V_EffectEmitterManager::Reset()
{
    m_FreeKeyFramed.RemoveAll();
    m_FreeLaunched.RemoveAll();
    for (uint32_t i = 0; i < m_NumKeyFramed; ++i)
        m_FreeKeyFramed.AddTail(&m_pKeyFramedEmitters[i]);
    for (uint32_t i = 0; i < m_NumLaunched; ++i)
        m_FreeLaunched.AddTail(&m_pLaunchedEmitters[i]);
}

void V_EffectEmitterManager::Kill()
{
    m_FreeKeyFramed.RemoveAll();
    m_FreeLaunched.RemoveAll();
    V_FreeArray(m_pKeyFramedEmitters);
    V_FreeArray(m_pLaunchedEmitters);
    m_NumKeyFramed = 0;
    m_NumLaunched = 0;
    m_FreeKeyFramed.FreeAll();
    m_FreeLaunched.FreeAll();
}

V_EffectKeyFramedEmitter* V_EffectEmitterManager::GetKeyFramedEmitter()
{
    return m_FreeKeyFramed.RemoveHead();
}

V_EffectLaunchedEmitter* V_EffectEmitterManager::GetLaunchedEmitter()
{
    return m_FreeLaunched.RemoveHead();
}

// A returned emitter drops its objects and its definition, so the next taker starts from nothing.
void V_EffectEmitterManager::ReleaseEmitter(V_EffectEmitter* pEmitter)
{
    if (!pEmitter)
        return;
    // The kind picks the cast and the list; the emitter is cleared before it becomes available
    // again.
    if (!pEmitter->IsLaunched())
    {
        auto* pKeyFramed = static_cast<V_EffectKeyFramedEmitter*>(pEmitter);
        pKeyFramed->ResetKeyFramed();
        m_FreeKeyFramed.AddHead(pKeyFramed);
    }
    else
    {
        auto* pLaunched = static_cast<V_EffectLaunchedEmitter*>(pEmitter);
        pLaunched->ResetLaunched();
        m_FreeLaunched.AddHead(pLaunched);
    }
}

uint32_t V_EffectEmitterManager::GetMemorySize()
{
    uint32_t size = m_FreeKeyFramed.GetMemoryUsage() + m_FreeLaunched.GetMemoryUsage() + 16;
    for (uint32_t i = 0; i < m_NumKeyFramed; ++i)
        size += m_pKeyFramedEmitters[i].m_Objects.GetMemoryUsage() + 102;
    for (uint32_t i = 0; i < m_NumLaunched; ++i)
        size += m_pLaunchedEmitters[i].m_Objects.GetMemoryUsage() + 102 + 440;
    return size;
}
