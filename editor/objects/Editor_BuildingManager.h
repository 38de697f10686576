#pragma once
// The manager of placed buildings: the Buildings table's type records and the building hierarchy the objects
// panel lists them under, and the buildings' re-seating after undo, redo and terrain edits.

#include "editor/objects/Editor_ObjectManager.h"

class Editor_BuildingManager : public Editor_ObjectManager
{
public:
    // Loads both tables (a failed load is reported and the other still loads) and zeroes the per-player counts;
    // the hierarchy table's result.
    bool Initialize(CMedDoc* pDoc) override;
    // The Buildings rows: a missing optional column leaves its field at the type default (placeable in the editor
    // unless the row says otherwise).
    bool LoadBuildingTable();
    // The building hierarchy rows; the table and its Name and Parent columns are required.
    bool LoadHierarchyTable();

    // A placed building of the type row with a model of the resource in its player's team colour, counted for
    // the player; null as for an object.
    Editor_Object* CreateBuilding(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant, uint32_t modelResourceID,
                                  int32_t player)
    {
        return CreatePlayerObject(PLACEABLE_OBJECT_TYPE_BUILDING, typeIndex, guid, modelVariant, modelResourceID,
                                  player);
    }

    // Every building onto the ground, whatever its joins and locks.
    void DropAllToTerrain() { SeatEveryItemOnGround(); }

protected:
    // Buildings draw blended or opaque.
    ObjectBucket BucketOf(const Editor_Object& building) const override
    {
        return building.UsesAlphaBlend() ? kBlendedBucket : kOpaqueBucket;
    }
};
