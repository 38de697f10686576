#pragma once
// What the model system uses of the effects. The effects library builds on this one (its particles carry models),
// so models reach effects through these two interfaces, which that library implements; the handles are its own
// (a node of an effect manager's list, a node of the effect data manager), opaque here.

#include "V_Standard/containers/V_ListCore.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Effect;
class V_EffectData;
class V_PathName;

using V_ModelEffectHandle = V_ListNode<V_Effect*>*;
using V_ModelEffectDataHandle = V_ListNode<V_EffectData*>*;

// The process-wide store of effect definitions, from which model definitions take the effect data of their effect
// attachments. Every acquire that gives a handle counts one reference, which the holder releases.
class V_ModelEffectDataSource
{
public:
    virtual ~V_ModelEffectDataSource() = default;

    // Null when the identifier is unknown or the data does not load.
    virtual V_ModelEffectDataHandle AcquireEffectData(uint32_t resourceID) = 0;
    virtual V_ModelEffectDataHandle AcquireEffectData(const V_PathName& fileName) = 0;
    virtual void ReleaseEffectData(V_ModelEffectDataHandle hEffectData) = 0;
};

// The two colours an effect carries: the first is taken by the key frames of its particles and beam nodes that use
// the effect's colour, the second is the second colour of what it draws.
enum V_ModelEffectColorChannel : uint32_t
{
    V_MODEL_EFFECT_FIRST_COLOR,
    V_MODEL_EFFECT_SECOND_COLOR,
    V_MODEL_EFFECT_COLOR_TOTAL
};

// One effect manager, in which a model manager's models play their effects. The operations on one effect take a
// handle this manager gave; a handle whose effect is gone does nothing (and gives false or white).
class V_ModelEffectManager
{
public:
    virtual ~V_ModelEffectManager() = default;

    // A new effect of the data, bound but not started; null when none can be had.
    virtual V_ModelEffectHandle AddEffect(V_ModelEffectDataHandle hEffectData, bool isAttached) = 0;
    // Null does nothing.
    virtual void RemoveEffect(V_ModelEffectHandle hEffect) = 0;
    virtual void RemoveAll() = 0;
    // Whether the effect's life has ended; an effect a manager may remove.
    virtual bool IsEffectDead(V_ModelEffectHandle hEffect) const = 0;

    // Nothing while it runs.
    virtual void StartEffect(V_ModelEffectHandle hEffect, uint32_t time) = 0;
    // Clears the running flag and stops every emitter (at its own last update, or at time); existing objects live
    // on. Nothing when it is not running.
    virtual void StopEffect(V_ModelEffectHandle hEffect) = 0;
    virtual void StopEffectAt(V_ModelEffectHandle hEffect, uint32_t time) = 0;
    virtual bool IsEffectRunning(V_ModelEffectHandle hEffect) const = 0;
    virtual void SetEffectPosition(V_ModelEffectHandle hEffect, const V_Vector& position) = 0;
    // Effects whose beams aim at their target keep the identity.
    virtual void SetEffectOrientation(V_ModelEffectHandle hEffect, const V_Quat& orientation) = 0;
    virtual void SetEffectTargetPosition(V_ModelEffectHandle hEffect, const V_Vector& position) = 0;
    // The factors of its objects' lives and of its sizes; each is kept only when greater than 0.
    virtual void SetEffectScales(V_ModelEffectHandle hEffect, float lifeScale, float sizeScale) = 0;
    virtual V_Color GetEffectColor(V_ModelEffectHandle hEffect, V_ModelEffectColorChannel channel) const = 0;
    virtual void SetEffectColor(V_ModelEffectHandle hEffect, V_ModelEffectColorChannel channel, V_Color color) = 0;
    // The opacity of its objects and the intensity of its lights, clamped to 0..1.
    virtual void SetEffectIntensity(V_ModelEffectHandle hEffect, float intensity) = 0;
};
