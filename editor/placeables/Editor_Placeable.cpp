/*
 * Implements the state and movement common to placed objects: resetting, picking, seating on the
 * terrain, rotating and copying. Angles in degrees and a quaternion are kept side by side, and the
 * angle setters rebuild the quaternion through RotationFromAngles. Moves go through SetPosition,
 * which updates the base object and then the kind's bounds. Ground heights come from the active
 * document's terrain for the placeable's layer, or from a terrain the caller passes in.
 */
#include "editor/placeables/Editor_Placeable.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CWinApp.h"

#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kPlaceablePickRadius = 1.0f;

void StoreAngles(float* angles, float x, float y, float z)
{
    angles[0] = x;
    angles[1] = y;
    angles[2] = z;
}

// The same turn, in degrees, of at most one turn either way: exactly, since fmod rounds nothing. Angles a level file
// holds can be any float; the engine's sine table reads only angles it can index, and one that is not a number (or
// infinite) turns nothing.
float WithinOneTurn(float degrees)
{
    // The sign is kept: 450 becomes 90, -450 becomes -90 and 360 becomes 0.
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f;
}

void LoadAngles(const float* angles, float& x, float& y, float& z)
{
    x = angles[0];
    y = angles[1];
    z = angles[2];
}
} // namespace

Editor_Placeable::Editor_Placeable()
{
    // A virtual call made while the base is being constructed cannot reach a derived class, so a
    // kind has to set up its own fields itself.
    Editor_Placeable::Reset();
}

Editor_Placeable::~Editor_Placeable()
{
    RemoveFromCuller();
}

bool Editor_Placeable::RecreateModel(uint32_t, CMedDoc*)
{
    return false;
}

void Editor_Placeable::Reset()
{
    m_GUID = 0xFFFFFFFFu;
    m_Name.Clear();
    m_TypeIndex = 0xFFFFFFFFu;
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_INVALID;
    m_SavedPosition.Clear();
    m_SavedPosition2.Clear();
    m_SavedScale.Clear();
    m_IsSelected = 0;
    m_IsHighlighted = 0;
    m_IsVisible = 1;
    m_FollowsTerrain = 1;
    m_HeightOffset = 0.0f;
    m_IsLocked = 0;
    StoreAngles(m_RotationAngles, 0.0f, 0.0f, 0.0f);
    m_HasQuaternionRotation = 0;
    StoreAngles(m_SavedRotationAngles, 0.0f, 0.0f, 0.0f);
    m_SavedRotation.SetIdentity();
    StoreAngles(m_SavedRotationAngles2, 0.0f, 0.0f, 0.0f);
    m_SavedRotation2.SetIdentity();
    m_TerrainLayer = V_TERRAIN_LAYER_INVALID;
    // A reset placeable leaves its culler rather than being forgotten by it while still listed there.
    V_CullableObject::Clear();
}

bool Editor_Placeable::IntersectsSegment(const V_Vector& start, const V_Vector& end)
{
    // The end point gives nothing but the direction. Once that is normalized the segment's length
    // is lost, so a sphere beyond the end can still be hit.
    V_Vector direction = end - start;
    direction.Normalize();
    V_Vector entry;
    return V_Ray(start, direction).IntersectsSphere(m_Position, kPlaceablePickRadius, entry);
}

void Editor_Placeable::Translate(const V_Vector& delta)
{
    V_Vector position = m_Position;
    position.x += delta.x;
    position.y += delta.y;
    position.z += delta.z;
    // Going through the virtual SetPosition lets the culler entry, the bounds and a kind's own
    // override follow the move.
    SetPosition(position);
}

void Editor_Placeable::SetHeightOffset(float heightOffset)
{
    m_HeightOffset = heightOffset;
    m_FollowsTerrain = heightOffset == 0.0f ? 1 : 0;
}

void Editor_Placeable::DropToTerrain()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return;
    V_Vector position = m_Position;
    // The offset is added whatever the follow flag says, unlike in GetSeatHeight. SetHeightOffset
    // keeps flag and offset in step, but SetFollowsTerrain can part them: with ground 10, offset 2
    // and the flag set, this gives 12 and GetSeatHeight gives 10.
    position.z = pDoc->m_TerrainManager.GetHeight(m_TerrainLayer, position.x, position.y) + GetHeightOffset();
    SetPosition(position);
}

float Editor_Placeable::GetSeatHeight(const V_Terrain& terrain) const
{
    const float ground = terrain.GetHeightAt(m_Position.x, m_Position.y);
    return FollowsTerrain() ? ground : ground + GetHeightOffset();
}

bool Editor_Placeable::IsSeatedAt(float z, float seatHeight)
{
    constexpr float kRoundingUlps = 4.0f;
    // The tolerance grows with the heights, as float spacing does, and the floor of 1 keeps it
    // from vanishing near zero. It is about 0.00000048 for heights up to 1 and about 0.00048 at
    // 1000. A height that is not a number never counts as seated.
    const float scale = std::max({1.0f, std::fabs(z), std::fabs(seatHeight)});
    return std::fabs(z - seatHeight) <= kRoundingUlps * std::numeric_limits<float>::epsilon() * scale;
}

void Editor_Placeable::GetRotationAngles(float& x, float& y, float& z) const
{
    LoadAngles(m_RotationAngles, x, y, z);
}

V_Quat Editor_Placeable::RotationFromAngles(float x, float y, float z)
{
    x = WithinOneTurn(x);
    y = WithinOneTurn(y);
    z = WithinOneTurn(z);
    V_Quat rotation;
    // The order of the turns matters: each is multiplied into the same quaternion, and swapping
    // two that are not zero generally gives another orientation.
    rotation.SetAxisAngle(V_Vector(1.0f, 0.0f, 0.0f), x * PLACEABLE_DEGREES_TO_RADIANS);
    V_Quat::MultiplyInto(V_Quat(0.0f, 1.0f, 0.0f, y * PLACEABLE_DEGREES_TO_RADIANS), rotation);
    V_Quat::MultiplyInto(V_Quat(0.0f, 0.0f, 1.0f, z * PLACEABLE_DEGREES_TO_RADIANS), rotation);
    return rotation;
}

void Editor_Placeable::SetRotationAngles(float x, float y, float z)
{
    m_Rotation = RotationFromAngles(x, y, z);
    // The angles are stored as given, not reduced: 450 reads back as 450, although the rotation
    // was built from 90.
    StoreAngles(m_RotationAngles, x, y, z);
}

void Editor_Placeable::SetHasQuaternionRotation(bool hasQuaternionRotation)
{
    // Just the flag changes; neither the angles nor the quaternion is converted. CopyPlaceableData
    // reads it to choose which of the two to carry over.
    m_HasQuaternionRotation = hasQuaternionRotation ? 1 : 0;
}

void Editor_Placeable::SetSavedRotationAngles(float x, float y, float z)
{
    StoreAngles(m_SavedRotationAngles, x, y, z);
    // The quaternion is rebuilt to match these angles. SetSavedRotation replaces the quaternion
    // alone, so after it the two may differ.
    m_SavedRotation = RotationFromAngles(x, y, z);
}

void Editor_Placeable::GetSavedRotationAngles(float& x, float& y, float& z) const
{
    LoadAngles(m_SavedRotationAngles, x, y, z);
}

void Editor_Placeable::SetSavedRotationAngles2(float x, float y, float z)
{
    StoreAngles(m_SavedRotationAngles2, x, y, z);
    m_SavedRotation2 = RotationFromAngles(x, y, z);
}

void Editor_Placeable::GetSavedRotationAngles2(float& x, float& y, float& z) const
{
    LoadAngles(m_SavedRotationAngles2, x, y, z);
}

void Editor_Placeable::SetTerrainLayer(uint32_t terrainLayer)
{
    // The "no layer" value lies outside the valid range and has to be let through explicitly. A
    // refused value leaves the current layer in place.
    if (terrainLayer != V_TERRAIN_LAYER_INVALID && terrainLayer >= V_TERRAIN_LAYER_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer < V_TERRAIN_LAYER_TOTAL", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_TerrainLayer = terrainLayer;
}

Editor_Terrain* Editor_Placeable::GetEditorTerrain() const
{
    CMedDoc* pDoc = GetActiveDocument();
    return pDoc != nullptr ? pDoc->m_TerrainManager.GetEditorTerrain(m_TerrainLayer) : nullptr;
}

void Editor_Placeable::SetPosition(const V_Vector& position)
{
    // The base stores the position first, so that a kind's UpdateBounds works from the new one.
    V_CullableObject::SetPosition(position);
    UpdateBounds();
}

void Editor_Placeable::SetScale(const V_Vector& scale)
{
    V_CullableObject::SetScale(scale);
}

void Editor_Placeable::CopyPlaceableData(const Editor_Placeable& source, Editor_Placeable& destination)
{
    // The copy shares the source's GUID, so the two compare equal until one is given another.
    destination.m_GUID = source.m_GUID;
    destination.m_Name = source.m_Name;
    destination.m_PlaceableType = source.m_PlaceableType;
    destination.m_TypeIndex = source.m_TypeIndex;
    destination.m_IsSelected = source.m_IsSelected;
    destination.m_IsHighlighted = source.m_IsHighlighted;
    destination.m_IsVisible = source.m_IsVisible;
    destination.m_FollowsTerrain = source.m_FollowsTerrain;
    destination.m_HeightOffset = source.m_HeightOffset;
    destination.m_TerrainLayer = source.m_TerrainLayer;
    destination.m_HasQuaternionRotation = source.m_HasQuaternionRotation;
    // Written directly, not through SetPosition, so the destination's UpdateBounds does not run;
    // the culler is refreshed by hand instead.
    destination.m_Position = source.m_Position;
    destination.UpdateCuller();
    // A quaternion rotation need not match the stored angles, so it is copied as it is and the
    // destination's angles are left alone. Otherwise the angles are copied and the rotation is
    // rebuilt from them.
    if (destination.m_HasQuaternionRotation)
        destination.SetRotation(source.m_Rotation);
    else
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        source.GetRotationAngles(x, y, z);
        destination.SetRotationAngles(x, y, z);
    }
    destination.m_SavedPosition = source.m_SavedPosition;
    destination.m_SavedPosition2 = source.m_SavedPosition2;
    destination.m_Scale = source.m_Scale;
    // A second refresh is needed because the scale, and a rotation set from angles, changed after
    // the first without telling the culler.
    destination.UpdateCuller();
    StoreAngles(destination.m_SavedRotationAngles, source.m_SavedRotationAngles[0], source.m_SavedRotationAngles[1],
                source.m_SavedRotationAngles[2]);
    // Copied rather than rebuilt from the angles, since SetSavedRotation may have set it
    // independently of them.
    destination.m_SavedRotation = source.m_SavedRotation;
}

V_Terrain* Editor_Placeable::GetGroundTerrain() const
{
    const Editor_Terrain* pEditorTerrain = GetEditorTerrain();
    if (pEditorTerrain == nullptr)
        return nullptr;
    V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
    return pTerrain;
}

CMedDoc* Editor_Placeable::FindActiveDocument()
{
    // A dynamic_cast of a null pointer gives null, so a missing main window ends in the same null
    // result as a window or document of another type.
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return pFrame != nullptr ? dynamic_cast<CMedDoc*>(pFrame->GetActiveDocument()) : nullptr;
}

CMedDoc* Editor_Placeable::GetActiveDocument()
{
    CMedDoc* pDoc = FindActiveDocument();
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    return pDoc;
}
