/*
 * Builds walkable meshes from objects' models and looks after a pool of 64 identified slots spread
 * over three lists. The two are separate: CreateWalkableMeshes allocates a new mesh for its caller
 * and takes nothing from the pool, while Init fills the free list and ReleaseWalkableMesh takes a
 * slot out of the in-use list. A mesh belongs to the pool exactly as long as one of the lists
 * holds it, since FreePool deletes whatever it finds there.
 */
#include "editor/objects/Editor_WalkableMeshManager.h"

#include "editor/objects/Editor_Object.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "game/WalkableMesh.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"

namespace
{
constexpr uint32_t kWalkablePoolBlockSize = 128;
constexpr uint32_t kWalkablePoolSlots = 64;
// Bit 2 of a mesh data's flags marks a surface units walk on.
constexpr uint32_t kWalkableMeshFlag = 0x4;
} // namespace

Editor_WalkableMeshManager::Editor_WalkableMeshManager()
{
    // Gives the lists a valid empty state, so that the destructor or a first Init can walk them.
    for (V_PointerList<WalkableMesh>* pList : {&m_FreeMeshes, &m_UsedMeshes, &m_SpareMeshes})
        pList->Init(kWalkablePoolBlockSize, kWalkablePoolBlockSize);
}

Editor_WalkableMeshManager::~Editor_WalkableMeshManager()
{
    FreePool();
}

void Editor_WalkableMeshManager::FreePool()
{
    // The slots are the pool's own; an earlier Init's would otherwise be lost.
    for (V_PointerList<WalkableMesh>* pList : {&m_FreeMeshes, &m_UsedMeshes, &m_SpareMeshes})
    {
        // The lists hold bare pointers, so the meshes are deleted here, while the nodes still lead
        // to them, and the nodes are freed afterwards.
        for (auto* node = pList->GetHeadNode(); node; node = node->next)
            V_DeleteObject(node->element);
        pList->FreeAll();
    }
}

bool Editor_WalkableMeshManager::Init()
{
    FreePool();
    for (V_PointerList<WalkableMesh>* pList : {&m_FreeMeshes, &m_UsedMeshes, &m_SpareMeshes})
        pList->Init(kWalkablePoolSlots, kWalkablePoolSlots);
    for (uint32_t id = 0; id < kWalkablePoolSlots; ++id)
    {
        WalkableMesh* pMesh = V_NewObject<WalkableMesh>(V_THIS_FILE, __LINE__);
        // The identifier is the slot's order of creation, 0 to 63, and is what ReleaseWalkableMesh
        // later searches by.
        pMesh->SetID(id);
        m_FreeMeshes.AddTail(pMesh);
    }
    return true;
}

WalkableMesh* Editor_WalkableMeshManager::CreateWalkableMeshes(Editor_Object& object)
{
    V_Model* pModel = object.GetModel();
    if (pModel == nullptr)
        return nullptr;
    WalkableMesh* pLast = nullptr;
    for (uint32_t index = 0; index < pModel->GetMeshCount(); ++index)
    {
        const V_Mesh* pMesh = pModel->GetMesh(index);
        if (pMesh == nullptr)
            continue;
        if (pMesh->m_pMeshData == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pMeshData", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        // Flags of 0x6 give 0x4 here and the mesh is used; flags of 0x3 give 0 and it is skipped.
        if ((pMesh->m_pMeshData->GetFlags() & kWalkableMeshFlag) == 0)
            continue;
        // Only the last walkable surface is kept; an earlier one would have no owner.
        if (pLast != nullptr)
            V_DeleteObject(pLast);
        pLast = V_NewObject<WalkableMesh>(V_THIS_FILE, __LINE__);
        // Placed by the object's position and rotation as they are at this call; the object's
        // scale is not passed.
        pLast->Create(pMesh->m_pMeshData, &object, object.GetPosition(), object.GetRotation());
    }
    return pLast;
}

WalkableMesh* Editor_WalkableMeshManager::ReleaseWalkableMesh(uint32_t id)
{
    for (auto* node = m_UsedMeshes.GetHeadNode(); node; node = node->next)
        if (node->element->GetID() == id)
        {
            // Read before the node is unlinked, as the node may not be used afterwards. From then
            // on FreePool no longer reaches the mesh and the caller must delete it.
            WalkableMesh* pMesh = node->element;
            m_UsedMeshes.RemoveAt(node);
            return pMesh;
        }
    return nullptr;
}
