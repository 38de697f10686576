#pragma once
// Batches the geometry of many decals into one dynamic vertex buffer and one dynamic 16-bit index buffer, keeps the
// batch's distinct materials once each, and draws the batch sorted by draw order and material, alpha-blended and
// without culling.

#include "v_decal/V_Decal.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

// One decal of the batch. Items order by draw order, then by material index, both as unsigned numbers (a negative
// draw order sorts after every other, the default material's −1 after every material).
struct V_DecalDrawItem
{
    V_Decal* m_pDecal = nullptr;
    // First index, or first vertex when not indexed; indices or vertices.
    uint32_t m_Start = 0;
    uint32_t m_Count = 0;
    uint32_t m_MaterialIndex = V_DECAL_NEVER;
    uint32_t m_DrawOrder = 0;
    bool m_IsAdditive = false;
    bool m_IsIndexed = false;

    static int32_t Compare(const V_DecalDrawItem* pFirst, const V_DecalDrawItem* pSecond);
};

class V_DecalDrawer
{
public:
    V_DecalDrawer();
    ~V_DecalDrawer();
    V_DecalDrawer(const V_DecalDrawer&) = delete;
    V_DecalDrawer& operator=(const V_DecalDrawer&) = delete;

    // The index capacity is that of a square grid of the vertex capacity: (r − 1)² × 6, r = ⌊√vertices⌋.
    void Init(uint32_t drawingListSize, DWORD fvfFlags, uint32_t vertexBufferSize, bool deferBuffers);
    void CreateBuffers();
    // Room for one decal in the locked buffers, the batch drawn first when it has too little. False, with nothing
    // added, for a decal larger than the buffers (it could never fit) or a drawer without buffers.
    bool AddDecal(V_Decal* pDecal, uint32_t vertexCount, uint32_t indexCount, V_DecalBatchSpace& space,
                  const V_Material* pMaterial, int32_t drawOrder, bool additive);
    void Flush();
    void Unlock();
    void Destroy();
    void Reset();
    // True for a drawer whose buffers were made by Init with these arguments and are still held.
    bool CanKeep(uint32_t drawingListSize, DWORD fvfFlags, uint32_t vertexBufferSize) const;
    // Nothing batched, every item and material as Init makes them; the buffers stay.
    void Empty();

    const V_VertexHelper& GetVertexHelper() const { return *m_pVertexHelper; }
    HVVERTEXBUFFER GetVertexBuffer() const { return m_hVertexBuffer; }
    HVINDEXBUFFER GetIndexBuffer() const { return m_hIndexBuffer; }
    uint32_t GetVertexBufferSize() const { return m_VertexBufferSize; }
    uint32_t GetIndexBufferSize() const { return m_IndexBufferSize; }
    uint32_t GetDrawingListSize() const { return m_DrawingListSize; }
    uint32_t GetNumItems() const { return m_NumItems; }
    uint32_t GetNumMaterials() const { return m_CurrentMaterialListCount; }
    uint32_t GetCurrentVertexOffset() const { return m_CurrentVertexBufferOffset; }
    uint32_t GetCurrentIndexOffset() const { return m_CurrentIndexBufferOffset; }
    // Materials applied by the flushes since the drawer was made (tests count them).
    uint32_t GetNumMaterialChanges() const { return m_NumMaterialChanges; }

private:
    void SetDefaults();
    uint32_t FindOrAddMaterial(const V_Material* pMaterial);
    void DrawItem(const V_DecalDrawItem& item);

    V_VertexHelper* m_pVertexHelper;
    HVVERTEXBUFFER m_hVertexBuffer;
    HVINDEXBUFFER m_hIndexBuffer;
    uint8_t* m_pLockedVertexData;
    uint16_t* m_pLockedIndexData;
    uint32_t m_CurrentVertexBufferOffset;
    uint32_t m_CurrentIndexBufferOffset;
    uint32_t m_VertexBufferSize;
    uint32_t m_IndexBufferSize;
    V_DecalDrawItem* m_pDrawItems;
    V_Material* m_pMaterialList;
    uint32_t m_DrawingListSize;
    uint32_t m_NumItems;
    uint32_t m_CurrentMaterialListCount;
    int32_t m_CurrentMaterial;
    V_PointerList<V_DecalDrawItem> m_SortedDrawList;
    uint32_t m_NumMaterialChanges = 0;
    // Items and materials written since Init or Empty: those Empty sets back.
    uint32_t m_NumItemsWritten = 0;
    uint32_t m_NumMaterialsWritten = 0;
};
