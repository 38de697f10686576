#pragma once
// The managers of placed effects and decals: each keeps its items sorted by GUID. Decals are made by type row,
// with a default name of their type; effects by their Effects row.

#include "editor/Editor_PlaceableManager.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"

#include <cstdint>

class Editor_EffectManager : public Editor_PlaceableManager
{
public:
    // A new effect of the Effects row under the GUID, not yet filed.
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    void DeleteItem(Editor_Placeable* pItem) override;
};

class Editor_DecalManager : public Editor_PlaceableManager
{
public:
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    void DeleteItem(Editor_Placeable* pItem) override;
    // A decal of the Decals row on the layer, named "<type name> <n>" and filed; null for a row that is no decal.
    Editor_Decal* CreateDecal(uint32_t typeIndex, uint32_t guid, uint32_t terrainLayer);
};
