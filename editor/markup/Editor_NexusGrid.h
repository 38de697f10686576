#pragma once
// A town grid: a placeable that owns one placed object of the grid's row (Normal or Expansion), whose model shows
// the grid and whose footprint is the town's area. Moving, turning, selecting or changing the layer of the grid does
// the same to its object; the marker manager keeps the grids and builds their objects. A grid object carries no
// ground decal: the model shows the grid.

#include "editor/placeables/Editor_Placeable.h"

#include <cstdint>

class Editor_Object;

class Editor_NexusGrid : public Editor_Placeable
{
public:
    enum GridType : int32_t
    {
        GRID_TYPE_NORMAL = 0,
        GRID_TYPE_EXPANSION = 1,
    };

    Editor_NexusGrid();
    ~Editor_NexusGrid() override;

    void AddToVisibleList() override;
    // Also deletes the grid object and returns to the Normal type.
    void Reset() override;
    // Drawn with its object's model at the object's place; nothing without an object.
    void Draw() override;
    // The grid object's hit; never hit without one.
    bool IntersectsSegment(const V_Vector& start, const V_Vector& end) override;
    void SetRotationAngles(float x, float y, float z) override;
    void SetSelected(bool selected) override;
    void SetHighlighted(bool highlighted) override;
    void SetTerrainLayer(uint32_t terrainLayer) override;
    void SetPosition(const V_Vector& position) override;
    // The culling box of the object's model; kept as it is without an object.
    void UpdateBounds() override;

    // Takes ownership of the object; the one held before is deleted.
    void SetGridObject(Editor_Object* pGridObject);
    Editor_Object* GetGridObject() const { return m_pGridObject; }
    // The grid takes its object's position, angles and layer as they stand, without passing them back (an object
    // read with a quaternion keeps it).
    void TakeTransformFromGridObject();
    // The ground under the grid object becomes impassable where its row says so, at the grid's place; false gives
    // those tiles back. The grid commands call it as the grid comes, moves and goes: the object is made before the
    // grid has a place (and for the placement preview), so making it marks nothing.
    void ApplyObjectImpassability(bool impassable);
    // The destination becomes a copy of this grid with an object and model of its own.
    void CopyTo(Editor_NexusGrid& destination) const;

    void SetGridType(int32_t gridType) { m_GridType = gridType; }
    int32_t GetGridType() const { return m_GridType; }

private:
    void DestroyGridObject();

    Editor_Object* m_pGridObject = nullptr;
    int32_t m_GridType = GRID_TYPE_NORMAL;
};
