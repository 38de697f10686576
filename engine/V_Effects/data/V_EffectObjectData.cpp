/*
 * Manages the settings effect objects share, with a list of heap-allocated composition records
 * that this class owns. Appending refuses a composition index already listed, so a lookup has at
 * most one match and otherwise falls back to the default composition. Copying clone the records in
 * list order, and equality compares them in that same order. The life setters together hold the
 * spread to at most twice the life.
 */
#include "V_Effects/data/V_EffectObjectData.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <iterator>

namespace
{
// The 32-bit layout of the definition's own fields, and the name's, for the memory reports.
constexpr uint32_t kObjectDataBytes = 204;
constexpr uint32_t kNameBytes = 76;
constexpr uint32_t kCompositionBytes = 40;
} // namespace

V_EffectObjectData::V_EffectObjectData()
{
    // Set ahead of Reset, which carries this one value over instead of assigning it.
    m_DefaultComposition.m_EventSound = -1;
    m_Compositions.Init(15, 15);
    Reset();
}

V_EffectObjectData::~V_EffectObjectData()
{
    Reset();
}

void V_EffectObjectData::FreeCompositions()
{
    // The list holds bare pointers, so each record is unlinked and then deleted here; RemoveHead
    // returning null ends the loop.
    while (V_CompositionData* pComposition = m_Compositions.RemoveHead())
        V_DeleteObject(pComposition);
}

void V_EffectObjectData::Reset()
{
    m_Name.Clear();
    m_Life = 1000;
    m_LifeSpread = 0;
    m_EventAction = V_EVENT_NONE;
    m_ZeroVelocity = m_NewSpin = false;
    m_HostHookID = -1;
    m_HookNormal = false;
    m_EventSound = -1;
    m_GroundCollision = false;
    ClearEventIndices();
    FreeCompositions();
    // The default composition keeps its event sound.
    const int32_t eventSound = m_DefaultComposition.m_EventSound;
    // Assigning a fresh record overwrites every field, so the sound is saved before and put back
    // after: a sound of 7 is still 7 after a reset.
    m_DefaultComposition = V_CompositionData();
    m_DefaultComposition.m_EventSound = eventSound;
    m_LifeDetailFactor = m_SizeDetailFactor = 1.0f;
}

void V_EffectObjectData::CopyFrom(const V_EffectObjectData& other)
{
    // Without this check, Reset would wipe the source before it is read.
    if (&other == this)
        return;
    Reset();
    m_Name = other.m_Name;
    m_Life = other.m_Life;
    m_LifeSpread = other.m_LifeSpread;
    m_EventAction = other.m_EventAction;
    m_ZeroVelocity = other.m_ZeroVelocity;
    m_NewSpin = other.m_NewSpin;
    m_EventSound = other.m_EventSound;
    m_GroundCollision = other.m_GroundCollision;
    m_LifeDetailFactor = other.m_LifeDetailFactor;
    m_SizeDetailFactor = other.m_SizeDetailFactor;
    std::copy(std::begin(other.m_TargetIndices), std::end(other.m_TargetIndices), std::begin(m_TargetIndices));
    // Replaces the whole record, including the event sound that Reset had kept.
    m_DefaultComposition = other.m_DefaultComposition;
    V_PointerList<V_CompositionData>::Node* hNode = nullptr;
    // Each record is cloned, because both objects delete their own list. Reset left this list
    // empty, so appending reproduces the source order.
    for (V_CompositionData* pSource = other.m_Compositions.GetHead(hNode); pSource;
         pSource = other.m_Compositions.GetNextNode(hNode, hNode))
        m_Compositions.AddTail(V_NewObject<V_CompositionData>(V_THIS_FILE, __LINE__, *pSource));
    m_FlightPathData.CopyFrom(other.m_FlightPathData);
}

bool V_EffectObjectData::operator==(const V_EffectObjectData& o) const
{
    if (m_Name.Compare(o.m_Name, true) != 0 || m_Life != o.m_Life || m_LifeSpread != o.m_LifeSpread ||
        m_EventAction != o.m_EventAction || m_ZeroVelocity != o.m_ZeroVelocity || m_NewSpin != o.m_NewSpin ||
        m_GroundCollision != o.m_GroundCollision || m_EventSound != o.m_EventSound ||
        m_LifeDetailFactor != o.m_LifeDetailFactor || m_SizeDetailFactor != o.m_SizeDetailFactor ||
        !std::equal(std::begin(m_TargetIndices), std::end(m_TargetIndices), std::begin(o.m_TargetIndices)) ||
        !(m_DefaultComposition == o.m_DefaultComposition) || m_Compositions.GetSize() != o.m_Compositions.GetSize())
        return false;
    V_PointerList<V_CompositionData>::Node* hMine = nullptr;
    V_PointerList<V_CompositionData>::Node* hTheirs = nullptr;
    const V_CompositionData* pTheirs = o.m_Compositions.GetHead(hTheirs);
    // Records are paired by position, so the same compositions added in another order compare
    // unequal. The sizes matched above, so both walks end together.
    for (const V_CompositionData* pMine = m_Compositions.GetHead(hMine); pMine && pTheirs;
         pMine = m_Compositions.GetNextNode(hMine, hMine), pTheirs = o.m_Compositions.GetNextNode(hTheirs, hTheirs))
    {
        if (!(*pMine == *pTheirs))
            return false;
    }
    return m_FlightPathData == o.m_FlightPathData;
}

uint32_t V_EffectObjectData::GetMemorySize() const
{
    return kObjectDataBytes + kNameBytes + m_FlightPathData.GetMemorySize() +
           m_Compositions.GetSize() * kCompositionBytes;
}

void V_EffectObjectData::SetLife(uint32_t ms)
{
    m_Life = ms;
    // Doubled in 64 bits because a life of 3,000,000,000 would wrap in 32. Shortening the life
    // pulls the spread down: with a spread of 1500, a new life of 500 cuts it to 1000. Lengthening
    // it leaves the spread alone.
    const uint64_t most = uint64_t{2} * ms;
    if (m_LifeSpread > most)
        m_LifeSpread = static_cast<uint32_t>(most);
}

void V_EffectObjectData::SetLifeSpread(uint32_t ms)
{
    // The limit uses the current life, so set the life first: at life 1000 a spread of 3000 is
    // stored as 2000, and raising the life later does not restore it.
    const uint64_t most = uint64_t{2} * m_Life;
    m_LifeSpread = ms > most ? static_cast<uint32_t>(most) : ms;
}

void V_EffectObjectData::ClearEventIndices()
{
    std::fill(std::begin(m_TargetIndices), std::end(m_TargetIndices), -1);
}

V_CompositionData* V_EffectObjectData::AddComposition(int32_t index)
{
    // Starts from the struct's initial values, not from this object's default composition.
    V_CompositionData added;
    added.m_CompositionIndex = index;
    if (!AppendComposition(added))
        return nullptr;
    // AppendComposition reports only success, so the walk to the tail finds the stored copy to
    // return.
    V_PointerList<V_CompositionData>::Node* hNode = nullptr;
    V_CompositionData* pLast = nullptr;
    for (V_CompositionData* p = m_Compositions.GetHead(hNode); p; p = m_Compositions.GetNextNode(hNode, hNode))
        pLast = p;
    return pLast;
}

bool V_EffectObjectData::AppendComposition(const V_CompositionData& composition)
{
    V_PointerList<V_CompositionData>::Node* hNode = nullptr;
    for (V_CompositionData* p = m_Compositions.GetHead(hNode); p; p = m_Compositions.GetNextNode(hNode, hNode))
    {
        if (p->m_CompositionIndex == composition.m_CompositionIndex)
            return false;
    }
    m_Compositions.AddTail(V_NewObject<V_CompositionData>(V_THIS_FILE, __LINE__, composition));
    return true;
}

V_CompositionData* V_EffectObjectData::FindComposition(int32_t index)
{
    V_PointerList<V_CompositionData>::Node* hNode = nullptr;
    for (V_CompositionData* p = m_Compositions.GetHead(hNode); p; p = m_Compositions.GetNextNode(hNode, hNode))
    {
        if (p->m_CompositionIndex == index)
            return p;
    }
    // Never null, so writing through the result for an unlisted index changes the default
    // composition shared by all unlisted indices.
    return &m_DefaultComposition;
}

bool V_EffectObjectData::RemoveComposition(int32_t index)
{
    V_PointerList<V_CompositionData>::Node* hNode = nullptr;
    for (V_CompositionData* p = m_Compositions.GetHead(hNode); p; p = m_Compositions.GetNextNode(hNode, hNode))
    {
        if (p->m_CompositionIndex == index)
        {
            // Unlinked before deletion so the list never holds a dead pointer. Pointers to this
            // record obtained earlier become invalid.
            m_Compositions.RemoveAt(hNode);
            V_DeleteObject(p);
            return true;
        }
    }
    return false;
}

V_CompositionData* V_EffectObjectData::GetFirstComposition()
{
    return m_Compositions.GetFirst();
}

V_CompositionData* V_EffectObjectData::GetNextComposition(V_CompositionData* pComposition)
{
    // The search starts from the record itself, so when removing during a walk, fetch the next one
    // first.
    return pComposition ? m_Compositions.GetNextAfter(pComposition) : nullptr;
}
