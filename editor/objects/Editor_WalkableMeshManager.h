#pragma once
// The walkable surfaces of placed objects' models, and the document's pool of walkable-mesh slots that surfaces
// handed back by identifier come from.

#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class Editor_Object;
class WalkableMesh;

class Editor_WalkableMeshManager
{
public:
    Editor_WalkableMeshManager();
    ~Editor_WalkableMeshManager();
    Editor_WalkableMeshManager(const Editor_WalkableMeshManager&) = delete;
    Editor_WalkableMeshManager& operator=(const Editor_WalkableMeshManager&) = delete;

    // Empties the pool and fills it again with the free slots 0 to 63; run by the load chain.
    bool Init();
    // The walkable mesh of the object's model, placed with the object; null when the model has none. Of several
    // walkable meshes the last is kept.
    WalkableMesh* CreateWalkableMeshes(Editor_Object& object);
    // The slot in use with the identifier, unlinked from the pool's in-use list and now the caller's; null (nothing
    // changed) when none in use has it.
    WalkableMesh* ReleaseWalkableMesh(uint32_t id);

    uint32_t GetNumFreeMeshes() const { return m_FreeMeshes.GetSize(); }
    uint32_t GetNumUsedMeshes() const { return m_UsedMeshes.GetSize(); }

private:
    // Deletes the slots the pool holds and empties its lists.
    void FreePool();

    V_PointerList<WalkableMesh> m_FreeMeshes;
    V_PointerList<WalkableMesh> m_UsedMeshes;
    V_PointerList<WalkableMesh> m_SpareMeshes;
};
