#pragma once
// The key frames of one owner (a flight path, an emitter, a movement, an object definition): a counted array of
// records and a time-ordered list over it, always describing the same key frames. The array is rebuilt whole on
// every add and remove, so records never move while the list points into them.

#include "V_Standard/geometry/V_KeyFrameList.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstdint>

template <typename T> class V_EffectKeyFrames
{
    static constexpr const char16_t* kSource = u"V_EffectKeyFrames.h";
    static constexpr uint32_t kGrowSize = 4;

public:
    V_EffectKeyFrames() = default;
    ~V_EffectKeyFrames() { Clear(); }
    V_EffectKeyFrames(const V_EffectKeyFrames&) = delete;
    V_EffectKeyFrames& operator=(const V_EffectKeyFrames&) = delete;

    uint32_t GetCount() const { return m_Count; }
    T* GetArray() const { return m_pKeyFrames; }
    T* GetAt(uint32_t index) const { return index < m_Count ? &m_pKeyFrames[index] : nullptr; }
    V_KeyFrameList<T>& GetList() { return m_List; }
    void SetLooping(bool isLooping) { m_List.SetLooping(isLooping); }
    bool IsLooping() const { return m_List.IsLooping(); }

    void Clear()
    {
        if (m_Count != 0)
            m_List.FreeKeyFrames();
        V_FreeArray(m_pKeyFrames);
        m_Count = 0;
    }

    // A copy of every record in its own array, looping as the other does.
    void CopyFrom(const V_EffectKeyFrames& other)
    {
        if (&other == this)
            return;
        Clear();
        m_List.SetLooping(other.m_List.IsLooping());
        if (other.m_Count == 0)
            return;
        m_pKeyFrames = V_NewArray<T>(other.m_Count, kSource, __LINE__);
        m_Count = other.m_Count;
        m_List.Init(1.0f, m_Count, kGrowSize);
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            m_pKeyFrames[i] = other.m_pKeyFrames[i];
            m_List.InsertKeyFrame(&m_pKeyFrames[i], m_pKeyFrames[i].m_Time);
        }
    }

    // Adds a key frame at the time (a time above 1 keeps its fraction): a copy of pRecord when given, else the
    // first key frame's defaults or a blend of the key frames around the time. Null, with the key frames as they
    // were, when a key frame already has that time.
    T* Add(float time, const T* pRecord = nullptr)
    {
        if (time > 1.0f)
            time = V_FMod(time, 1.0f);
        T* pNew = V_NewArray<T>(m_Count + 1, kSource, __LINE__);
        m_List.Init(1.0f, m_Count + 1, kGrowSize);
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            pNew[i] = m_pKeyFrames[i];
            m_List.InsertKeyFrame(&pNew[i], pNew[i].m_Time);
        }
        T& added = pNew[m_Count];
        if (pRecord)
            added = *pRecord;
        else if (m_Count != 0)
        {
            T* pCurrentFrame = nullptr;
            T* pNextFrame = nullptr;
            const float alpha = m_List.GetKeyFramesAndAlpha(time, &pCurrentFrame, &pNextFrame);
            V_ASSERT(pCurrentFrame);
            if (!pCurrentFrame)
            {
                // Before the first key frame: it is copied as it stands.
                pCurrentFrame = m_List.GetFirst();
                pNextFrame = nullptr;
            }
            added = *pCurrentFrame;
            if (pCurrentFrame->m_Interpolate && pNextFrame)
                T::Blend(*pCurrentFrame, *pNextFrame, alpha, added);
        }
        added.m_Time = time;
        if (!m_List.InsertKeyFrame(&added, time))
        {
            V_DeleteArray(pNew);
            RebuildList();
            return nullptr;
        }
        V_DeleteArray(m_pKeyFrames);
        m_pKeyFrames = pNew;
        ++m_Count;
        return &added;
    }

    // Removes the key frame in effect at the time; the last one left and one at time 0 stay. True when removed.
    bool Remove(float time)
    {
        if (m_Count < 2)
            return false;
        T* pRemoved = m_List.GetKeyFrame(time);
        if (!pRemoved || pRemoved->m_Time == 0.0f)
            return false;
        T* pNew = V_NewArray<T>(m_Count - 1, kSource, __LINE__);
        uint32_t kept = 0;
        T* pKeyFrame = m_List.GetFirst();
        for (uint32_t i = 0; i < m_Count; ++i, pKeyFrame = m_List.GetNext())
        {
            V_ASSERT(pKeyFrame);
            if (!pKeyFrame)
                break;
            if (pKeyFrame != pRemoved && kept < m_Count - 1)
                pNew[kept++] = *pKeyFrame;
        }
        V_DeleteArray(m_pKeyFrames);
        m_pKeyFrames = pNew;
        --m_Count;
        RebuildList();
        return true;
    }

    // Moves a key frame to a time in [0, 1]; a time another key frame holds changes nothing. True when moved.
    bool SetTime(T* pKeyFrame, float time)
    {
        if (!pKeyFrame)
            return false;
        time = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (&m_pKeyFrames[i] != pKeyFrame && m_pKeyFrames[i].m_Time == time)
                return false;
        }
        pKeyFrame->m_Time = time;
        m_List.SetKeyFrameTime(pKeyFrame, time);
        return true;
    }

    T* Find(float time) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (V_Abs(m_pKeyFrames[i].m_Time - time) < 0.0001f)
                return &m_pKeyFrames[i];
        }
        return nullptr;
    }

    float GetTime(uint32_t index) { return index < m_Count ? m_List.GetTimeAtIndex(index) : 0.0f; }
    float GetTimeAt(float time)
    {
        const T* pKeyFrame = m_List.GetKeyFrame(time);
        return pKeyFrame ? pKeyFrame->m_Time : 0.0f;
    }
    float GetKeyFramesAndAlpha(float time, T** ppCurrent, T** ppNext)
    {
        return m_List.GetKeyFramesAndAlpha(time, ppCurrent, ppNext);
    }
    T* GetKeyFrame(float time) { return m_List.GetKeyFrame(time); }

    // Readers: an array of count default records, filled in place and then listed with ListRead.
    T* AllocateForRead(uint32_t count)
    {
        Clear();
        if (count == 0)
            return nullptr;
        m_pKeyFrames = V_NewArray<T>(count, kSource, __LINE__);
        m_Count = count;
        m_List.Init(1.0f, count, kGrowSize);
        return m_pKeyFrames;
    }
    // Lists every record read; false when two share a time, which would leave a record the list cannot reach.
    bool ListRead()
    {
        m_List.FreeKeyFrames();
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (!m_List.InsertKeyFrame(&m_pKeyFrames[i], m_pKeyFrames[i].m_Time))
                return false;
        }
        return true;
    }

    // The same count and equal records in array order.
    bool operator==(const V_EffectKeyFrames& other) const
    {
        if (m_Count != other.m_Count)
            return false;
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (!(m_pKeyFrames[i] == other.m_pKeyFrames[i]))
                return false;
        }
        return true;
    }

    // The list's entries and the records, each record counted at recordBytes (its 32-bit layout).
    uint32_t GetMemorySize(uint32_t recordBytes) const
    {
        constexpr uint32_t kListBytes = 40;
        constexpr uint32_t kEntryBytes = 16;
        return kListBytes + m_Count * kEntryBytes + (m_pKeyFrames ? recordBytes * m_Count : 0);
    }

private:
    void RebuildList()
    {
        if (m_Count == 0)
        {
            m_List.FreeKeyFrames();
            return;
        }
        m_List.Init(1.0f, m_Count, kGrowSize);
        for (uint32_t i = 0; i < m_Count; ++i)
            m_List.InsertKeyFrame(&m_pKeyFrames[i], m_pKeyFrames[i].m_Time);
    }

    uint32_t m_Count = 0;
    T* m_pKeyFrames = nullptr;
    V_KeyFrameList<T> m_List;
};
