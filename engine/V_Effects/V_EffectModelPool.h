#pragma once
// The models that model particles show, taken from a fixed set of 512 while effect definitions are read, given back
// when the last key frame holding one goes (every open of a level reads its effects' definitions again, which would
// otherwise use the whole set up), and all together when the effect system starts or stops. The pool holds slots;
// the models themselves live in the model system, which installs a V_EffectModelHost that builds, animates and
// draws the model of a slot with an effect model manager of its own. Without a host no model is ever built.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

// What the pool needs of the model system, for the model of one slot (0..511).
class V_EffectModelHost
{
public:
    virtual ~V_EffectModelHost() = default;
    // Builds the slot's model from its model data with every attachment of attachment set 0 switched on; false
    // when the model cannot be built.
    virtual bool BuildModel(uint32_t slot, uint32_t modelDataID) = 0;
    virtual void ResetModel(uint32_t slot) = 0;
    virtual void SetColor(uint32_t slot, const V_ColorFloat& color) = 0;
    // -1 when the model has no valid state.
    virtual int32_t GetFirstAnimationState(uint32_t slot) = 0;
    virtual void SetAnimationState(uint32_t slot, int32_t state, uint32_t time) = 0;
    virtual void Update(uint32_t slot, uint32_t time, const V_Matrix& transform) = 0;
    virtual void Draw(uint32_t slot) = 0;
    // Half sizes of the model's first bounding box.
    virtual V_Vector GetBoxHalfSizes(uint32_t slot) = 0;
    // Flushes the effect model manager's mesh drawer.
    virtual void FlushDrawer() = 0;
    // The effect model manager's shutdown.
    virtual void KillModelManager() = 0;
};

// A model of the pool: its slot, the model data it was built from (V_MAX_ULONG while free) and how many key frames
// hold it (copies of a definition share its models).
struct V_EffectModelNode
{
    uint32_t m_Slot = 0;
    uint32_t m_ModelDataID = 0xFFFFFFFFu;
    uint32_t m_Holders = 0;
    V_EffectModelNode* m_pPrevUsed = nullptr;
    V_EffectModelNode* m_pNextUsed = nullptr;
};

class V_EffectModelPool
{
public:
    static constexpr uint32_t kNumModels = 512;

    V_EffectModelPool() = delete;

    static bool Init();
    static void Kill();
    // Null when every model is in use, when no host is installed or when the model cannot be built.
    // The model comes with one holder.
    static V_EffectModelNode* AcquireModel(uint32_t modelDataID);
    // One more holder of a model in use; nothing for null or a free model.
    static void HoldModel(V_EffectModelNode* hModel);
    // Drops one holder; the last one gives the model back to the free list.
    static void ReleaseModel(V_EffectModelNode* hModel);
    static void ReleaseAll();
    static uint32_t GetModelID(const V_EffectModelNode* hModel);
    static V_EffectModelNode* GetFirstNode() { return m_pUsedHead; }
    static V_EffectModelNode* GetNextNode(const V_EffectModelNode* hModel);
    static uint32_t GetNumUsed() { return m_NumUsed; }
    static void FlushDrawer();
    static uint32_t GetMemorySize();

    // The model system's side; null uninstalls it.
    static void SetHost(V_EffectModelHost* pHost) { m_pHost = pHost; }
    static V_EffectModelHost* GetHost() { return m_pHost; }

private:
    static void Unlink(V_EffectModelNode* hModel);

    static V_EffectModelNode m_Models[kNumModels];
    static V_PointerList<V_EffectModelNode> m_FreeModels;
    static V_EffectModelNode* m_pUsedHead;
    static V_EffectModelNode* m_pUsedTail;
    static uint32_t m_NumUsed;
    static V_EffectModelHost* m_pHost;
};
