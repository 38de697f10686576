#pragma once
// How an edit of a placed item's properties becomes its change command: a copy of the item taken before the edit,
// and after the edit the command of the item's kind from that copy to the item as it now is.

class CMedDoc;
class Editor_Placeable;
class UndoableCmd;

class ItemChange
{
public:
    // A copy of a unit, building, object, effect or decal, never filed anywhere and the caller's to delete; null for
    // another kind.
    static Editor_Placeable* CopyOf(const Editor_Placeable& item);
    // Change Objects, Change Effects or Change Decal, set up but not yet run; null for another kind. The object's
    // colour is the one it has now, before and after.
    static UndoableCmd* MakeCommand(CMedDoc& doc, const Editor_Placeable& before, const Editor_Placeable& after);
};
