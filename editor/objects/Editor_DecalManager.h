#pragma once
// The manager of placed decals: it keeps them sorted by GUID, makes them and the placement preview from the rows of
// the Decals table with an engine decal each from the document's decal manager, and gives those back when a decal
// goes. Every frame it lists the decals in view, draws their selection boxes and shows the current layer's decals
// only; it also selects by rectangle, refuses overlapping placements on one layer and counts the decals per type.

#include "editor/objects/EditorObjectData.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include "win32/Win32Types.h"

#include <cstdint>
#include <vector>

struct EditorDecalData;
class V_DecalManager;
class V_LogFile;
class V_Terrain;

class Editor_DecalManager : public Editor_PlaceableManager
{
public:
    ~Editor_DecalManager() override;

    // True at once when initialised already; otherwise keeps the document and takes the Decals rows.
    bool Initialize(CMedDoc* pDoc) override;
    // False when not initialised. Otherwise drops the rows and the preview (its engine decal goes back as well),
    // then every decal.
    bool Shutdown() override;
    // Every engine decal goes back to the document's decal manager before its editor decal is deleted.
    void RemoveAll() override;
    // Decals are made with their layer only: null.
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    void DeleteItem(Editor_Placeable* pItem) override;
    // The selection boxes of the decals in view on the current layer.
    void DrawItems() override;

    // The document's Decals rows, which the database loaded: false while the database is not open.
    bool LoadDecalTable();
    // The record of a row; null (after its assertion) past the table.
    const EditorDecalData* GetDecalData(uint32_t row) const;
    // The record of a row the table holds; null, without an assertion, past the table or for a row it lacks.
    const EditorDecalData* FindDecalData(uint32_t row) const;
    uint32_t GetNumDecalDatas() const { return m_NumEditorDecalDatas; }
    // What the objects panel's tree item of a row carries: {decal, row}; null past the table.
    const EditorObjectKey* GetTreeItem(uint32_t row) const;

    // A decal of the row on the layer with its engine decal filled from the row, named "<type name> <n>" and
    // filed; null (after its assertion) for a layer without ground, a row that is no decal or no free engine decal.
    Editor_Decal* CreateDecal(uint32_t typeIndex, uint32_t guid, uint32_t terrainLayer);
    // Whether the row is a decal and the layer has ground to lay it on: what CreateDecal asks of its arguments.
    bool CanCreateDecal(uint32_t typeIndex, uint32_t terrainLayer) const;
    // Replaces the placement preview by one of the row on the current layer's ground; false when no preview exists
    // afterwards (row -1, no ground, a row that is no decal, no free engine decal).
    bool CreateTempDecal(uint32_t row);
    // The preview goes, with its engine decal.
    void ReleaseTempDecal();
    Editor_Decal* GetTempDecal() const { return m_pTempDecal; }

    // The decals in view this frame, in GUID order, whatever their layer.
    void BuildVisibleList();
    // Each placed decal's engine decal is drawn exactly when the decal lies on the current layer.
    void ShowCurrentLayer();
    // Box selection among the unlocked decals in view on the current layer; the others keep their selection, and
    // without the additive flag the ones the rectangle misses are deselected.
    void SelectInRect(const RECT& rect, bool additive);
    // False when the placeable is a decal whose box overlaps, in plan, that of another decal in view on its layer.
    bool IsPlacementFree(const Editor_Placeable* pItem) const;
    // The statistics block: "Decals", forty dashes, "<count> <enum name>" per loaded row, and an empty line.
    void WriteStats(V_LogFile& log) const;

    // The pre-build hook of decals that blend with the clouds: their cloud stage pans with the terrain's clouds.
    static void SetCloudTexturePan(V_Decal* pDecal, uintptr_t terrain);
    // What a Decals row gives an engine decal on a layer's ground, for placed decals, the preview and objects'
    // ground decals alike: its material (one of its own for a row without one), its first-stage texture projected
    // from above, the layer's clouds on the second stage of a row that blends with them, a life without fading,
    // the row's sizes, priority and flags. A placed decal skips the engine's view test (the editor decides every
    // frame whether it is drawn); the preview keeps it and shows no clouds underground.
    static void FillFromRow(CMedDoc& doc, V_Decal& engineDecal, const EditorDecalData& row, uint32_t terrainLayer,
                            V_Terrain& terrain, bool isPreview = false);
    // Gives an engine decal back to its manager, with the material of its own FillFromRow made for it.
    static void ReturnEngineDecal(V_DecalManager& manager, HVDECAL hDecal);

protected:
    // A decal meets the ray with its box.
    bool ItemsTestRays() const override { return true; }

private:
    // The engine terrain of a layer's editor terrain; null (after the assertion naming what is missing) without.
    V_Terrain* FindLayerGround(uint32_t terrainLayer) const;
    // A new editor decal of the row with a fresh engine decal filled from it; null (after "hDecal") when none is
    // free.
    Editor_Decal* MakeDecal(uint32_t row, const EditorDecalData& type, uint32_t terrainLayer, V_Terrain& terrain,
                            bool isPreview);
    void ReleaseEngineDecal(Editor_Decal& decal);
    void ClearTypes();

    // The placement preview, owned; it is in no list and not in the culler.
    Editor_Decal* m_pTempDecal = nullptr;
    // The document's records of the Decals rows (not a copy of its own).
    const EditorDecalData* m_pEditorDecalData = nullptr;
    uint32_t m_NumEditorDecalDatas = 0;
    std::vector<EditorObjectKey> m_TreeItems;
};
