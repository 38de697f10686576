/*
 * Carries the behaviour that triggers, spawn points and guard points share: joining and leaving an
 * owner, selection, picking, the editable state and drawing. Owners and the manager are looked up
 * through the active document at each use, and without a document those steps are skipped.
 * Attaching sets the owner GUIDs that selection later follows upwards to the spawn and the group.
 * The saved transform is the reference against which moves are detected, and SetParameters renews
 * it.
 */
#include "editor/markup/Editor_MonsterSpawnEntity.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/placeables/Editor_MarkerModel.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Limits.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr V_Color kSpawnEntityHoverColour(0xFF00FF00u);
constexpr V_Color kSpawnEntitySelectedColour(0xFFFFFFFFu);
// A spawn point's facing line: two units along its turned y axis, one unit above it.
constexpr float kSpawnFacingLength = 2.0f;
constexpr float kSpawnFacingLift = 1.0f;
} // namespace

Editor_MonsterSpawnManager* FindActiveSpawnManager()
{
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    return pDoc != nullptr ? &pDoc->m_MonsterSpawnManager : nullptr;
}

// The name is read from the item at the time of the call, so a rename must remove the old name
// before changing it and add the new one after.
void AddSpawnName(const Editor_Placeable& item)
{
    if (CMedDoc* pDoc = Editor_Placeable::FindActiveDocument())
    {
        V_String name;
        item.GetName(name);
        pDoc->m_UsedNames.Add(name, false);
    }
}

void RemoveSpawnName(const Editor_Placeable& item)
{
    if (CMedDoc* pDoc = Editor_Placeable::FindActiveDocument())
    {
        V_String name;
        item.GetName(name);
        pDoc->m_UsedNames.Remove(name);
    }
}

uint32_t SpawnRoundedUnsigned(float value)
{
    // The sum is made in double so that it is not rounded up: 0.49999997 plus 0.5 in float would
    // give 1. Examples: 2.4 gives 2, 2.5 gives 3, -0.3 gives 0.
    const double rounded = static_cast<double>(value) + 0.5;
    // Written as a negation because every comparison with NaN is false, so NaN ends here too.
    if (!(rounded >= 0.0))
        return 0;
    if (rounded >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(rounded);
}

Editor_MonsterSpawnEntity::Editor_MonsterSpawnEntity()
{
    Editor_MonsterSpawnEntity::Reset();
}

void Editor_MonsterSpawnEntity::SetKind(uint32_t placeableType, float radius, V_Color color, bool isSolid)
{
    m_PlaceableType = placeableType;
    // Stored as given, without the clamping that SetRadius does.
    m_Radius = radius;
    m_Color = color;
    m_IsSolid = isSolid ? 1 : 0;
    UpdateBounds();
}

void Editor_MonsterSpawnEntity::Reset()
{
    Editor_Placeable::Reset();
    // Only the fields are reset; the entity is not taken out of any list, pool or culler by these
    // assignments.
    m_SpawnGUID = V_MAX_ULONG;
    m_GroupGUID = V_MAX_ULONG;
    m_Radius = 0.0f;
    m_Color = V_Color(0xFF000000u);
    m_IsSolid = 0;
}

void Editor_MonsterSpawnEntity::OnAttached(uint32_t spawnGUID, uint32_t groupGUID)
{
    m_SpawnGUID = spawnGUID;
    m_GroupGUID = groupGUID;
    AddSpawnName(*this);
    if (Editor_MonsterSpawnManager* pSpawns = FindActiveSpawnManager())
        pSpawns->JoinCuller(*this);
}

void Editor_MonsterSpawnEntity::OnDetached()
{
    RemoveSpawnName(*this);
    // Must come before the GUID is cleared: SetSelected compares m_GUID with the manager's
    // selected entity and would otherwise leave that entry standing. The owner GUIDs are still
    // needed here as well, and they keep their values after detaching.
    SetSelected(false);
    m_GUID = V_MAX_ULONG;
    if (GetCuller() != nullptr)
        RemoveFromCuller();
    if (Editor_MonsterSpawnManager* pSpawns = FindActiveSpawnManager())
        pSpawns->ForgetEntity(this);
}

void Editor_MonsterSpawnEntity::AddToVisibleList()
{
    if (Editor_MonsterSpawnManager* pSpawns = FindActiveSpawnManager())
        pSpawns->AddToVisibleList(this);
}

bool Editor_MonsterSpawnEntity::IntersectsSegment(const V_Vector& start, const V_Vector& direction)
{
    V_Vector entry;
    // The entry point is required by the call but not used; only hit or miss counts.
    return V_Ray(start, direction).IntersectsSphere(GetPosition(), m_Radius, entry);
}

void Editor_MonsterSpawnEntity::SetSelected(bool selected)
{
    Editor_Placeable::SetSelected(selected);
    Editor_MonsterSpawnManager* pSpawns = FindActiveSpawnManager();
    if (pSpawns == nullptr)
        return;
    // Owners follow the entity in both directions. Deselect the old entity before selecting
    // another of the same spawn, or the late deselection clears the spawn's selection again.
    if (m_SpawnGUID != V_MAX_ULONG)
        if (Editor_MonsterSpawn* pSpawn = pSpawns->GetSpawn(m_SpawnGUID))
            pSpawn->SetSelected(selected);
    if (m_GroupGUID != V_MAX_ULONG)
        if (Editor_MonsterSpawnGroup* pGroup = pSpawns->FindGroup(m_GroupGUID))
            pGroup->SetSelected(selected);
    // Kind and GUID together identify the selected entity, so a deselection resets the pair only
    // when both match this one.
    if (selected)
    {
        pSpawns->m_SelectedEntityType = static_cast<int32_t>(m_PlaceableType);
        pSpawns->m_SelectedEntityGUID = m_GUID;
    }
    else if (pSpawns->m_SelectedEntityGUID == m_GUID &&
             pSpawns->m_SelectedEntityType == static_cast<int32_t>(m_PlaceableType))
    {
        pSpawns->m_SelectedEntityType = -1;
        pSpawns->m_SelectedEntityGUID = V_MAX_ULONG;
    }
}

void Editor_MonsterSpawnEntity::UpdateBounds()
{
    // A radius of 4 gives half sizes of 2, a cube 4 units wide. The setters are called only when a
    // value really changes.
    const float half = m_Radius * 0.5f;
    const V_Vector halfDims(half, half, half);
    if (!(GetBoundsHalfDims() == halfDims))
        SetBoundsHalfDims(halfDims);
    if (!(GetBoundsCentre() == V_Vector()))
        SetBoundsCentre(V_Vector());
}

void Editor_MonsterSpawnEntity::SetRadius(float radius)
{
    // NaN fails the first comparison and so takes the minimum. Examples: 0.2 becomes 1 and 75
    // becomes 50.
    m_Radius = radius >= kMinRadius ? (radius <= kMaxRadius ? radius : kMaxRadius) : kMinRadius;
    // The culling box follows the sphere, or a grown trigger would vanish at the view's edges.
    UpdateBounds();
}

void Editor_MonsterSpawnEntity::CopyFrom(const Editor_MonsterSpawnEntity& other)
{
    CopyPlaceableData(other, *this);
    // Radius, colour and solidity are read through the virtual getters, so a derived kind's
    // overrides count.
    m_Radius = other.GetRadius();
    other.GetColor(m_Color);
    m_IsSolid = other.IsSolid() ? 1 : 0;
    // Copying the owner GUIDs does not attach the entity: OnAttached is not run and no owner's
    // list changes.
    m_SpawnGUID = other.m_SpawnGUID;
    m_GroupGUID = other.m_GroupGUID;
    UpdateBounds();
}

void Editor_MonsterSpawnEntity::GetParameters(MonsterSpawnEntityParameters& parameters) const
{
    parameters.m_GUID = m_GUID;
    parameters.m_Name = m_Name;
    float* angles = parameters.m_RotationAngles;
    // The flag is an input and chooses only the transform; name and radius have no snapshot and
    // are always the live ones.
    if (parameters.m_UseSavedTransform != 0)
    {
        GetSavedPosition(parameters.m_Position);
        GetSavedRotationAngles(angles[0], angles[1], angles[2]);
    }
    else
    {
        parameters.m_Position = GetPosition();
        GetRotationAngles(angles[0], angles[1], angles[2]);
    }
    parameters.m_Radius = m_Radius;
}

void Editor_MonsterSpawnEntity::SetParameters(const MonsterSpawnEntityParameters& parameters)
{
    // Has to precede the assignment, as the pool entry is found by the current name.
    RemoveSpawnName(*this);
    m_Name = parameters.m_Name;
    AddSpawnName(*this);
    SetPosition(parameters.m_Position);
    SetRotationAngles(parameters.m_RotationAngles[0], parameters.m_RotationAngles[1], parameters.m_RotationAngles[2]);
    // Goes through the clamp, so the applied radius can differ from the one in the record.
    SetRadius(parameters.m_Radius);
    SnapshotTransform();
}

void Editor_MonsterSpawnEntity::SnapshotTransform()
{
    SetSavedPosition(GetPosition());
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetRotationAngles(x, y, z);
    SetSavedRotationAngles(x, y, z);
}

bool Editor_MonsterSpawnEntity::MovedSinceSnapshot() const
{
    V_Vector saved;
    GetSavedPosition(saved);
    float angles[3] = {};
    float savedAngles[3] = {};
    GetRotationAngles(angles[0], angles[1], angles[2]);
    GetSavedRotationAngles(savedAngles[0], savedAngles[1], savedAngles[2]);
    const V_Vector& position = GetPosition();
    // Exact comparison without tolerance: the smallest change in one component counts as a move.
    return position.x != saved.x || position.y != saved.y || position.z != saved.z || angles[0] != savedAngles[0] ||
           angles[1] != savedAngles[1] || angles[2] != savedAngles[2];
}

void Editor_MonsterSpawnEntity::DrawEntity()
{
    CMedDoc* pDoc = FindActiveDocument();
    if (pDoc == nullptr || pDoc->m_MonsterSpawnManager.IsHidden(*this))
        return;
    V_Color colour = m_Color;
    if (IsHighlighted())
        colour = kSpawnEntityHoverColour;
    // Tested after the hover, so a selected entity stays white while hovered.
    if (IsSelected())
        colour = kSpawnEntitySelectedColour;

    V_Matrix world;
    world.SetTranslation(GetPosition());
    // The returned lighting state is handed back to the rasterizer at the end, so no return may be
    // added in between without restoring it.
    const bool lighting = Editor_MarkerModel::DrawUnlit(*pDoc, nullptr, world);
    if (m_IsSolid != 0)
    {
        V_RUTSphere::DrawSolid(1, m_Radius, colour, V_Color(0u), nullptr);
        // The line's end points are world coordinates; with the sphere's matrix still set, the
        // position would be applied twice.
        V_Rasterizer::SetWorldMatrix(V_Matrix());
        // The inverted colour keeps the line visible against its sphere: hover green gives
        // magenta, selection white gives black.
        const V_Color inverse(V_Color::MakeColor(255 - colour.GetRed(), 255 - colour.GetGreen(), 255 - colour.GetBlue(),
                                                 colour.GetAlpha()));
        V_Vector start = GetPosition();
        start.z += kSpawnFacingLift;
        V_Vector facing(0.0f, kSpawnFacingLength, 0.0f);
        // Only the direction is turned, not the lift. An unturned point at (10, 20, 5) gets a line
        // from (10, 20, 6) to (10, 22, 6).
        GetRotation().RotateVector(facing);
        V_RUTLine::Draw(start, start + facing, inverse);
    }
    else
        V_RUTSphere::DrawWire(m_Radius, colour, 8, 6, 12);
    V_Rasterizer::EnableLighting(lighting);
}
