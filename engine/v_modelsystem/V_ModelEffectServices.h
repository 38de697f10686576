#pragma once
// What the model system uses of the effects. The effects library builds on this one (its particles carry models),
// so models reach effects through these two interfaces, which that library implements; the handles are its own
// (a node of an effect manager's list, a node of the effect data manager), opaque here.

#include "V_Standard/V_ListCore.h"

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

// One effect manager, in which a model manager's models play their effects.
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
};
