// How a placed object shows itself in the 3D view: its models in their tint, the clouds of its ground on types that
// show them, and the Objects mode's unlit overlays (boxes, walkable meshes, light lines, joint markers).

#include "editor/objects/Editor_Object.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_ActualLight.h"
#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/WalkableMesh.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Terrain/V_Terrain.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

namespace
{
// A locked object with Show Locked Items: green, half see-through.
const V_ColorFloat kObjectLockedTint(0.0f, 0.75f, 0.0f, 0.5f);
// The same stage index is used on both sides: PanClouds reads the pan from this stage of the
// terrain material and writes it to this stage of the model, so the two must stay equal.
constexpr uint32_t kObjectCloudStage = 1;

// The identifier of an engine light the editor handed out; false (after its assertion) without one.
bool ObjectLightID(const V_Light* pLight, uint16_t& lightID)
{
    if (pLight == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualLight", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // The downcast is unchecked, so a light passed in here must be an Editor_ActualLight.
    lightID = static_cast<const Editor_ActualLight*>(pLight)->GetLightID();
    return true;
}

// Overlays show their vertex colours whatever the lights: lighting off and the default material, from the
// identity; the lighting comes back when the scope ends.
class ObjectOverlayScope
{
public:
    // The value returned here is what the destructor hands back, so an overlay drawn while
    // lighting was already off leaves it off.
    ObjectOverlayScope() : m_Lighting(V_Rasterizer::EnableLighting(false))
    {
        V_Rasterizer::SetDefaultMaterial();
        V_Rasterizer::SetWorldMatrix(V_Matrix());
    }
    // Only the lighting is put back. The default material and the world matrix stay as the scope
    // left them, so code that sets another matrix inside the scope resets it itself.
    ~ObjectOverlayScope() { V_Rasterizer::EnableLighting(m_Lighting); }
    ObjectOverlayScope(const ObjectOverlayScope&) = delete;
    ObjectOverlayScope& operator=(const ObjectOverlayScope&) = delete;

private:
    bool m_Lighting;
};
} // namespace

void Editor_Object::Draw()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        // Without a document there are no settings to read: the model alone, as it stands.
        DrawModel(GetTickCount());
        return;
    }
    // The pan goes onto the model before the loop below draws it; set later, it would show one
    // draw late.
    if (m_pTypeData != nullptr && m_pTypeData->m_ShowsClouds)
        PanClouds(*pDoc);

    V_Matrix world;
    // Rotation and position only: the scale is not part of this matrix.
    world.SetRotationAndTranslation(m_Rotation, m_Position);
    // One time for all the models, so that roof and walls animate in step with the main model.
    const uint32_t now = GetTickCount();
    // The locked tint replaces the object's own tint and is not blended with it.
    const V_ColorFloat color = ShowsLockedTint(*pDoc) ? kObjectLockedTint : V_ColorFloat(m_TintColor);
    // A part switched off in the document becomes a null entry, which the loop skips like a model
    // that was never set.
    V_Model* const models[] = {m_pModel, pDoc->m_DrawRoomRoofs ? m_pRoofModel : nullptr,
                               pDoc->m_DrawRoomWalls ? m_pWallModel : nullptr};
    for (V_Model* pModel : models)
    {
        if (pModel == nullptr)
            continue;
        pModel->UpdateEx(now, world, false);
        pModel->SetColor(0, color, true);
        pModel->Draw();
    }
    DrawOverlays(*pDoc);
}

bool Editor_Object::ShowsLockedTint(const CMedDoc& doc) const
{
    return doc.m_ShowLockedItems && IsLocked();
}

void Editor_Object::DrawOverlays(CMedDoc& doc)
{
    const bool selectMode = doc.m_PlaceSelectMode == PLACEABLE_SELECT_SUBMODE;
    const bool objectsMode = doc.m_EditMode == EDITMODE_OBJECTS && selectMode;
    const bool lightOverlays = (doc.m_EditMode == EDITMODE_OBJECTS || doc.m_EditMode == EDITMODE_LIGHTS) && selectMode;
    const bool walkable = m_pWalkableMesh != nullptr && doc.m_ShowWalkableMeshes;
    // Walkable meshes show in every edit mode, whereas the boxes and light lines also need the
    // select submode. Returning here leaves the render state untouched for an object without
    // overlays.
    if (!objectsMode && !lightOverlays && !walkable)
        return;

    ObjectOverlayScope overlay;
    V_BBox footprint;
    GetFootprintBox(footprint);
    if (walkable)
        m_pWalkableMesh->Draw();
    if (objectsMode)
    {
        // The first match wins, and a lock rules out all colours but white. An unlocked object
        // both highlighted and selected gets green; the same object locked gets white.
        const bool locked = IsLocked();
        const V_Color* pColor = nullptr;
        if (!IsVisible() && !locked)
            pColor = &V_COLOR_RED;
        else if (IsHighlighted() && !locked)
            pColor = &V_COLOR_GREEN;
        else if (m_IsColliding && !locked)
            pColor = &V_COLOR_YELLOW;
        else if (IsSelected())
            pColor = &V_COLOR_WHITE;
        if (pColor != nullptr)
            V_RUTBox::DrawWire(footprint, *pColor);
        if (IsHighlighted())
            V_Trace::WriteString(m_Name, u"Editor_Object::Draw", V_THIS_FILE, __LINE__);
    }
    if (!lightOverlays)
        return;
    // Collision comes first: with both options on, a selected object that collides shows its
    // yellow collision box and no light lines.
    if (doc.m_ShowCollidingObjects && m_IsColliding)
    {
        V_BBox collision;
        GetCollisionBox(collision);
        V_RUTBox::DrawWire(collision, V_COLOR_YELLOW);
    }
    else if (doc.m_ShowCollidingLights && IsSelected())
    {
        V_RUTBox::DrawWire(footprint, V_COLOR_WHITE);
        DrawLightLines(doc);
    }
    // Stands apart from the chain above, so a highlighted object gets its green box even when the
    // collision box or the white box was drawn.
    if (doc.m_ShowCollidingLights && IsHighlighted())
        V_RUTBox::DrawWire(footprint, V_COLOR_GREEN);
}

void Editor_Object::DrawLightLines(CMedDoc& doc)
{
    for (auto* node = doc.m_LightManager.GetVisibleItems().GetHeadNode(); node; node = node->next)
    {
        const auto* pLight = static_cast<const Editor_Light*>(node->element);
        const V_LightHandle hLight = pLight->GetActualLight();
        uint16_t lightID = 0;
        // The ID is filled before HasLight reads it. A light without an actual light raises the
        // assertion and gets no line.
        if (ObjectLightID(hLight != V_INVALID_HANDLE ? hLight->element : nullptr, lightID) && HasLight(lightID))
            V_RUTLine::DrawBlended(m_Position, pLight->GetPosition(), V_COLOR_WHITE, V_COLOR_RED);
    }
    V_CopyList<V_Light*> effectLights;
    effectLights.Init(8, 8);
    for (auto* node = doc.m_EditorObjectManager.m_EffectManager.GetVisibleItems().GetHeadNode(); node;
         node = node->next)
    {
        const auto* pEffect = static_cast<const Editor_Effect*>(node->element);
        pEffect->CollectLights(effectLights);
        for (auto* light = effectLights.GetHeadNode(); light; light = light->next)
        {
            uint16_t lightID = 0;
            if (ObjectLightID(light->element, lightID) && HasLight(lightID))
            {
                V_RUTLine::DrawBlended(m_Position, pEffect->GetPosition(), V_COLOR_WHITE, V_COLOR_RED);
                // Each line of an effect ends at the effect's position, not at the single light,
                // so one matching light is enough and further ones would repeat the same line.
                break;
            }
        }
    }
}

void Editor_Object::PanClouds(CMedDoc& doc)
{
    // Without cloud ground the model keeps the texture transform it had.
    const Editor_Terrain* pEditorTerrain = CloudGround(doc);
    if (pEditorTerrain == nullptr)
        return;
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    const V_Material* pMaterial = pTerrain->GetDrawPassMaterial(0);
    if (pMaterial == nullptr)
        return;
    V_Matrix pan;
    // A two-part texture coordinate counts as (u, v, 1), so a shift sits in the matrix's third
    // row, elements 8 and 9. With a pan of 0.1, u = 0.25 becomes 0.35.
    pan.m[8] = pMaterial->GetTexturePanU(kObjectCloudStage);
    pan.m[9] = pMaterial->GetTexturePanV(kObjectCloudStage);
    if (m_pModel != nullptr)
        m_pModel->SetTextureTransform(kObjectCloudStage, pan, true);
}

void Editor_Object::DrawJoint(uint32_t jointIndex, const V_Color& color)
{
    if (m_pModel == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModel", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The index is unsigned, so a negative joint index converted to it is caught here too: -1
    // becomes 4294967295.
    if (jointIndex >= m_pModel->GetJointCount())
    {
        V_Assert::RaiseAndBreak(u"jointIndex < totalJoints", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_Quat rotation;
    m_pModel->GetJointOriginalRotation(jointIndex, rotation);
    V_Vector position;
    m_pModel->GetJointPosition(position, jointIndex, true);
    V_Matrix world;
    // The joint's place within the model comes first, then the object's place in the world. A
    // joint at (0, 0, 2) of an unturned object at (10, 0, 0) lands at (10, 0, 2).
    world.Multiply(V_Matrix(position, rotation), V_Matrix(m_Position, m_Rotation));
    ObjectOverlayScope overlay;
    // Has to follow the scope's construction, which sets the world matrix to the identity.
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawWire(1.0f, color, 8, 6, 12);
    // The scope's end does not restore the matrix, and boxes and lines drawn later in world
    // coordinates would otherwise be moved to the joint.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
}
