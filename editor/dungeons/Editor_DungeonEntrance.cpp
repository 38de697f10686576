/*
 * Shows a dungeon entrance as two halves at one place: an owned object for the top terrain layer
 * and a room, held as a member, for the bottom one. The active document's current layer decides
 * which half is drawn, hit and measured. Selection, moves, turns and saved placements go to both
 * halves, so they stay together whichever layer is showing. The object above ground may be absent
 * and is tested before each use.
 */
#include "editor/dungeons/Editor_DungeonEntrance.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/DungeonPieceBounds.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

Editor_DungeonEntrance::Editor_DungeonEntrance()
{
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE;
    m_BelowGroundRoom.Reset();
}

Editor_DungeonEntrance::~Editor_DungeonEntrance()
{
    m_BelowGroundRoom.Reset();
    // Setting null deletes the object still held.
    SetAboveGroundObject(nullptr);
}

void Editor_DungeonEntrance::SetAboveGroundObject(Editor_Object* pObject)
{
    // Without this return, setting the object already held would delete it and then keep the
    // dangling pointer.
    if (m_pAboveGroundObject == pObject)
        return;
    if (m_pAboveGroundObject != nullptr)
        V_DeleteObject(m_pAboveGroundObject);
    m_pAboveGroundObject = pObject;
}

uint32_t Editor_DungeonEntrance::CurrentLayer() const
{
    const CMedDoc* pDoc = FindActiveDocument();
    return pDoc != nullptr ? pDoc->m_CurrentTerrainLayer : V_MAX_ULONG;
}

void Editor_DungeonEntrance::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_EditorObjectManager.AddToVisibleList(this);
}

void Editor_DungeonEntrance::Draw()
{
    const uint32_t layer = CurrentLayer();
    // On a layer that is neither top nor bottom nothing is drawn.
    if (layer == V_TERRAIN_LAYER_TOP && m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->Draw();
    else if (layer == V_TERRAIN_LAYER_BOTTOM)
        m_BelowGroundRoom.Draw();
}

bool Editor_DungeonEntrance::IntersectsSegment(const V_Vector& start, const V_Vector& end)
{
    if (CurrentLayer() == V_TERRAIN_LAYER_BOTTOM)
        return m_BelowGroundRoom.IntersectsSegment(start, end);
    // Unlike Draw, this uses the object above ground for every layer except the bottom one, also
    // when there is no active document.
    return m_pAboveGroundObject != nullptr && m_pAboveGroundObject->IntersectsSegment(start, end);
}

void Editor_DungeonEntrance::SetSelected(bool selected)
{
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetSelected(selected);
    m_BelowGroundRoom.SetSelected(selected);
    Editor_Placeable::SetSelected(selected);
}

void Editor_DungeonEntrance::SetHighlighted(bool highlighted)
{
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetHighlighted(highlighted);
    m_BelowGroundRoom.SetHighlighted(highlighted);
    Editor_Placeable::SetHighlighted(highlighted);
}

void Editor_DungeonEntrance::UpdateBounds()
{
    // The box belongs to the half on the current layer, so after a layer change it fits only once
    // this has run again.
    Editor_Object* pObject =
        CurrentLayer() == V_TERRAIN_LAYER_BOTTOM ? m_BelowGroundRoom.GetRoomObject() : m_pAboveGroundObject;
    // Without an object or a model the previous bounds stay.
    if (pObject != nullptr && pObject->GetModel() != nullptr)
        CopyDungeonPieceBounds(*this, *pObject);
}

// Sets both halves to an absolute position without the map test that TranslatePieces makes.
void Editor_DungeonEntrance::MovePieces(const V_Vector& position)
{
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetPosition(position);
    m_BelowGroundRoom.MoveTo(position);
    Editor_Placeable::SetPosition(position);
}

void Editor_DungeonEntrance::TurnPieces(float x, float y, float z)
{
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetRotation(x, y, z);
    m_BelowGroundRoom.TurnTo(x, y, z);
    SetRotationAngles(x, y, z);
}

bool Editor_DungeonEntrance::TranslatePieces(const V_Vector& offset)
{
    const V_Vector position = GetPosition() + offset;
    // The test comes before any change, so a refused position leaves both halves where they were.
    if (!Editor_DungeonRoom::IsOnMap(FindActiveDocument(), position))
        return false;
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetPosition(position);
    Editor_Placeable::SetPosition(position);
    // The room gets the offset rather than the position and moves its own pieces; its answer
    // becomes the result.
    return m_BelowGroundRoom.TranslatePieces(offset);
}

bool Editor_DungeonEntrance::RotateAround(const V_Vector& centre, float degrees)
{
    V_Quat turn;
    turn.SetAxisAngle(V_Vector(0.0f, 0.0f, 1.0f), degrees * PLACEABLE_DEGREES_TO_RADIANS);
    // The offset from the centre is turned about the z axis and added back. With centre (10, 10),
    // position (12, 10) and 180 degrees, the offset (2, 0) becomes (-2, 0) and the new position is
    // (8, 10).
    V_Vector offset = GetPosition() - centre;
    turn.RotateVector(offset);
    const V_Vector position = centre + offset;
    if (!Editor_DungeonRoom::IsOnMap(FindActiveDocument(), position))
        return false;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Only z grows by the turn, and the sum is passed on unwrapped: 350 plus 20 is handed over as
    // 370.
    GetRotationAngles(x, y, z);
    if (m_pAboveGroundObject != nullptr)
    {
        m_pAboveGroundObject->SetPosition(position);
        m_pAboveGroundObject->SetRotation(x, y, z + degrees);
    }
    Editor_Placeable::SetPosition(position);
    SetRotationAngles(x, y, z + degrees);
    // The room makes the same turn from its own position, so it gets the centre and the degrees,
    // not the result computed here.
    return m_BelowGroundRoom.RotateAround(centre, degrees);
}

void Editor_DungeonEntrance::SavePositions()
{
    SetSavedPosition(GetPosition());
    // The object is given the entrance's position, not its own, so both save the same place.
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetSavedPosition(GetPosition());
    m_BelowGroundRoom.SavePositions();
}

void Editor_DungeonEntrance::SaveRotations()
{
    SetSavedRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetSavedRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    m_BelowGroundRoom.SaveRotations();
}

void Editor_DungeonEntrance::SavePositions2()
{
    // This second set is separate from the one SavePositions fills, and it is the one
    // RestorePositions2 reads.
    SetSavedPosition2(GetPosition());
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetSavedPosition2(GetPosition());
    m_BelowGroundRoom.SavePositions2();
}

void Editor_DungeonEntrance::SaveRotations2()
{
    SetSavedRotationAngles2(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    if (m_pAboveGroundObject != nullptr)
        m_pAboveGroundObject->SetSavedRotationAngles2(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    m_BelowGroundRoom.SaveRotations2();
}

void Editor_DungeonEntrance::RestorePositions2()
{
    V_Vector position;
    GetSavedPosition2(position);
    MovePieces(position);
    // MovePieces has already moved the room to the entrance's position; the room then restores
    // from its own saved values, which therefore have the last word. SavePositions2 must have run
    // before.
    m_BelowGroundRoom.RestorePositions2();
}

void Editor_DungeonEntrance::RestoreRotations2()
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetSavedRotationAngles2(x, y, z);
    TurnPieces(x, y, z);
    // As with the positions, the room's own saved rotations are applied after the common turn.
    m_BelowGroundRoom.RestoreRotations2();
}
