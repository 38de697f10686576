#pragma once
// Batches indexed mesh draws that share one vertex layout: callers queue records (world matrix, material, shader
// effect, texture factor, buffers, primitive type and count, depth), and Flush sorts the queue and draws it,
// applying a material only when it differs from the previous record's. The model system and the cloth each own one.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Matrix.h"

#include <cstdint>

// What a caller asks to have drawn. The material and the world matrix are copied when the record is queued.
struct V_MeshDrawingData
{
    uint32_t m_PrimitiveType = D3DPT_TRIANGLELIST;
    uint32_t m_PrimitiveCount = 0;
    // Kept with the record for the caller; the drawer does not use them.
    uint32_t m_DrawFlags = 0;
    uint32_t m_UserValue = 0;
    const V_Material* m_pMaterial = nullptr;
    const V_Matrix* m_pWorldMatrix = nullptr;
    // Becomes the texture factor.
    V_Color m_Color;
    // Sorts the records and, with depth fog on, places the fog.
    float m_Depth = 0.0f;
    HVINDEXBUFFER m_hIndexBuffer = V_INVALID_HANDLE;
    uint32_t m_StartIndex = 0;
    HVSHADEREFFECT m_hShaderEffect = V_INVALID_HANDLE;
    uint32_t m_Deformation = 0;
};

// One queued record. A record orders before another when its shader effect, material index, texture factor and
// depth are all smaller; records are equal when all four are.
struct V_MeshDrawing
{
    V_Matrix m_WorldMatrix;
    uint32_t m_PrimitiveType = D3DPT_TRIANGLELIST;
    uint32_t m_PrimitiveCount = 0;
    float m_Depth = 0.0f;
    uint32_t m_TextureFactor = 0;
    int32_t m_MaterialIndex = -1;
    HVINDEXBUFFER m_hIndexBuffer = V_INVALID_HANDLE;
    uint32_t m_StartIndex = 0;
    V_StreamSet m_StreamSet;
    HVSHADEREFFECT m_hShaderEffect = V_INVALID_HANDLE;
    uint32_t m_Deformation = 0;
    uint32_t m_DrawFlags = 0;
    uint32_t m_UserValue = 0;

    bool operator<(const V_MeshDrawing& other) const;
    bool operator>(const V_MeshDrawing& other) const { return other < *this; }
    bool operator==(const V_MeshDrawing& other) const;
};

class V_MeshDrawer
{
public:
    using Node = V_PointerList<V_MeshDrawing>::Node;

    V_MeshDrawer();
    ~V_MeshDrawer();
    V_MeshDrawer(const V_MeshDrawer&) = delete;
    V_MeshDrawer& operator=(const V_MeshDrawer&) = delete;

    // The capacity is the records per batch and the size of the material list; with deferCreation the arrays and
    // declarations wait for CreateBuffers.
    void Init(DWORD fvfFlags, uint32_t capacity, bool deferCreation);
    void CreateBuffers();
    void Kill();
    void Clear();
    void Reset();

    // Queues a record (flushing a full queue first) and hands back its stream set, whose vertex buffers the caller
    // fills; null when the drawer has no records.
    Node* AddMesh(const V_MeshDrawingData& request, V_StreamSet*& pStreamSet);
    // The index of an equal material already in the batch, or of a copy of this one; -1 for none.
    int32_t AddMaterial(const V_Material* pMaterial);
    void Flush();

    // Depth fog for every drawer; returns the former setting.
    static bool SetDepthFog(bool useDepthFog);

    uint32_t GetNumDrawings() const { return m_NumDrawings; }
    uint32_t GetNumMaterials() const { return m_CurrentMaterialListCount; }
    // A material of the batch, by the index its records hold; null beyond them.
    const V_Material* GetMaterial(int32_t index) const
    {
        return m_pMaterialList != nullptr && index >= 0 && static_cast<uint32_t>(index) < m_CurrentMaterialListCount
                   ? &m_pMaterialList[index]
                   : nullptr;
    }
    HVVERTEXDECLARATION GetVertexDeclaration() const { return m_hVertexDeclaration; }
    HVVERTEXDECLARATION GetDeformationVertexDeclaration() const { return m_hDeformationVertexDeclaration; }
    const V_VertexHelper& GetVertexHelper() const { return m_VertexHelper; }
    // A record queued since the last flush, in the order queued; null beyond them.
    const V_MeshDrawing* GetDrawing(uint32_t index) const
    {
        return m_pDrawingList != nullptr && index < m_NumDrawings ? &m_pDrawingList[index] : nullptr;
    }

private:
    V_VertexHelper m_VertexHelper;
    HVVERTEXDECLARATION m_hVertexDeclaration;
    HVVERTEXDECLARATION m_hDeformationVertexDeclaration;
    uint32_t m_DrawingListCapacity;
    uint32_t m_NumDrawings;
    uint32_t m_CurrentMaterialListCount;
    int32_t m_LastMaterialIndex;
    V_MeshDrawing* m_pDrawingList;
    V_Material* m_pMaterialList;
    V_PointerList<V_MeshDrawing> m_SortedList;

    static bool m_UseDepthFog;
};
