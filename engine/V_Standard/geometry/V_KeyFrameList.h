#pragma once
// Key frames ordered by time: which key frame is in effect at a time, which one follows it and how far the time lies
// between the two. The list stores pointers to the caller's key frames and never owns them. A looping list wraps
// times beyond its length and leads from the last key frame back to the first. The search resumes at the entry
// found last, so lookups at increasing times cost a step or two.

#include "V_Standard/containers/V_BlockList.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

#include <cstdint>
#include <new>

template <typename T> class V_KeyFrameList
{
public:
    V_KeyFrameList() : m_Entries(sizeof(Entry)) {}
    V_KeyFrameList(const V_KeyFrameList&) = delete;
    V_KeyFrameList& operator=(const V_KeyFrameList&) = delete;

    // Empties the list; the initial size must not be 0.
    bool Init(float length, uint32_t initialSize, uint32_t growSize)
    {
        m_Length = length;
        FreeKeyFrames();
        m_InitialSize = initialSize;
        m_GrowSize = growSize;
        return m_Entries.Init(initialSize, growSize);
    }
    void Reset()
    {
        FreeKeyFrames();
        m_Entries.Init(m_InitialSize, m_GrowSize);
    }
    // Forgets every entry; the key frames themselves are untouched.
    void FreeKeyFrames()
    {
        m_pFirst = m_pLast = m_pCurrent = nullptr;
        m_Entries.FreeAll();
    }

    void SetLooping(bool isLooping) { m_IsLooping = isLooping; }
    bool IsLooping() const { return m_IsLooping; }
    float GetLength() const { return m_Length; }

    float WrapTime(float time) const { return time > m_Length && m_Length > 0.0f ? V_FMod(time, m_Length) : time; }

    // False when the time is taken or no entry could be allocated.
    bool InsertKeyFrame(T* keyFrame, float time)
    {
        void* memory = m_Entries.Allocate();
        if (!memory)
            return false;
        // Compared at the time it is stored with: a frame past the end of a non-looping list goes at the length,
        // and only when no frame is there yet, so no two frames share a time.
        const float t = StoredTime(time);
        Entry* entry = new (memory) Entry{t, keyFrame, nullptr, nullptr};
        if (!m_pFirst)
        {
            m_pFirst = m_pLast = entry;
            return true;
        }
        if (t < m_pFirst->time)
        {
            entry->next = m_pFirst;
            m_pFirst->prev = entry;
            m_pFirst = entry;
            return true;
        }
        if (t > m_pLast->time)
        {
            entry->prev = m_pLast;
            m_pLast->next = entry;
            m_pLast = entry;
            return true;
        }
        for (Entry* at = m_pFirst; at; at = at->next)
        {
            if (at->time == t)
                break;
            if (at->time > t)
            {
                entry->next = at;
                entry->prev = at->prev;
                at->prev->next = entry;
                at->prev = entry;
                return true;
            }
        }
        m_Entries.Free(entry);
        return false;
    }

    bool RemoveKeyFrame(T* keyFrame)
    {
        if (!m_pFirst)
            return false;
        Entry* entry = nullptr;
        if (m_pFirst->keyFrame == keyFrame)
        {
            entry = m_pFirst;
            m_pFirst = entry->next;
            if (m_pFirst)
                m_pFirst->prev = nullptr;
            if (m_pCurrent == entry)
                m_pCurrent = m_pFirst;
        }
        else if (m_pLast->keyFrame == keyFrame)
        {
            entry = m_pLast;
            m_pLast = entry->prev;
            m_pLast->next = nullptr;
            if (m_pCurrent == entry)
                m_pCurrent = m_pLast;
        }
        else
        {
            for (Entry* at = m_pFirst->next; at && at != m_pLast; at = at->next)
            {
                if (at->keyFrame == keyFrame)
                {
                    entry = at;
                    break;
                }
            }
            if (!entry)
                return false;
            entry->prev->next = entry->next;
            entry->next->prev = entry->prev;
            if (m_pCurrent == entry)
                m_pCurrent = entry->next;
        }
        m_Entries.Free(entry);
        return true;
    }

    void SetKeyFrameTime(T* keyFrame, float time)
    {
        const float t = StoredTime(time);
        for (Entry* at = m_pFirst; at; at = at->next)
        {
            if (at->time == t)
                return;
        }
        if (RemoveKeyFrame(keyFrame))
            InsertKeyFrame(keyFrame, t);
    }

    // The key frame with the greatest time not above the time; null before the first.
    T* GetKeyFrame(float time)
    {
        if (!m_pFirst || !m_pLast)
            return nullptr;
        if (time < m_pFirst->time)
            return nullptr;
        if (time >= m_pLast->time)
        {
            if (!m_IsLooping)
            {
                m_pCurrent = m_pLast;
                return m_pLast->keyFrame;
            }
            time = WrapTime(time);
        }
        Entry* at = m_pCurrent && m_pCurrent->time < time ? m_pCurrent : m_pFirst->next;
        for (; at; at = at->next)
        {
            if (at->time > time)
            {
                m_pCurrent = at->prev;
                return m_pCurrent->keyFrame;
            }
        }
        m_pCurrent = m_pLast;
        return m_pLast->keyFrame;
    }

    // The key frame in effect and the one after it, and the fraction of the way between them.
    float GetKeyFramesAndAlpha(float time, T** current, T** next)
    {
        if (!current || !next)
            return 0.0f;
        *current = GetKeyFrame(time);
        if (!*current)
        {
            *next = nullptr;
            return 0.0f;
        }
        const float t = WrapTime(time);
        if (m_pCurrent->next)
        {
            *next = m_pCurrent->next->keyFrame;
            const float t0 = m_pCurrent->time;
            const float denominator = m_pCurrent->next->time - t0;
            V_ASSERT(denominator != 0.0);
            return denominator != 0.0f ? (t - t0) / denominator : 0.0f;
        }
        if (!m_IsLooping)
        {
            *next = nullptr;
            return 0.0f;
        }
        *next = m_pFirst->keyFrame;
        const float t0 = m_pLast->time;
        return m_Length - t0 == 0.0f ? 0.0f : (t - t0) / (m_Length - t0);
    }

    T* GetFirst()
    {
        m_pCurrent = m_pFirst;
        return m_pCurrent ? m_pCurrent->keyFrame : nullptr;
    }
    T* GetNext()
    {
        if (!m_pCurrent)
            return nullptr;
        m_pCurrent = m_pCurrent->next;
        if (m_pCurrent)
            return m_pCurrent->keyFrame;
        return m_IsLooping ? GetFirst() : nullptr;
    }
    T* GetKeyFrameAtIndex(uint32_t index)
    {
        Entry* entry = EntryAt(index);
        if (entry)
            m_pCurrent = entry;
        return entry ? entry->keyFrame : nullptr;
    }
    float GetTimeAtIndex(uint32_t index)
    {
        Entry* entry = EntryAt(index);
        if (entry)
            m_pCurrent = entry;
        return entry ? entry->time : 0.0f;
    }
    uint32_t GetNumKeyFrames() const
    {
        uint32_t count = 0;
        for (const Entry* at = m_pFirst; at; at = at->next)
            ++count;
        return count;
    }

private:
    struct Entry
    {
        float time;
        T* keyFrame;
        Entry* next;
        Entry* prev;
    };

    float StoredTime(float time) const
    {
        if (m_IsLooping)
            time = WrapTime(time);
        return time < m_Length ? time : m_Length;
    }

    Entry* EntryAt(uint32_t index) const
    {
        Entry* at = m_pFirst;
        for (uint32_t i = 0; at && i < index; ++i)
            at = at->next;
        return at;
    }

    V_BlockList m_Entries;
    uint32_t m_InitialSize = 0;
    uint32_t m_GrowSize = 0;
    float m_Length = 0.0f;
    bool m_IsLooping = false;
    Entry* m_pFirst = nullptr;
    Entry* m_pLast = nullptr;
    Entry* m_pCurrent = nullptr;
};
