#pragma once
// Dungeon pieces are culled by the box of the object that shows them (the bound setters refresh the culler entry
// only for a box that changed).

#include "editor/objects/Editor_Object.h"

inline void CopyDungeonPieceBounds(Editor_Placeable& piece, Editor_Object& object)
{
    object.UpdateBounds();
    piece.SetBoundsHalfDims(object.GetBoundsHalfDims());
    piece.SetBoundsCentre(object.GetBoundsCentre());
}
