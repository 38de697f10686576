#pragma once
// The lake panel's copy buffer: thirteen settings of one lake (not its name, level, layer, shape, bump animation or
// detail level), pasted onto one lake or onto every listed lake as undoable property changes.

#include "V_Standard/math/V_Color.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Editor_Water;

class LakeSettingsCopy
{
public:
    void CopyFrom(const Editor_Water& lake);
    // Into a copy of a lake that has no water, so the setters only store (the reflectivity keeps to 0..1).
    void ApplyTo(Editor_Water& lake) const;
    // The buffer onto the lake through the scratch lake: one history step, or a child of the current one. False
    // when nothing was recorded.
    bool Paste(CMedDoc& doc, uint32_t lakeID, Editor_Water& scratch, bool asChild) const;
    // Onto each lake of the list as one history step, then every lake built again; a listed lake that is gone is
    // reported and passed over.
    void PasteToAll(CMedDoc& doc, const std::vector<uint32_t>& lakeIDs, Editor_Water& scratch) const;

    V_Color m_SurfaceColor;
    uint32_t m_ScaleFactor = 0;
    int32_t m_TextureAnimationID = -1;
    float m_Reflectivity = 0.0f;
    float m_Viscosity = 0.0f;
    V_Color m_BottomStartColor;
    V_Color m_BottomEndColor;
    float m_BottomStartRange = 0.0f;
    float m_BottomEndRange = 0.0f;
    bool m_RipplesEnabled = false;
    bool m_RandomRipples = false;
    float m_RippleDampening = 0.0f;
    uint32_t m_RippleUpdateInterval = 0;
    bool m_HoldsData = false;
};
