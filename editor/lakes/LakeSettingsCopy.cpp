#include "editor/lakes/LakeSettingsCopy.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/LakePropertiesEdit.h"

#include "V_Standard/system/V_Assert.h"

void LakeSettingsCopy::CopyFrom(const Editor_Water& lake)
{
    m_SurfaceColor = lake.m_SurfaceColor;
    m_ScaleFactor = lake.m_ScaleFactorX;
    m_TextureAnimationID = lake.m_TextureAnimationID;
    m_Reflectivity = lake.m_Reflectivity;
    m_Viscosity = lake.m_Viscosity;
    m_BottomStartColor = lake.m_BottomStartColor;
    m_BottomEndColor = lake.m_BottomEndColor;
    m_BottomStartRange = lake.m_BottomStartRange;
    m_BottomEndRange = lake.m_BottomEndRange;
    m_RipplesEnabled = lake.m_RipplesEnabled;
    m_RandomRipples = lake.m_RandomRipples;
    m_RippleDampening = lake.m_RippleDampening;
    m_RippleUpdateInterval = lake.m_RippleUpdateInterval;
    m_HoldsData = true;
}

void LakeSettingsCopy::ApplyTo(Editor_Water& lake) const
{
    lake.SetSurfaceColor(m_SurfaceColor);
    // A copied factor of 0 would make the water's texture scale meaningless: the target keeps its own.
    if (m_ScaleFactor != 0)
        lake.m_ScaleFactorX = lake.m_ScaleFactorY = m_ScaleFactor;
    lake.SetTextureAnimation(m_TextureAnimationID);
    lake.SetReflectivity(m_Reflectivity);
    lake.SetViscosity(m_Viscosity);
    lake.m_BottomStartColor = m_BottomStartColor;
    lake.m_BottomEndColor = m_BottomEndColor;
    lake.m_BottomStartRange = m_BottomStartRange;
    lake.m_BottomEndRange = m_BottomEndRange;
    lake.SetRipplesEnabled(m_RipplesEnabled);
    lake.SetRandomRipples(m_RandomRipples);
    lake.SetRippleDampening(m_RippleDampening);
    lake.SetRippleUpdateInterval(m_RippleUpdateInterval);
}

bool LakeSettingsCopy::Paste(CMedDoc& doc, uint32_t lakeID, Editor_Water& scratch, bool asChild) const
{
    const Editor_Water* pLake = doc.m_WaterManager.FindLake(lakeID);
    if (pLake == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pWater", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    scratch = *pLake;
    ApplyTo(scratch);
    const bool recorded = LakePropertiesEdit::Record(doc, lakeID, *pLake, scratch, asChild);
    // The command keeps its own copy; the scratch lake lets go of the animations it took.
    scratch.Reset();
    return recorded;
}

void LakeSettingsCopy::PasteToAll(CMedDoc& doc, const std::vector<uint32_t>& lakeIDs, Editor_Water& scratch) const
{
    // The first change kept opens the step and the others join it, so one undo takes back the whole paste; a
    // lake that failed must not leave the rest to join whatever step came before.
    bool recorded = false;
    for (const uint32_t lakeID : lakeIDs)
        if (Paste(doc, lakeID, scratch, recorded))
            recorded = true;
    doc.m_WaterManager.RebuildAllLakes();
}
