/*
 * Edits the tool scripts and event markers of a model, together with the one buffer that holds the
 * compiled code of its scripts. Each script event names its part of that buffer by offset and
 * length, and animation variants refer to scripts and markers by index. Removing an entry
 * therefore has to repair whatever pointed past it: offsets into the buffer for scripts, and the
 * indices in the variants for both. Adding code and adding the event that uses it are separate
 * calls.
 */
#include "v_modelsystem/data/V_ModelData.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace Arrays = V_ModelDataArrays;

void V_ModelData::SetToolScript(uint32_t scriptIndex, const V_ToolScriptEvent& script)
{
    V_ASSERT(scriptIndex < m_ToolScriptCount);
    if (scriptIndex < m_ToolScriptCount)
        m_pToolScripts[scriptIndex] = script;
}

// Adds only the event. Its code has to be put in the buffer by AppendToolScriptCode, which gives
// the offset the event needs.
void V_ModelData::AddToolScript(const V_ToolScriptEvent& script)
{
    V_ASSERT(m_pToolScripts || m_ToolScriptCount == 0);
    Arrays::Append(m_pToolScripts, m_ToolScriptCount, script);
}

void V_ModelData::RemoveToolScript(uint32_t scriptIndex)
{
    V_ASSERT(scriptIndex < m_ToolScriptCount);
    if (scriptIndex >= m_ToolScriptCount)
        return;
    // Copied first, because the entry is gone from the array by the time the offsets of the others
    // are corrected.
    const uint32_t offset = m_pToolScripts[scriptIndex].GetOffset();
    const uint32_t length = m_pToolScripts[scriptIndex].GetLength();
    if (length > 0)
        RemoveToolScriptCode(offset, length);
    else
        V_ASSERT(length > 0);
    Arrays::Remove(m_pToolScripts, m_ToolScriptCount, scriptIndex);
    // Code behind the removed piece has moved down by its length. With scripts at offsets 0, 4 and
    // 10 of lengths 4, 6 and 2, removing the second shrinks the buffer from 12 to 6 bytes and
    // moves the third to offset 4.
    for (uint32_t script = 0; script < m_ToolScriptCount; ++script)
    {
        V_ToolScriptEvent& event = m_pToolScripts[script];
        if (event.GetOffset() > offset)
        {
            event.SetOffset(event.GetOffset() - length);
            V_ASSERT(event.GetOffset() < m_ToolScriptCompiledBufferSize);
        }
    }
    // A variant that ran the removed script no longer lists it; later scripts move down.
    ForEachVariant(
        [&](V_AnimationData& variant)
        {
            // Runs from the end, so that removing an entry does not shift those still to be
            // visited. After script 2 is removed, a variant listing 1, 2, 4 lists 1, 3.
            for (uint32_t i = variant.GetToolScriptCount(); i-- > 0;)
            {
                const uint32_t script = variant.GetToolScriptIndex(i);
                if (script == scriptIndex)
                    variant.RemoveToolScript(i);
                else if (script > scriptIndex)
                    variant.SetToolScriptIndex(i, script - 1);
            }
        });
}

// Returns false and leaves the offset untouched for null or empty code, or when the new size would
// not fit in 32 bits. Appending 4 bytes to a buffer of 10 gives offset 10 and size 14.
bool V_ModelData::AppendToolScriptCode(const uint8_t* pCode, uint32_t length, uint32_t& offset)
{
    if (!pCode || length == 0 || length > UINT32_MAX - m_ToolScriptCompiledBufferSize)
        return false;
    uint8_t* pBuffer = V_NewArray<uint8_t>(m_ToolScriptCompiledBufferSize + length, V_THIS_FILE, __LINE__);
    if (m_pToolScriptCompiledBuffer)
        std::memcpy(pBuffer, m_pToolScriptCompiledBuffer, m_ToolScriptCompiledBufferSize);
    std::memcpy(pBuffer + m_ToolScriptCompiledBufferSize, pCode, length);
    offset = m_ToolScriptCompiledBufferSize;
    // Freed only after both copies, so the code passed in may itself lie in the old buffer.
    V_FreeArray(m_pToolScriptCompiledBuffer);
    m_pToolScriptCompiledBuffer = pBuffer;
    m_ToolScriptCompiledBufferSize += length;
    return true;
}

void V_ModelData::RemoveToolScriptCode(uint32_t offset, uint32_t length)
{
    V_ASSERT(length > 0);
    V_ASSERT(m_pToolScriptCompiledBuffer);
    V_ASSERT(( offset + length ) <= m_ToolScriptCompiledBufferSize);
    // Compares by subtraction, because offset plus length could wrap around and look small enough.
    if (length == 0 || !m_pToolScriptCompiledBuffer || offset > m_ToolScriptCompiledBufferSize ||
        length > m_ToolScriptCompiledBufferSize - offset)
        return;
    uint8_t* pBuffer = nullptr;
    const uint32_t size = m_ToolScriptCompiledBufferSize - length;
    if (size > 0)
    {
        pBuffer = V_NewArray<uint8_t>(size, V_THIS_FILE, __LINE__);
        std::memcpy(pBuffer, m_pToolScriptCompiledBuffer, offset);
        // Closes the gap: cutting 3 bytes at offset 4 out of 10 keeps bytes 0 to 3 and moves bytes
        // 7 to 9 to position 4. When nothing remains, the buffer becomes null.
        std::memcpy(pBuffer + offset, m_pToolScriptCompiledBuffer + offset + length, size - offset);
    }
    V_FreeArray(m_pToolScriptCompiledBuffer);
    m_pToolScriptCompiledBuffer = pBuffer;
    m_ToolScriptCompiledBufferSize = size;
}

// Returns the number of bytes copied. The destination must hold the whole requested length, even
// if less is available: asking for 5 bytes at offset 8 of 10 copies 2, but needs room for 5.
uint32_t V_ModelData::GetToolScriptCode(uint32_t offset, uint32_t length, uint8_t* pDest, uint32_t destSize) const
{
    if (!m_pToolScriptCompiledBuffer || destSize < length || offset > m_ToolScriptCompiledBufferSize)
        return 0;
    const uint32_t copied = std::min(length, m_ToolScriptCompiledBufferSize - offset);
    std::memcpy(pDest, m_pToolScriptCompiledBuffer + offset, copied);
    return copied;
}

void V_ModelData::SetEventMarker(uint32_t eventIndex, const V_EventMarker& marker)
{
    V_ASSERT(eventIndex < m_EventMarkerCount);
    if (eventIndex < m_EventMarkerCount)
        m_pEventMarkers[eventIndex] = marker;
}

void V_ModelData::AddEventMarker(const V_EventMarker& marker)
{
    V_ASSERT(m_pEventMarkers || m_EventMarkerCount == 0);
    Arrays::Append(m_pEventMarkers, m_EventMarkerCount, marker);
}

void V_ModelData::RemoveEventMarker(uint32_t eventIndex)
{
    V_ASSERT(eventIndex < m_EventMarkerCount);
    if (eventIndex >= m_EventMarkerCount)
        return;
    Arrays::Remove(m_pEventMarkers, m_EventMarkerCount, eventIndex);
    // Markers have no code buffer, so only the variants need repair: entries for the removed
    // marker go, and higher indices drop by one.
    ForEachVariant(
        [&](V_AnimationData& variant)
        {
            for (uint32_t i = variant.GetEventMarkerCount(); i-- > 0;)
            {
                const uint32_t marker = variant.GetEventMarkerIndex(i);
                if (marker == eventIndex)
                    variant.RemoveEventMarker(i);
                else if (marker > eventIndex)
                    variant.SetEventMarkerIndex(i, marker - 1);
            }
        });
}
