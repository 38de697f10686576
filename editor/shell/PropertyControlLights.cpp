/*
 * Applies an edited row of the Properties bar to one selected light, or to several, and records
 * the edit in the document's history. Both entry points find the active document and its selected
 * lights and lead to ApplyToLight, which edits one light and hands a command to Record. Position X
 * and Y become a move command, while the other rows it handles are recorded as the whole light
 * before and after. The light is edited first and the command built afterwards, so the old state
 * has to be kept ahead of the first write.
 */
#include "editor/shell/PropertyControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/ChangeLightCmd.h"
#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/MoveLightCmd.h"
#include "editor/shell/PropertyPlacement.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

// Returns false when the light has no key frame or the name is taken, and then nothing has been
// recorded. A slot that lights do not handle returns true without a command.
bool CPropertyControl::ApplyToLight(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text,
                                    bool& grouped)
{
    auto& light = static_cast<Editor_Light&>(item);
    V_CopyList<Editor_LightKeyFrame>::Node* pFrameNode = light.GetKeyFrameList().GetHeadNode();
    if (pFrameNode == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pKeyFrame", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // This refers to the light's own first key frame, so the writes below change the light
    // directly.
    Editor_LightKeyFrame& frame = pFrameNode->element;
    // A height edit changes the light's height over the ground too, which a move does not carry back: it is
    // recorded as a change of the whole light.
    if (slot == PROPERTY_POS_X || slot == PROPERTY_POS_Y)
    {
        PropertyPlacement::Move(doc, light, slot, text);
        auto* pCmd = V_NewObject<MoveLightCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&light, &doc);
        Record(doc, pCmd, grouped);
        return true;
    }
    // The copy has to come before the switch, which changes the light in place.
    Editor_Light before;
    before.CopyFrom(light);
    switch (slot)
    {
    case PROPERTY_POS_Z:
        PropertyPlacement::Move(doc, light, slot, text);
        break;
    case PROPERTY_NAME:
        if (!PropertyPlacement::TakeName(doc, light, text))
            return false;
        break;
    case PROPERTY_PRIORITY:
        // The cast keeps the low eight bits: 300 is stored as 44, and SetPriority gets the same
        // 44.
        frame.m_KeyFrameFlag = static_cast<uint8_t>(text.ToInt());
        light.SetPriority(frame.m_KeyFrameFlag);
        break;
    case PROPERTY_RADIUS:
        frame.m_Radius = text.ToFloat();
        break;
    case PROPERTY_CONSTANT_ATTENUATION:
        frame.m_ConstantAttenuation = text.ToFloat();
        break;
    case PROPERTY_LINEAR_ATTENUATION:
        frame.m_LinearAttenuation = text.ToFloat();
        break;
    case PROPERTY_QUADRATIC_ATTENUATION:
        frame.m_QuadraticAttenuation = text.ToFloat();
        break;
    case PROPERTY_INTENSITY:
        frame.m_Intensity = text.ToFloat();
        break;
    case PROPERTY_REACTIONARY:
        // Text other than the two choices leaves the flag as it was.
        if (text == TextOf(u"True") || text == TextOf(u"False"))
            light.SetReactionary(text == TextOf(u"True"));
        break;
    default:
        return true;
    }
    auto* pCmd = V_NewObject<ChangeLightCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, &before, &light);
    Record(doc, pCmd, grouped);
    return true;
}

void CPropertyControl::ApplyLightProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    V_PointerList<Editor_Placeable>& selected = pDoc->m_LightManager.GetSelectedItems();
    // Exactly one light is expected here; none or several raise the assertion and nothing is
    // changed.
    if (selected.GetSize() != 1)
    {
        V_Assert::RaiseAndBreak(u"pKeyFrame", V_THIS_FILE, __LINE__, u"");
        return;
    }
    bool grouped = false;
    if (!ApplyToLight(*pDoc, *selected.GetHeadNode()->element, slot, text, grouped))
        return;
    SetRowText(slot, text);
    pDoc->m_LightManager.ApplyGlobalLights();
    ShowChange(*pDoc, LIGHT_CODE_CHANGED);
}

void CPropertyControl::ApplyLightsProperty(PropertySlot slot, const V_String& text)
{
    if (CMedDoc* pDoc = Editor_Placeable::GetActiveDocument())
        ApplyToSelection(*pDoc, pDoc->m_LightManager.GetSelectedItems(), slot, text, &CPropertyControl::ApplyToLight,
                         slot != PROPERTY_NAME, LIGHT_CODE_CHANGED);
}
