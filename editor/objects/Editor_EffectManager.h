#pragma once
// The manager of placed effects: it keeps them sorted by GUID, makes them by their Effects row, and hands out and
// takes back the engine effects of its effects in the document's effect manager; the editor effects only hold their
// handles.

#include "editor/objects/Editor_Effect.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include <cstdint>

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
