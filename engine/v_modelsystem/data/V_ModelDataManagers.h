#pragma once
// The four shared-data managers a model manager owns: weights, meshes, skeletons and model definitions, each
// loaded once per file name or archive entry and shared by every model instance that asks for it.

#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_SharedDataManager.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"

#include <cstdint>

class V_MeshDrawer;
class V_VertexHelper;
template <typename E> struct V_ListNode;
struct V_ArkNode;

class V_WeightDataManager : public V_SharedDataManager<V_WeightData>
{
public:
    V_WeightData* GetWeightData(const V_PathName& path);
    V_WeightData* GetWeightData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive);
    void ReleaseWeightData(const V_WeightData* pData) { Release(pData); }
    // Every weight data with a blend buffer fills it again.
    void FillBuffers();
    void DebugDump() const;
};

class V_SkeletonDataManager : public V_SharedDataManager<V_SkeletonData>
{
public:
    V_SkeletonData* GetSkeletonData(const V_PathName& path);
    V_SkeletonData* GetSkeletonData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive);
    void ReleaseSkeletonData(const V_SkeletonData* pData) { Release(pData); }
    void DebugDump() const;
};

class V_ModelDataManager : public V_SharedDataManager<V_ModelData>
{
public:
    V_ModelData* GetModelData(const V_PathName& path);
    V_ModelData* GetModelData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive);
    void ReleaseModelData(const V_ModelData* pData) { Release(pData); }
    V_ModelData* FindModelData(uint32_t resourceID) const { return FindByID(resourceID); }
    void DebugDump() const;
};

// Also owns the working arrays that mesh instances build animated vertices in on the processor, sized for the
// largest animated mesh, with the streams of the drawer's vertex layout.
class V_MeshDataManager : public V_SharedDataManager<V_MeshData>
{
public:
    V_MeshDataManager() = default;
    ~V_MeshDataManager() { FreeWorkingArrays(); }

    void Init(V_MeshDrawer* pMeshDrawer, uint32_t verticesPerMesh);
    void Shutdown();
    V_MeshData* GetMeshData(const V_PathName& path, bool requestSkinning);
    V_MeshData* GetMeshData(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive, bool requestSkinning);
    void ReleaseMeshData(const V_MeshData* pData) { Release(pData); }
    // Every mesh data makes the vertex buffers its layout lacks (the normal buffer, after the skinning switch
    // changed); nothing without a layout.
    void CreateVertexBuffers();
    void FillBuffers();
    void DebugDump() const;

    // Mesh instances queue their draws in it.
    V_MeshDrawer* GetMeshDrawer() const { return m_pMeshDrawer; }
    const V_VertexHelper* GetVertexHelper() const { return m_pVertexHelper; }
    uint32_t GetVerticesPerMeshMax() const { return m_VerticesPerMeshMax; }
    float* GetPositions() const { return m_pPositions; }
    float* GetNormals() const { return m_pNormals; }
    uint32_t* GetDiffuse() const { return m_pDiffuse; }
    uint32_t* GetSpecular() const { return m_pSpecular; }
    float* GetTextureCoordinates(uint32_t coordinateSet) const;

private:
    // An animated mesh beyond the working arrays is kept, but may not be built on the processor.
    void CheckWorkingArrays(const V_MeshData* pData) const;
    void FreeWorkingArrays();

    uint32_t m_VerticesPerMeshMax = 0;
    float* m_pPositions = nullptr;
    float* m_pNormals = nullptr;
    uint32_t* m_pDiffuse = nullptr;
    uint32_t* m_pSpecular = nullptr;
    float* m_pTextureCoordinates[V_TEXTURE_COORDINATE_SET_TOTAL] = {};
    const V_VertexHelper* m_pVertexHelper = nullptr;
    V_MeshDrawer* m_pMeshDrawer = nullptr;
};
