#pragma once
// The hub of the placed units, buildings, objects, effects, decals and dungeons, and the managers of each kind. The
// object edit mode fills it in; the document starts, clears and frees it with the level.

#include "editor/objects/Editor_Object.h"

#include "V_Standard/V_PointerList.h"

#include <cstdint>

// The placed objects of one kind, sorted by GUID.
class Editor_ObjectManager
{
public:
    Editor_ObjectManager();
    ~Editor_ObjectManager();
    Editor_ObjectManager(const Editor_ObjectManager&) = delete;
    Editor_ObjectManager& operator=(const Editor_ObjectManager&) = delete;

    // Appends every placed jump-link object of the pathing category to the list.
    void CollectJumpLinks(V_PointerList<Editor_Object>& list, uint32_t pathingCategory);
    // The placed item with that GUID, or null.
    Editor_Object* FindItem(uint32_t guid);
    uint32_t GetNumItems() const { return m_Items.GetSize(); }
    // Deletes every placed item.
    void RemoveAll();

    V_PointerList<Editor_Object> m_Items;
};

class Editor_PlaceableObjectsManager
{
public:
    // The placeable object types' tables; run once by the load chain.
    bool Init();
    // When initialised: frees the managers of every kind; nothing otherwise.
    void Free();
    // Removes every placed item of every kind and empties the placement state.
    void Clear();
    // Every building, decal, effect, object, unit and dungeon on the layer.
    void DeleteAllOnLayer(uint32_t terrainLayer);
    // The engine models and effects of the placed items of the layer being edited.
    void UpdateLayerModels(uint32_t terrainLayer);
    bool IsInitialised() const { return m_IsInitialised; }

    Editor_ObjectManager m_UnitManager;
    Editor_ObjectManager m_BuildingManager;
    Editor_ObjectManager m_ObjectManager;

private:
    bool m_IsInitialised = false;
};

// The walkable meshes of placed objects' models.
class Editor_WalkableMeshManager
{
public:
    // Empties its lists and makes its walkable-mesh slots; run once by the load chain.
    bool Init();
};
