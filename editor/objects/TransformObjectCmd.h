#pragma once
// A move, turn or resize of one placed unit, building or object (dungeon pieces' objects too). Beside the transform
// the object's footprint impassability, ground decal and walkable surface follow it; a snap-to-grid type lands on
// the nearest terrain vertex (a terrain-linked one on the nearest texture corner) and a quarter turn; the objects
// hung at a master's joints are carried to their joints and recorded as child commands. Execute fails, the object
// put back, for an object moved out of the dungeon rooms.

#include "editor/objects/TransformItemCmd.h"

#include "V_Standard/math/V_Quat.h"

class Editor_Object;
struct EditorObjectData;

class TransformObjectCmd : public TransformItemCmd
{
public:
    TransformObjectCmd();

    bool Execute() override;
    // The joined objects go back first, then the object.
    bool UnExecute() override;

protected:
    void InitKind(Editor_Placeable& item) override;

private:
    // The old transform back, with what follows the object's place.
    void Restore(Editor_Object& object, const EditorObjectData& objectData);
    // The object of the GUID and its type row; false (after the assertion) when either is missing.
    bool FindObject(Editor_Object*& pObject, const EditorObjectData*& pObjectData) const;
    // The stored new position moved onto the grid of the object's terrain.
    void SnapPosition(const Editor_Object& object, const EditorObjectData& objectData);
    void ApplyRotation(Editor_Object& object, const float angles[3], const V_Quat& rotation);
    // The walkable surface of a walkable type made again where the object now stands.
    void RebuildWalkableMesh(Editor_Object& object, const EditorObjectData& objectData);
    // Each object hung at a master's joint: its transform before this step is its old state, the joint's its new
    // one. Made on the first run only; a redo runs the same children again.
    void MakeJoinedChildren(Editor_Object& master);

    V_Quat m_OldRotation;
    V_Quat m_NewRotation;
    bool m_HasQuaternionRotation = false;
    bool m_ChildrenMade = false;
};
