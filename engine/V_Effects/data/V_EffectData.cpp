/*
 * Owns the six arrays of definitions that make up an effect (two kinds of emitters, then
 * particles, beam nodes, beams and lights) and keeps the indices by which they name one another in
 * step. Each array is a pointer with a count, reallocated to its exact size on every addition or
 * removal, so pointers from the getters last only until that array next changes. A removal first
 * shrinks the array, then walks the definitions that can name the removed kind and moves their
 * higher indices down. Copies are deep, so no two effects share an array.
 */
#include "V_Effects/data/V_EffectData.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// The definition's own fields in the 32-bit layout the memory reports use.
constexpr uint32_t kEffectDataBytes = 72;

// A new array of count + 1 definitions: copies of the old ones, then the one given.
template <typename T> void AppendCopy(T*& pArray, uint32_t& count, const T& data)
{
    // The new array is filled completely before the old one is deleted, so the given definition
    // may itself be an element of the old array. Growing by one copies every element, which makes
    // adding n definitions one at a time quadratic in n.
    T* pNewData = V_NewArray<T>(count + 1, V_THIS_FILE, __LINE__);
    V_ASSERT(pNewData);
    for (uint32_t i = 0; i < count; ++i)
        pNewData[i].CopyFrom(pArray[i]);
    pNewData[count].CopyFrom(data);
    V_DeleteArray(pArray);
    pArray = pNewData;
    ++count;
}

// The array without the definition at the index (null when none is left).
template <typename T> void RemoveAt(T*& pArray, uint32_t& count, uint32_t index)
{
    // The index must be below the count, which the callers check first. Otherwise nothing would be
    // skipped and the loop would write one element past the new array.
    T* pNewData = nullptr;
    if (count >= 2)
    {
        pNewData = V_NewArray<T>(count - 1, V_THIS_FILE, __LINE__);
        V_ASSERT(pNewData);
        // Two positions run side by side, one over the old array and one over the kept elements.
        // With 4 definitions and index 1, the old elements 0, 2 and 3 land at 0, 1 and 2.
        for (uint32_t i = 0, kept = 0; i < count; ++i)
        {
            if (i != index)
                pNewData[kept++].CopyFrom(pArray[i]);
        }
    }
    V_DeleteArray(pArray);
    pArray = pNewData;
    --count;
}

// An empty source gives null and not an array of length zero, and the caller derives its count
// from that.
template <typename T> T* CopyArray(const T* pSource, uint32_t count)
{
    if (count == 0 || !pSource)
        return nullptr;
    T* pCopy = V_NewArray<T>(count, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
        pCopy[i].CopyFrom(pSource[i]);
    return pCopy;
}

// Both arrays must hold at least the given count. A count of zero compares equal without touching
// either pointer, so null arrays are fine then.
template <typename T> bool ArraysEqual(const T* a, const T* b, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

// Emitter definitions whose type field holds the type.
template <typename T>
uint32_t CountOfType(const T* pArray, uint32_t count, int32_t V_EffectEmitterData::*field, int32_t objectType)
{
    // The member pointer names a field of the emitter base, so one loop serves both emitter kinds
    // and either of their type fields. The array keeps its real element type, which gives the
    // indexing the right stride. A null array counts as 0.
    uint32_t found = 0;
    for (uint32_t i = 0; pArray && i < count; ++i)
        found += pArray[i].*field == objectType ? 1 : 0;
    return found;
}

// A reference past the removed index moves down by one; one equal to it is left as it is.
void DecrementAbove(int32_t& reference, uint32_t removed)
{
    // With index 2 removed, 5 becomes 4 while 1 stays. The comparison must be signed: a reference
    // of -1 compared as unsigned would count as a huge index and be moved to -2.
    if (reference > static_cast<int32_t>(removed))
        --reference;
}

// Applies the same step to every entry of a list; entries are changed in place, so the length and
// the order of the list stay the same.
void DecrementAbove(V_EffectIndexList& list, uint32_t removed)
{
    for (int32_t& index : list.m_Indices)
        DecrementAbove(index, removed);
}

// An event target past or at the removed index moves down by one.
void LowerTarget(int32_t& target, uint32_t removed)
{
    // With index 2 removed, 3 becomes 2 and 1 stays; -1 means no target and is left alone.
    if (target != -1 && target >= static_cast<int32_t>(removed))
        --target;
}

// A particle holds event targets in three places: its first target index, its default composition
// and its chain of further compositions. Whether they count particles or launched emitters depends
// on the particle's event action, so the caller must check that before calling.
void LowerEventTargets(V_ParticleData& particle, uint32_t removed)
{
    LowerTarget(particle.m_TargetIndices[0], removed);
    LowerTarget(particle.m_DefaultComposition.m_TargetIndex, removed);
    for (V_CompositionData* p = particle.GetFirstComposition(); p; p = particle.GetNextComposition(p))
        LowerTarget(p->m_TargetIndex, removed);
}
} // namespace

V_EffectData::~V_EffectData()
{
    // The qualified name calls this class's own release directly, without virtual dispatch.
    V_EffectData::ReleaseBuffer();
}

void V_EffectData::Reset()
{
    // Arrays of a loaded definition are let go rather than stranded.
    ReleaseBuffer();
    V_Resource::Reset();
    ResetFields();
}

// Sets the counts to zero without touching the array pointers, so arrays still held must be
// released before this runs, as Reset does.
void V_EffectData::ResetFields()
{
    m_Life = 1000;
    m_LifeSpread = 0;
    m_IsLooping = false;
    m_NumKeyFramedEmitterDatas = m_NumLaunchedEmitterDatas = m_NumParticleDatas = 0;
    m_NumBeamNodeDatas = m_NumBeamDatas = m_NumLightDatas = 0;
}

// The counts go with their arrays, so no getter or counter sees a count without an array.
void V_EffectData::ReleaseBuffer()
{
    V_FreeArray(m_pKeyFramedEmitterData);
    V_FreeArray(m_pLaunchedEmitterData);
    V_FreeArray(m_pParticleData);
    V_FreeArray(m_pBeamNodeData);
    V_FreeArray(m_pBeamData);
    V_FreeArray(m_pLightData);
    m_NumKeyFramedEmitterDatas = m_NumLaunchedEmitterDatas = m_NumParticleDatas = 0;
    m_NumBeamNodeDatas = m_NumBeamDatas = m_NumLightDatas = 0;
}

void V_EffectData::CopyFrom(const V_EffectData& source)
{
    // Without this test, copying an effect onto itself would release the arrays it is about to
    // read.
    if (&source == this)
        return;
    // The old arrays go first, since the pointers below are overwritten. From here on the previous
    // content is lost. The base resource's own state is not copied.
    ReleaseBuffer();
    m_Life = source.m_Life;
    m_LifeSpread = source.m_LifeSpread;
    m_IsLooping = source.m_IsLooping;
    m_pKeyFramedEmitterData = CopyArray(source.m_pKeyFramedEmitterData, source.m_NumKeyFramedEmitterDatas);
    // The count follows the copied pointer and not the source's count, so a source with a count
    // but no array copies as empty. The other five kinds do the same.
    m_NumKeyFramedEmitterDatas = m_pKeyFramedEmitterData ? source.m_NumKeyFramedEmitterDatas : 0;
    m_pLaunchedEmitterData = CopyArray(source.m_pLaunchedEmitterData, source.m_NumLaunchedEmitterDatas);
    m_NumLaunchedEmitterDatas = m_pLaunchedEmitterData ? source.m_NumLaunchedEmitterDatas : 0;
    m_pParticleData = CopyArray(source.m_pParticleData, source.m_NumParticleDatas);
    m_NumParticleDatas = m_pParticleData ? source.m_NumParticleDatas : 0;
    m_pBeamNodeData = CopyArray(source.m_pBeamNodeData, source.m_NumBeamNodeDatas);
    m_NumBeamNodeDatas = m_pBeamNodeData ? source.m_NumBeamNodeDatas : 0;
    m_pBeamData = CopyArray(source.m_pBeamData, source.m_NumBeamDatas);
    m_NumBeamDatas = m_pBeamData ? source.m_NumBeamDatas : 0;
    m_pLightData = CopyArray(source.m_pLightData, source.m_NumLightDatas);
    m_NumLightDatas = m_pLightData ? source.m_NumLightDatas : 0;
    // A copy's movements keep their own looping flag; bring them in line with the effect's.
    for (uint32_t i = 0; i < m_NumKeyFramedEmitterDatas; ++i)
        m_pKeyFramedEmitterData[i].GetMovement().GetKeyFrames().SetLooping(
            source.m_pKeyFramedEmitterData[i].GetMovement().GetKeyFrames().IsLooping());
}

// The order of the terms matters: all six counts are compared before any array, so each array
// comparison can walk both sides with this effect's count. Definitions are compared by position,
// so the same ones in another order make the effects unequal.
bool V_EffectData::operator==(const V_EffectData& o) const
{
    return m_Life == o.m_Life && m_LifeSpread == o.m_LifeSpread && m_IsLooping == o.m_IsLooping &&
           m_NumKeyFramedEmitterDatas == o.m_NumKeyFramedEmitterDatas &&
           m_NumLaunchedEmitterDatas == o.m_NumLaunchedEmitterDatas && m_NumParticleDatas == o.m_NumParticleDatas &&
           m_NumBeamNodeDatas == o.m_NumBeamNodeDatas && m_NumBeamDatas == o.m_NumBeamDatas &&
           m_NumLightDatas == o.m_NumLightDatas &&
           ArraysEqual(m_pKeyFramedEmitterData, o.m_pKeyFramedEmitterData, m_NumKeyFramedEmitterDatas) &&
           ArraysEqual(m_pLaunchedEmitterData, o.m_pLaunchedEmitterData, m_NumLaunchedEmitterDatas) &&
           ArraysEqual(m_pParticleData, o.m_pParticleData, m_NumParticleDatas) &&
           ArraysEqual(m_pBeamNodeData, o.m_pBeamNodeData, m_NumBeamNodeDatas) &&
           ArraysEqual(m_pBeamData, o.m_pBeamData, m_NumBeamDatas) &&
           ArraysEqual(m_pLightData, o.m_pLightData, m_NumLightDatas);
}

// Adds up what each definition reports for itself on top of a fixed size for the effect's own
// fields. The result follows the constants of the 32-bit layout and is not what the process really
// allocates.
uint32_t V_EffectData::GetMemorySize() const
{
    uint32_t bytes = kEffectDataBytes;
    for (uint32_t i = 0; i < m_NumKeyFramedEmitterDatas; ++i)
        bytes += m_pKeyFramedEmitterData[i].GetMemorySize();
    for (uint32_t i = 0; i < m_NumLaunchedEmitterDatas; ++i)
        bytes += m_pLaunchedEmitterData[i].GetMemorySize();
    for (uint32_t i = 0; i < m_NumParticleDatas; ++i)
        bytes += m_pParticleData[i].GetMemorySize();
    for (uint32_t i = 0; i < m_NumBeamNodeDatas; ++i)
        bytes += m_pBeamNodeData[i].GetMemorySize();
    for (uint32_t i = 0; i < m_NumBeamDatas; ++i)
        bytes += m_pBeamData[i].GetMemorySize();
    for (uint32_t i = 0; i < m_NumLightDatas; ++i)
        bytes += m_pLightData[i].GetMemorySize();
    return bytes;
}

// Keeps the spread at no more than twice the life. With a spread of 2000, lowering the life from
// 1000 to 400 cuts the spread to 800. Raising the life again does not bring the old spread back.
void V_EffectData::SetLife(uint32_t ms)
{
    m_Life = ms;
    // Doubled in 64 bits, because a life of 2^31 ms or more would wrap in 32. The cast back loses
    // nothing, as it is reached only when the limit is below a 32-bit spread.
    const uint64_t most = uint64_t{2} * ms;
    if (m_LifeSpread > most)
        m_LifeSpread = static_cast<uint32_t>(most);
}

// The limit comes from the current life, so set the life first. With a life of 1000, a request for
// 2500 is stored as 2000; asking for it before raising the life to 1500 would still leave 2000.
void V_EffectData::SetLifeSpread(uint32_t ms)
{
    const uint64_t most = uint64_t{2} * m_Life;
    m_LifeSpread = ms > most ? static_cast<uint32_t>(most) : ms;
}

// The key-framed emitters' movements hold a looping flag of their own, which is brought along
// here. Only a real change is passed on, and only to the emitters held at that moment; adding an
// emitter later does not set its flag.
void V_EffectData::SetLooping(bool isLooping)
{
    if (isLooping == m_IsLooping)
        return;
    m_IsLooping = isLooping;
    for (uint32_t i = 0; i < m_NumKeyFramedEmitterDatas; ++i)
        m_pKeyFramedEmitterData[i].GetMovement().GetKeyFrames().SetLooping(isLooping);
}

// Like the five getters after it, returns null for an index past the end. An index of -1, which
// stands for no reference, becomes the largest unsigned value on conversion and so gives null too.
// The pointer allows changes although the method is const, and the effect keeps ownership.
V_EffectKeyFramedEmitterData* V_EffectData::GetKeyFramedEmitterData(uint32_t index) const
{
    return m_pKeyFramedEmitterData && index < m_NumKeyFramedEmitterDatas ? &m_pKeyFramedEmitterData[index] : nullptr;
}

V_EffectLaunchedEmitterData* V_EffectData::GetLaunchedEmitterData(uint32_t index) const
{
    return m_pLaunchedEmitterData && index < m_NumLaunchedEmitterDatas ? &m_pLaunchedEmitterData[index] : nullptr;
}

V_ParticleData* V_EffectData::GetParticleData(uint32_t index) const
{
    return m_pParticleData && index < m_NumParticleDatas ? &m_pParticleData[index] : nullptr;
}

V_BeamNodeData* V_EffectData::GetBeamNodeData(uint32_t index) const
{
    return m_pBeamNodeData && index < m_NumBeamNodeDatas ? &m_pBeamNodeData[index] : nullptr;
}

V_BeamData* V_EffectData::GetBeamData(uint32_t index) const
{
    return m_pBeamData && index < m_NumBeamDatas ? &m_pBeamData[index] : nullptr;
}

V_EffectLightData* V_EffectData::GetLightData(uint32_t index) const
{
    return m_pLightData && index < m_NumLightDatas ? &m_pLightData[index] : nullptr;
}

// The assertion holds that a count never stands without its array; the counter itself would still
// return 0 for a null array.
uint32_t V_EffectData::CountKeyFramedEmitters(int32_t objectType) const
{
    V_ASSERT_MSG(!m_NumKeyFramedEmitterDatas || m_pKeyFramedEmitterData, u"m_pKeyFramedEmitterData");
    return CountOfType(m_pKeyFramedEmitterData, m_NumKeyFramedEmitterDatas, &V_EffectEmitterData::m_ObjectType,
                       objectType);
}

// Looks at the emitters' second object type, so an emitter can be counted both here and in the
// count by first type.
uint32_t V_EffectData::CountKeyFramedEmittersBySecondType(int32_t objectType) const
{
    V_ASSERT_MSG(!m_NumKeyFramedEmitterDatas || m_pKeyFramedEmitterData, u"m_pKeyFramedEmitterData");
    return CountOfType(m_pKeyFramedEmitterData, m_NumKeyFramedEmitterDatas, &V_EffectEmitterData::m_SecondObjectType,
                       objectType);
}

uint32_t V_EffectData::CountLaunchedEmitters(int32_t objectType) const
{
    V_ASSERT_MSG(!m_NumLaunchedEmitterDatas || m_pLaunchedEmitterData, u"m_pLaunchedEmitterData");
    return CountOfType(m_pLaunchedEmitterData, m_NumLaunchedEmitterDatas, &V_EffectEmitterData::m_ObjectType,
                       objectType);
}

// The limit is on both emitter kinds together, so many launched emitters leave less room for
// key-framed ones. At the limit the call does nothing and reports nothing; a caller can tell only
// from the count.
void V_EffectData::AddKeyFramedEmitterData(const V_EffectKeyFramedEmitterData& data)
{
    if (m_NumKeyFramedEmitterDatas + m_NumLaunchedEmitterDatas >= V_EFFECT_MAX_EMITTERS)
        return;
    AppendCopy(m_pKeyFramedEmitterData, m_NumKeyFramedEmitterDatas, data);
}

void V_EffectData::AddLaunchedEmitterData(const V_EffectLaunchedEmitterData& data)
{
    if (m_NumKeyFramedEmitterDatas + m_NumLaunchedEmitterDatas >= V_EFFECT_MAX_EMITTERS)
        return;
    AppendCopy(m_pLaunchedEmitterData, m_NumLaunchedEmitterDatas, data);
}

// Particles, beam nodes, beams and lights have no limit here. The new definition goes to the end,
// so existing indices stay valid and nothing needs renumbering.
void V_EffectData::AddParticleData(const V_ParticleData& data)
{
    AppendCopy(m_pParticleData, m_NumParticleDatas, data);
}

void V_EffectData::AddBeamNodeData(const V_BeamNodeData& data)
{
    AppendCopy(m_pBeamNodeData, m_NumBeamNodeDatas, data);
}

void V_EffectData::AddBeamData(const V_BeamData& data)
{
    AppendCopy(m_pBeamData, m_NumBeamDatas, data);
}

void V_EffectData::AddLightData(const V_EffectLightData& data)
{
    AppendCopy(m_pLightData, m_NumLightDatas, data);
}

// Every emitter definition of both kinds, by its base.
template <typename Visit> void V_EffectData::ForEachEmitter(Visit visit)
{
    // The cast to the base happens per element, after indexing with the derived type. Walking the
    // array through a base pointer would step by the wrong size.
    for (uint32_t i = 0; i < m_NumKeyFramedEmitterDatas; ++i)
        visit(static_cast<V_EffectEmitterData&>(m_pKeyFramedEmitterData[i]));
    for (uint32_t i = 0; i < m_NumLaunchedEmitterDatas; ++i)
        visit(static_cast<V_EffectEmitterData&>(m_pLaunchedEmitterData[i]));
}

// Every flight-path definition: the launched emitters' and every object definition's.
template <typename Visit> void V_EffectData::ForEachFlightPath(Visit visit)
{
    // Key-framed emitters are left out here: they move by a movement with key frames of its own.
    for (uint32_t i = 0; i < m_NumLaunchedEmitterDatas; ++i)
        visit(m_pLaunchedEmitterData[i].GetFlightPathData());
    for (uint32_t i = 0; i < m_NumParticleDatas; ++i)
        visit(m_pParticleData[i].GetFlightPathData());
    for (uint32_t i = 0; i < m_NumBeamNodeDatas; ++i)
        visit(m_pBeamNodeData[i].GetFlightPathData());
    for (uint32_t i = 0; i < m_NumBeamDatas; ++i)
        visit(m_pBeamData[i].GetFlightPathData());
    for (uint32_t i = 0; i < m_NumLightDatas; ++i)
        visit(m_pLightData[i].GetFlightPathData());
}

namespace
{
// The object indices of every key frame of the emitters that emit the kind.
template <typename Emitters> void RenumberObjects(Emitters forEach, int32_t objectType, uint32_t removed)
{
    // The walk over the emitters comes in as a callable, which lets this free function use the
    // member template. An emitter's object type decides which array its indices refer to, so
    // emitters of other types must be skipped: their equal numbers name something else.
    forEach(
        [&](V_EffectEmitterData& emitter)
        {
            if (emitter.m_ObjectType != objectType)
                return;
            V_EffectKeyFrames<V_EffectEmitterKeyFrame>& keyFrames = emitter.GetKeyFrames();
            for (uint32_t k = 0; k < keyFrames.GetCount(); ++k)
                DecrementAbove(keyFrames.GetAt(k)->m_Indices, removed);
        });
}
} // namespace

void V_EffectData::RemoveParticleData(uint32_t index)
{
    if (index >= m_NumParticleDatas)
        return;
    // The array shrinks first, so the walks below see only the remaining particles under their new
    // count, while the index still means the removed position. The other removals keep this order
    // as well.
    RemoveAt(m_pParticleData, m_NumParticleDatas, index);
    RenumberObjects([this](auto visit) { ForEachEmitter(visit); }, V_EFFECT_OBJECT_PARTICLE, index);
    for (uint32_t i = 0; i < m_NumParticleDatas; ++i)
    {
        // Only with these two actions do the event targets name particles; with the launch actions
        // they name launched emitters and must not move here.
        const int32_t action = m_pParticleData[i].m_EventAction;
        if (action == V_EVENT_BECOME_ON_IMPACT || action == V_EVENT_BECOME_AT_DEATH)
            LowerEventTargets(m_pParticleData[i], index);
    }
}

void V_EffectData::RemoveBeamData(uint32_t index)
{
    if (index >= m_NumBeamDatas)
        return;
    RemoveAt(m_pBeamData, m_NumBeamDatas, index);
    // Beams are named by the emitters' key frames alone, so one renumbering is enough; the same
    // goes for lights.
    RenumberObjects([this](auto visit) { ForEachEmitter(visit); }, V_EFFECT_OBJECT_BEAM, index);
}

void V_EffectData::RemoveLightData(uint32_t index)
{
    if (index >= m_NumLightDatas)
        return;
    RemoveAt(m_pLightData, m_NumLightDatas, index);
    RenumberObjects([this](auto visit) { ForEachEmitter(visit); }, V_EFFECT_OBJECT_LIGHT, index);
}

// Beam key frames name their node definitions; those past the removed one move down.
void V_EffectData::RemoveBeamNodeData(uint32_t index)
{
    if (index >= m_NumBeamNodeDatas)
        return;
    RemoveAt(m_pBeamNodeData, m_NumBeamNodeDatas, index);
    for (uint32_t i = 0; i < m_NumBeamDatas; ++i)
    {
        // A beam definition lists its nodes per key frame, so every key frame of every beam has to
        // be visited. With node 1 removed, a list of 0, 2, 3 becomes 0, 1, 2.
        V_EffectKeyFrames<V_BeamDataKeyFrame>& keyFrames = m_pBeamData[i].GetKeyFrames();
        for (uint32_t k = 0; k < keyFrames.GetCount(); ++k)
            DecrementAbove(keyFrames.GetAt(k)->m_NodeIndices, index);
    }
}

// Besides the emitters that launch them and the particles' launch events, the children of launched emitters and the
// beams' branch emitters name launched emitters too.
void V_EffectData::RemoveLaunchedEmitterData(uint32_t index)
{
    if (index >= m_NumLaunchedEmitterDatas)
        return;
    // The removed emitter's own child list goes with it, so the walks below deal only with the
    // references of emitters that remain.
    RemoveAt(m_pLaunchedEmitterData, m_NumLaunchedEmitterDatas, index);
    RenumberObjects([this](auto visit) { ForEachEmitter(visit); }, V_EFFECT_OBJECT_LAUNCHED_EMITTER, index);
    for (uint32_t i = 0; i < m_NumParticleDatas; ++i)
    {
        // The counterpart of the test in the particle removal: with the launch actions the targets
        // are indices of launched emitters.
        const int32_t action = m_pParticleData[i].m_EventAction;
        if (action == V_EVENT_LAUNCH_ON_IMPACT || action == V_EVENT_LAUNCH_AT_DEATH)
            LowerEventTargets(m_pParticleData[i], index);
    }
    for (uint32_t i = 0; i < m_NumLaunchedEmitterDatas; ++i)
        DecrementAbove(m_pLaunchedEmitterData[i].GetChildren(), index);
    for (uint32_t i = 0; i < m_NumBeamDatas; ++i)
    {
        V_EffectKeyFrames<V_BeamDataKeyFrame>& keyFrames = m_pBeamData[i].GetKeyFrames();
        for (uint32_t k = 0; k < keyFrames.GetCount(); ++k)
            DecrementAbove(keyFrames.GetAt(k)->m_BranchEmitterIndices, index);
    }
}

// Emitter key frames aim at key-framed emitters and every flight path may home on one.
void V_EffectData::RemoveKeyFramedEmitterData(uint32_t index)
{
    if (index >= m_NumKeyFramedEmitterDatas)
        return;
    // Key-framed and launched emitters are numbered separately, so this removal leaves the indices
    // of launched emitters untouched.
    RemoveAt(m_pKeyFramedEmitterData, m_NumKeyFramedEmitterDatas, index);
    ForEachEmitter(
        [index](V_EffectEmitterData& emitter)
        {
            V_EffectKeyFrames<V_EffectEmitterKeyFrame>& keyFrames = emitter.GetKeyFrames();
            // The target emitter is a single index per key frame and applies whatever the emitter
            // emits, so there is no test of the object type here. An index of -1 stays as it is.
            for (uint32_t k = 0; k < keyFrames.GetCount(); ++k)
                DecrementAbove(keyFrames.GetAt(k)->m_EmitterIndex, index);
        });
    ForEachFlightPath(
        [index](V_EffectFlightPathData& flightPath)
        {
            V_EffectKeyFrames<V_EffectFlightPathKeyFrame>& keyFrames = flightPath.GetKeyFrames();
            for (uint32_t k = 0; k < keyFrames.GetCount(); ++k)
                DecrementAbove(keyFrames.GetAt(k)->m_HomingEmitterIndex, index);
        });
}

// Sets every reference to a key-framed emitter that does not exist to -1, both in the emitters'
// key frames and in the flight paths. With 3 emitters, 0 to 2 and -1 stay, while 3 and -2 become
// -1. With none, every reference ends as -1. It must run once the key-framed emitters are in
// place, or good references would be dropped too.
void V_EffectData::DropDanglingEmitterIndices()
{
    // Made signed so that the comparisons below treat negative indices as negative.
    const int32_t count = static_cast<int32_t>(m_NumKeyFramedEmitterDatas);
    ForEachEmitter(
        [count](V_EffectEmitterData& emitter)
        {
            V_EffectKeyFrames<V_EffectEmitterKeyFrame>& keyFrames = emitter.GetKeyFrames();
            for (uint32_t k = 0; k < keyFrames.GetCount(); ++k)
            {
                // Taken by reference, so the assignment changes the key frame itself.
                int32_t& index = keyFrames.GetAt(k)->m_EmitterIndex;
                if (index < -1 || index >= count)
                    index = -1;
            }
        });
    ForEachFlightPath(
        [count](V_EffectFlightPathData& flightPath)
        {
            V_EffectKeyFrames<V_EffectFlightPathKeyFrame>& keyFrames = flightPath.GetKeyFrames();
            for (uint32_t k = 0; k < keyFrames.GetCount(); ++k)
            {
                int32_t& index = keyFrames.GetAt(k)->m_HomingEmitterIndex;
                if (index < -1 || index >= count)
                    index = -1;
            }
        });
}
