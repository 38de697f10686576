/*
 * Keeps one effect data handle for each effect attachment of a model, obtained from one source
 * that is reached through a static pointer. CreateEffectDataHandles fills the array in attachment
 * order, GetEffectDataHandle reads it by attachment index, and ReleaseEffectDataHandles gives the
 * handles back and frees the array. While no source is set, acquiring yields null, so users of a
 * handle must expect null.
 */
#include "v_modelsystem/data/V_ModelData.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

V_ModelEffectDataSource* V_ModelData::s_pEffectDataSource = nullptr;

V_ModelEffectDataHandle V_ModelData::AcquireEffectData(const V_EffectAttachment& attachment)
{
    if (!s_pEffectDataSource)
        return nullptr;
    if (attachment.IsUsingIDs())
        return s_pEffectDataSource->AcquireEffectData(attachment.GetResourceID());
    V_PathName fileName;
    attachment.GetFileName(fileName);
    return s_pEffectDataSource->AcquireEffectData(fileName);
}

void V_ModelData::ReleaseEffectData(V_ModelEffectDataHandle hEffectData)
{
    if (hEffectData && s_pEffectDataSource)
        s_pEffectDataSource->ReleaseEffectData(hEffectData);
}

void V_ModelData::CreateEffectDataHandles()
{
    // Spelled out: the macro would show NULL expanded.
    if (m_pEffectDataHandles)
    {
        V_Assert::RaiseAndBreak(u"m_pEffectDataHandles == NULL", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Set before the empty case returns, so a model without attachments also counts as holding its
    // handles, although the array stays null.
    m_AreEffectDataHandlesHeld = true;
    if (m_EffectAttachmentCount == 0)
        return;
    m_pEffectDataHandles = V_NewArray<V_ModelEffectDataHandle>(m_EffectAttachmentCount, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_EffectAttachmentCount; ++i)
        m_pEffectDataHandles[i] = AcquireEffectData(m_pEffectAttachments[i]);
}

void V_ModelData::ReleaseEffectDataHandles()
{
    if (m_pEffectDataHandles)
    {
        // The loop runs over the current attachment count, so that count must not change between
        // creating and releasing the handles.
        for (uint32_t i = 0; i < m_EffectAttachmentCount; ++i)
            ReleaseEffectData(m_pEffectDataHandles[i]);
        V_FreeArray(m_pEffectDataHandles);
    }
    m_pEffectDataHandles = nullptr;
    m_AreEffectDataHandlesHeld = false;
}

V_ModelEffectDataHandle V_ModelData::GetEffectDataHandle(uint32_t index) const
{
    V_ASSERT(index < m_EffectAttachmentCount);
    V_ASSERT(m_pEffectDataHandles);
    return index < m_EffectAttachmentCount && m_pEffectDataHandles ? m_pEffectDataHandles[index] : nullptr;
}
