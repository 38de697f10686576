#pragma once
// The manager of placed effects: it keeps them sorted by GUID, makes them by their Effects row, and hands out and
// takes back the engine effects of its effects in the document's effect manager; the editor effects only hold their
// handles.

#include "editor/objects/EditorEffectData.h"
#include "editor/objects/EditorObjectData.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include "V_Effects/V_EffectHost.h"

#include <cstdint>
#include <vector>

// The engine takes the level's wind at this share (placed effects and the document's wind alike).
inline constexpr float kEffectWindScale = 0.05f;

class Editor_EffectManager : public Editor_PlaceableManager
{
public:
    // Loads the Effects table; false when it cannot be loaded.
    bool Initialize(CMedDoc* pDoc) override;
    // Frees the type records and gives every engine effect back.
    bool Shutdown() override;
    // The Effects rows; the table and all of its six columns are required.
    bool LoadEffectTable();
    uint32_t GetNumEffectDatas() const { return static_cast<uint32_t>(m_EffectData.size()); }
    // Null (after its assertion) past the table.
    const EditorEffectData* GetEffectData(uint32_t effectIndex) const;
    // The objects panel's item data of an Effects row; null past the table.
    const EditorObjectKey* GetTreeItem(uint32_t row) const;
    // The statistics block "Effects": a line per present row with the number of placed effects of it.
    void WriteStats(V_LogFile& log) const;

    // Every engine effect goes back to the document's effect manager before its editor effect is deleted, and the
    // preview goes with its own.
    void RemoveAll() override;
    // CreateEffect.
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    // A new effect of the Effects row under the GUID with its engine effect (not started), named after the row
    // with the first free number and filed; null (after its assertion) for a row the table lacks.
    Editor_Effect* CreateEffect(uint32_t typeIndex, uint32_t guid);
    // The placement preview of the row, its engine effect started at the origin in the preview effect manager; the
    // previous preview goes first. False, without a preview, for row -1 or one the table lacks.
    bool CreateTempEffect(uint32_t typeIndex);
    Editor_Effect* GetTempEffect() const { return m_pTempEffect; }
    // The preview goes, with its engine effect.
    void ReleaseTempEffect();
    // Where previews run: the 3D view's own effect manager, else the document's.
    void SetPreviewEffectManager(V_EffectManager* pManager) { m_pPreviewEffectManager = pManager; }
    // False when the item is an effect closer than 2.0 to another effect in view on its layer; other kinds pass.
    bool IsPlacementFree(const Editor_Placeable* pItem) const;
    // Box selection by the unit sphere round each effect.
    void SelectInRect(const RECT& rect, bool additive);
    void DeleteItem(Editor_Placeable* pItem) override;

    // An engine effect of the effect data row in the document's effect manager, bound but not started; null when
    // the data does not load or the effect pool is used up, after an assertion unless report is false (a level's
    // import keeps such an effect without an engine effect). Removing the effect gives the data's reference back.
    V_EffectManager::EffectNode CreateEngineEffect(uint32_t effectDataID, bool report = true);
    // The effects of the layer run and are shown from now; the others are stopped and hidden. Effects without an
    // engine effect are passed over.
    void ShowCurrentLayer(uint32_t terrainLayer, uint32_t time);

    // What the engine's effects ask of the world, answered from the active document's level: the terrain and lakes
    // of the layer being edited, its wind and the sun of the top layer. Initialize installs them into the effect
    // host for the rest of the process.
    struct CollisionQuery
    {
        V_Vector m_Start;
        V_Vector m_End;
        V_Vector m_Contact;
        V_Vector m_Normal;
        float m_Radius = 0.0f;
        // Where along the move the contact lies, 0..1; 1 when the sphere round the end point already touches.
        float m_Fraction = 0.0f;
        // 8 on water, else the value of the terrain's composition type at the contact.
        uint32_t m_SurfaceCode = 0;
    };
    static constexpr uint32_t kWaterSurfaceCode = 8;
    // True when the sphere round the end point or the move meets the ground or a lake; the nearer of the two is
    // taken, and its contact is pushed out along the normal by the radius.
    static bool CollideCallback(CollisionQuery& query);
    // Height of the point above the ground or water surface, less the offset and 0.01; points off the map are
    // measured 0.01 inside its edge.
    static float HeightCallback(const V_Vector& point, float offset, uint32_t hostGroup);
    // Straight up over water or without ground, else the ground's normal.
    static void GroundNormalCallback(const V_Vector& point, V_Vector& normal, uint32_t hostGroup);
    static void WindCallback(const V_Vector& point, V_Vector& wind, uint32_t hostGroup);
    static void SunLightCallback(V_Vector& direction, V_Color& color);
    static bool PointQueryCallback(const V_Vector& position);
    static void LightLayerCallback(uint32_t terrainLayer, V_LightHandle hLight);
    static void InstallWorldCallbacks();

private:
    static bool EngineCollisionHook(V_EffectCollisionTest& test);
    void ReleaseEngineEffect(Editor_Effect& effect);
    V_EffectManager* GetPreviewEffectManager() const;

    Editor_Effect* m_pTempEffect = nullptr;
    V_EffectManager::EffectNode m_hTempEffect = nullptr;
    V_EffectManager* m_pPreviewEffectManager = nullptr;

    std::vector<EditorEffectData> m_EffectData;
    std::vector<EditorObjectKey> m_TreeItems;
};
