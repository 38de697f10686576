#pragma once
// The managers of placed effects and decals: each keeps its items sorted by GUID. Decals are made by type row,
// with a default name of their type; effects by their Effects row. The effect manager hands out and takes back the
// engine effects of its effects in the document's effect manager; the editor effects only hold their handles.

#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include <cstdint>

struct EditorDecalData;
class V_DecalManager;
class V_Terrain;

class Editor_EffectManager : public Editor_PlaceableManager
{
public:
    // Every engine effect goes back to the document's effect manager before its editor effect is deleted.
    void RemoveAll() override;
    // A new effect of the Effects row under the GUID with its engine effect (not started), not yet filed.
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    void DeleteItem(Editor_Placeable* pItem) override;

    // An engine effect of the effect data row in the document's effect manager, bound but not started; null
    // (after its assertion) when the data does not load or the effect pool is used up. Removing the effect gives
    // the data's reference back.
    V_EffectManager::EffectNode CreateEngineEffect(uint32_t effectDataID);
    // The effects of the layer run and are shown from now; the others are stopped and hidden. Effects without an
    // engine effect are passed over.
    void ShowCurrentLayer(uint32_t terrainLayer, uint32_t time);

private:
    void ReleaseEngineEffect(Editor_Effect& effect);
};

class Editor_DecalManager : public Editor_PlaceableManager
{
public:
    // Every engine decal goes back to the document's decal manager before its editor decal is deleted.
    void RemoveAll() override;
    // Decals are made with their layer only: null.
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    void DeleteItem(Editor_Placeable* pItem) override;
    // A decal of the Decals row on the layer with its engine decal filled from the row, named "<type name> <n>"
    // and filed; null (after its assertion) for a layer without ground, a row that is no decal or no free engine
    // decal.
    Editor_Decal* CreateDecal(uint32_t typeIndex, uint32_t guid, uint32_t terrainLayer);
    // Whether the row is a decal and the layer has ground to lay it on: what CreateDecal asks of its arguments.
    bool CanCreateDecal(uint32_t typeIndex, uint32_t terrainLayer) const;
    // The pre-build hook of decals that blend with the clouds: their cloud stage pans with the terrain's clouds.
    static void SetCloudTexturePan(V_Decal* pDecal, uintptr_t terrain);
    // What a Decals row gives an engine decal on a layer's ground, for placed decals and objects' ground decals
    // alike: its material (one of its own for a row without one), its first-stage texture projected from above,
    // the layer's clouds on the second stage of a row that blends with them, a life without fading, the row's
    // sizes, priority and flags.
    static void FillFromRow(CMedDoc& doc, V_Decal& engineDecal, const EditorDecalData& row, uint32_t terrainLayer,
                            V_Terrain& terrain);
    // Gives an engine decal back to its manager, with the material of its own FillFromRow made for it.
    static void ReturnEngineDecal(V_DecalManager& manager, HVDECAL hDecal);

private:
    void FillEngineDecal(Editor_Decal& decal, V_Decal& engineDecal, const EditorDecalData& type,
                         uint32_t terrainLayer, V_Terrain& terrain);
    void ReleaseEngineDecal(Editor_Decal& decal);
};
