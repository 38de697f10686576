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

    // A building of the row with a model of the resource, for the player (the last one past the ten), named after
    // its type with the first free number, filed and counted for its player. Null for no row, and, after telling
    // the user, when the model does not load. Its impassability is the placer's to write where it is put down.
    Editor_Object* CreateBuilding(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant, uint32_t modelResourceID,
                                  uint32_t playerID);

    // Every building onto the ground, whatever its joins and locks.
    void DropAllToTerrain() { SeatEveryItemOnGround(); }

protected:
    // Buildings draw blended or opaque.
    ObjectBucket BucketOf(const Editor_Object& building) const override
    {
        return building.UsesAlphaBlend() ? kBlendedBucket : kOpaqueBucket;
    }
};
