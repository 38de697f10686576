#pragma once
// One engine light of the editor's fixed table: what the device lights the scene with for a point light, the sun
// or rim light of a layer, or an effect's light. Point and spot lights also stand in the document's culler, so the
// view finds those in view, and in their layer's light sort, so lit objects and the ground find those near them.

#include "V_Rasterizer/scene/V_CullableObject.h"
#include "V_Rasterizer/scene/V_Light.h"
#include "V_Rasterizer/scene/V_SortableObject.h"

#include <cstdint>

class CMedDoc;

// The identifier type of the table's lights.
inline constexpr uint32_t ACTUAL_LIGHT_ID_TYPE = 42;

class Editor_ActualLight : public V_Light, public V_CullableObject, public V_SortableObject
{
public:
    Editor_ActualLight() = default;
    // Leaves the culler and the sort.
    ~Editor_ActualLight() override;

    // A point or spot light joins the culler and its layer's light sort; false, the light left free, when the
    // sort is full.
    bool SetType(V_LIGHT_TYPE type) override;
    // Out of the culler and the sort, the identifier invalid, not in use.
    void SetDefaults() override;
    // A directional light keeps its light position; the culler and sort entries follow in every case.
    void SetPosition(const V_Vector& position) override;
    void SetDirection(const V_Vector& direction) override;
    void SetRange(float range) override;
    // The light's placement is its position alone.
    void SetScale(const V_Vector&) override {}
    void SetSecondScale(const V_Vector&) override {}
    // A point or spot light moves to the light sort of the layer.
    void SetTerrainLayer(uint32_t terrainLayer);
    uint32_t GetTerrainLayer() const { return m_TerrainLayer; }

    void AddToVisibleList() override;
    bool AddToSort(V_ObjectSort* pSort, uint32_t id) override;
    void RemoveFromSortAt(uint32_t index) override;
    void RemoveFromSort(V_ObjectSort* pSort) override;
    uint16_t GetSortHandleAt(uint32_t index) const override;
    uint16_t GetSortHandle(const V_ObjectSort* pSort) const override;
    uint32_t GetNumSorts() const override { return 1; }
    V_ObjectSort* GetSortAt(uint32_t) const override { return m_pObjectSort; }

    // Set once, by the table.
    void SetLightID(uint16_t lightID);
    uint16_t GetLightID() const { return m_LightID; }
    bool IsInUse() const { return m_IsInUse; }

private:
    // The sort half-size and the culler box follow the range (a spot light's box covers the half ahead of it).
    void UpdateBounds();
    bool IsPlaced() const { return m_Type == V_LIGHT_TYPE_POINT || m_Type == V_LIGHT_TYPE_SPOT; }
    V_ObjectSort* GetLayerSort(CMedDoc* pDoc) const;

    uint16_t m_LightID = 0;
    bool m_IsInUse = false;
    V_ObjectSort* m_pObjectSort = nullptr;
    uint16_t m_SortIndex = V_OBJECT_SORT_INVALID_HANDLE;
    uint32_t m_TerrainLayer = 0;
};
