/*
 * Hands out shared model data by path or by archive ID, and keeps the arrays in which animated
 * vertices are built on the processor. Each getter passes the base class a lambda that knows how
 * to load its own data type, so the lookup itself stays in V_SharedDataManager. Init of the mesh
 * manager has to come before mesh requests, because the mesh loaders are given the vertex layout
 * it stores. Shutdown drops the shared data as well as the arrays, layout and drawer.
 */
#include "v_modelsystem/data/V_ModelDataManagers.h"

#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
template <typename T> T* MeshWorkingArray(uint32_t count)
{
    return V_NewArray<T>(count, V_THIS_FILE, __LINE__);
}
} // namespace

V_WeightData* V_WeightDataManager::GetWeightData(const V_PathName& path)
{
    return GetByName(path, [](V_WeightData& data, const char16_t* pPath) { return data.LoadFromFile(pPath); });
}

V_WeightData* V_WeightDataManager::GetWeightData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive)
{
    // The lambda captures the ID and archive handle by reference, so it is valid only during this
    // call and must not be stored.
    return GetByID(resourceID, [&](V_WeightData& data) { return data.LoadFromArchive(resourceID, hArchive); });
}

void V_WeightDataManager::FillBuffers()
{
    ForEach([](V_WeightData& data) { data.RefillBlendBuffer(); });
}

void V_WeightDataManager::DebugDump() const
{
    V_SharedDataManager::DebugDump(u"DebugDump_WeightDataManager_", u"Weight data count: ");
}

V_SkeletonData* V_SkeletonDataManager::GetSkeletonData(const V_PathName& path)
{
    return GetByName(path, [](V_SkeletonData& data, const char16_t* pPath) { return data.LoadFromFile(pPath); });
}

V_SkeletonData* V_SkeletonDataManager::GetSkeletonData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive)
{
    return GetByID(resourceID, [&](V_SkeletonData& data) { return data.LoadFromArchive(resourceID, hArchive); });
}

void V_SkeletonDataManager::DebugDump() const
{
    V_SharedDataManager::DebugDump(u"DebugDump_SkeletonDataManager_", u"Skeleton data count: ");
}

V_ModelData* V_ModelDataManager::GetModelData(const V_PathName& path)
{
    return GetByName(path, [](V_ModelData& data, const char16_t* pPath) { return data.LoadFromFile(pPath); });
}

V_ModelData* V_ModelDataManager::GetModelData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive)
{
    return GetByID(resourceID, [&](V_ModelData& data) { return data.LoadFromArchive(resourceID, hArchive); });
}

void V_ModelDataManager::DebugDump() const
{
    V_SharedDataManager::DebugDump(u"DebugDump_ModelDataManager_", u"ModelData Count : ");
}

void V_MeshDataManager::Init(V_MeshDrawer* pMeshDrawer, uint32_t verticesPerMesh)
{
    V_SharedDataManager::Init();
    // Arrays from an earlier Init go first, so a repeated Init does not leak them. It also means
    // that a null drawer leaves the manager with no arrays, no layout and a vertex limit of 0.
    FreeWorkingArrays();
    V_ASSERT(pMeshDrawer);
    if (!pMeshDrawer)
        return;
    m_pMeshDrawer = pMeshDrawer;
    // Points at the helper the drawer returns by reference, not at a copy, so the drawer has to
    // outlive its use here.
    m_pVertexHelper = &pMeshDrawer->GetVertexHelper();
    m_VerticesPerMeshMax = verticesPerMesh;
    const uint32_t count = verticesPerMesh;
    const DWORD flags = m_pVertexHelper->m_FVFFlags;
    // Positions are made for every layout, the other streams only when the layout has them, so
    // their getters can return null. With 1000 vertices this is 3000 floats, x, y and z for each.
    m_pPositions = MeshWorkingArray<float>(count * 3);
    if (flags & V_FVF_NORMAL)
        m_pNormals = MeshWorkingArray<float>(count * 3);
    if (flags & V_FVF_DIFFUSE)
        m_pDiffuse = MeshWorkingArray<uint32_t>(count);
    if (flags & V_FVF_SPECULAR)
        m_pSpecular = MeshWorkingArray<uint32_t>(count);
    // The size of a coordinate set is in bytes, hence the division: a set of 8 bytes takes 2
    // floats per vertex, which makes 2000 floats for 1000 vertices. Sets the layout lacks stay
    // null.
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
        if (m_pVertexHelper->HasTextureCoordinates(set))
            m_pTextureCoordinates[set] =
                MeshWorkingArray<float>(count * (m_pVertexHelper->GetTextureCoordinateSize(set) / sizeof(float)));
}

void V_MeshDataManager::Shutdown()
{
    V_SharedDataManager::Shutdown();
    FreeWorkingArrays();
}

void V_MeshDataManager::FreeWorkingArrays()
{
    V_FreeArray(m_pPositions);
    V_FreeArray(m_pNormals);
    V_FreeArray(m_pDiffuse);
    V_FreeArray(m_pSpecular);
    // Taken by reference, so that V_FreeArray is given the member itself and not a copy of the
    // pointer.
    for (float*& pCoordinates : m_pTextureCoordinates)
        V_FreeArray(pCoordinates);
    m_VerticesPerMeshMax = 0;
    m_pMeshDrawer = nullptr;
    m_pVertexHelper = nullptr;
}

// Null means either that the set number is out of range or that the layout has no such set.
float* V_MeshDataManager::GetTextureCoordinates(uint32_t coordinateSet) const
{
    return coordinateSet < V_TEXTURE_COORDINATE_SET_TOTAL ? m_pTextureCoordinates[coordinateSet] : nullptr;
}

V_MeshData* V_MeshDataManager::GetMeshData(const V_PathName& path, bool requestSkinning)
{
    // The skinning request is used only inside the load step, so asking for a mesh that is already
    // loaded does not change how it was loaded.
    V_MeshData* pData = GetByName(path,
                                  [&](V_MeshData& data, const char16_t* pPath)
                                  { return data.LoadFromFile(pPath, m_pVertexHelper, requestSkinning); });
    CheckWorkingArrays(pData);
    return pData;
}

V_MeshData* V_MeshDataManager::GetMeshData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive,
                                           bool requestSkinning)
{
    V_MeshData* pData =
        GetByID(resourceID, [&](V_MeshData& data)
                { return data.LoadFromArchive(resourceID, hArchive, m_pVertexHelper, requestSkinning); });
    CheckWorkingArrays(pData);
    return pData;
}

void V_MeshDataManager::CheckWorkingArrays(const V_MeshData* pData) const
{
    // Only animated meshes need room in the working arrays. With a limit of 500, an animated mesh
    // of 500 vertices passes and one of 501 asserts, while a static mesh of 5000 passes.
    if (pData)
        V_ASSERT(!pData->IsAnimated() || pData->GetVertexTotal() <= m_VerticesPerMeshMax);
}

void V_MeshDataManager::CreateVertexBuffers()
{
    if (!m_pVertexHelper)
        return;
    // Read at the time of the call and not remembered from Init, so a layout whose flags have
    // changed since then takes effect.
    const DWORD flags = m_pVertexHelper->m_FVFFlags;
    ForEach([flags](V_MeshData& data) { data.UpdateNormalBuffer(flags); });
}

void V_MeshDataManager::FillBuffers()
{
    ForEach([](V_MeshData& data) { data.FillBuffers(); });
}

void V_MeshDataManager::DebugDump() const
{
    V_SharedDataManager::DebugDump(u"DebugDump_MeshDataManager_", u"Mesh data count: ");
}
