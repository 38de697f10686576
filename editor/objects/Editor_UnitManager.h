#pragma once
// The manager of placed units: the Units table's type records and the unit hierarchy the objects panel lists them
// under, the creation of a unit in its player's team colour, the per-player counts and the units' re-seating
// after undo, redo and terrain edits.

#include "editor/objects/Editor_ObjectManager.h"

#include <cstdint>

class Editor_UnitManager : public Editor_ObjectManager
{
public:
    // Keeps the document and loads the Units and unit hierarchy tables; a failed load is reported and the other
    // still loads.
    bool Initialize(CMedDoc* pDoc) override;
    // The Units rows: a missing column leaves its field at the type default (placeable in the editor unless the
    // row says otherwise).
    bool LoadUnitTable();
    // The unit hierarchy rows; the table and its Name and Parent columns are required.
    bool LoadHierarchyTable();
    // A placed unit of the type row with a model of the resource in its player's team colour, counted for the
    // player; null as for an object.
    Editor_Object* CreateUnit(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant, uint32_t modelResourceID,
                              int32_t player);

    // The blended and alpha-tested, blended and opaque buckets, drawn under the current layer's sun turned white.
    void DrawItems() override;
    void DrawBlendedUnits() { DrawUnderWhiteSun(kBlendedBucket); }
    void DrawAlphaTestedUnits() { DrawUnderWhiteSun(kAlphaTestedBucket); }

    // Units are re-seated whatever their joins and locks.
    void DropAllToTerrain() { SeatEveryItemOnGround(); }

protected:
    ObjectBucket BucketOf(const Editor_Object& object) const override;
    // As units.
    void DrawLit(Editor_LitObjectDrawer& drawer, V_PointerList<Editor_Object>& items) override;

private:
    // Draws the bucket with the current layer's sun white at intensity 1, then gives the sun back its own colour
    // and intensity; nothing without the sun.
    void DrawUnderWhiteSun(ObjectBucket bucket);
};
