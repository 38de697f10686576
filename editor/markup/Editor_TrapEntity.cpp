/*
 * Implements what a trap's points share. The function mode decides what a point is: a sphere with
 * a radius, a turned box with handles to grab, the companion of a placed object found by GUID, or
 * a small sphere with a direction; hit test, bounds and drawing each switch on it. The box and its
 * handles are derived from position, rotation, length and width, so a change of these must rebuild
 * them. In object mode the point passes its moves and turns to the object, and the FromObject
 * setters take the object's own without passing them back.
 */
#include "editor/markup/Editor_TrapEntity.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_MarkerModel.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
constexpr float kTrapPointDefaultSize = 5.0f;
// Half of a fixed thickness: the box is 2 units high whatever its length and width.
constexpr float kTrapBoxHalfHeight = 1.0f;
// Handles and the facing line float this far above the point.
constexpr float kTrapHandleLift = 1.0f;
constexpr float kTrapHandleRadiusFactor = 0.05f;
constexpr float kTrapOrientedPointRadius = 1.0f;
constexpr float kTrapFacingLength = 2.0f;
constexpr float kTrapObjectPointRadius = 2.0f;
constexpr float kTrapOrientedCullExtent = 0.5f;
constexpr V_SPHERE_RESOLUTION kTrapSolidSphereResolution = 1;

// A size beyond a limit is pulled to that limit, not refused.
float ClampTrapSize(float size)
{
    return std::clamp(size, Editor_TrapEntity::kMinSize, Editor_TrapEntity::kMaxSize);
}

bool RayMeetsSphere(const V_Vector& origin, const V_Vector& direction, const V_Vector& centre, float radius)
{
    // IntersectsSphere also hands back a point, but the callers need only the yes or no.
    V_Vector entry;
    return V_Ray(origin, direction).IntersectsSphere(centre, radius, entry);
}

void DrawWireTrapSphere(const V_Vector& centre, float radius, const V_Color& colour)
{
    V_Matrix world;
    // The sphere is drawn without a centre argument, so its place goes into the world matrix,
    // which stays set afterwards.
    world.SetTranslation(centre);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawWire(radius, colour, 8, 6, 12);
}
} // namespace

Editor_TrapEntity::Editor_TrapEntity()
{
    // Runs before the body of a derived constructor, which is where the kind's type is set.
    Editor_TrapEntity::Reset();
}

void Editor_TrapEntity::Reset()
{
    // The kind's type survives: only its creator sets it.
    const uint32_t placeableType = m_PlaceableType;
    Editor_Placeable::Reset();
    m_PlaceableType = placeableType;
    m_FunctionMode = V_TRAP_ENTITY_FUNCTION_MODE_INVALID;
    m_Radius = 0.0f;
    m_BoundingBox = V_BBox();
    m_Length = 0.0f;
    m_Width = 0.0f;
    // V_MAX_ULONG stands for no tied object; both lookups below test for it before searching.
    m_EditorObjectGUID = V_MAX_ULONG;
    for (TrapEntityHandle& handle : m_Handles)
        handle = TrapEntityHandle();
}

void Editor_TrapEntity::AddToVisibleList()
{
    if (CMedDoc* pDoc = FindActiveDocument())
        pDoc->m_TrapManager.AddToVisibleList(this);
}

// The quiet lookup: it raises no assertion of its own when the point has no GUID or the object is
// gone. It serves the hit test and the bounds, where a missing object is allowed.
Editor_Object* Editor_TrapEntity::FindTiedObject() const
{
    CMedDoc* pDoc = FindActiveDocument();
    if (pDoc == nullptr || m_EditorObjectGUID == V_MAX_ULONG)
        return nullptr;
    return pDoc->m_EditorObjectManager.m_ObjectManager.FindObject(m_EditorObjectGUID);
}

// The strict lookup, for the setters that have to move or turn the object. It can still return
// null after its assertion, so its callers test the result.
Editor_Object* Editor_TrapEntity::RequireTiedObject() const
{
    if (m_EditorObjectGUID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"m_EditorObjectGUID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Object* pTrapObject = FindTiedObject();
    if (pTrapObject == nullptr)
        V_Assert::RaiseAndBreak(u"pTrapObject", V_THIS_FILE, __LINE__, u"");
    return pTrapObject;
}

bool Editor_TrapEntity::IntersectsSegment(const V_Vector& origin, const V_Vector& direction)
{
    switch (m_FunctionMode)
    {
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS:
        return RayMeetsSphere(origin, direction, GetPosition(), m_Radius);
    case V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX:
        // The handles are centred on the box's edges and reach beyond them, so a ray can meet a
        // handle and miss the box.
        for (const TrapEntityHandle& handle : m_Handles)
            if (RayMeetsSphere(origin, direction, handle.m_Position, m_HandleRadius))
                return true;
        return m_BoundingBox.IntersectsRay(origin, direction);
    case V_TRAP_ENTITY_FUNCTION_MODE_OBJECT:
        // Asked every tick under the cursor: a point whose object is gone (a level saved so) is simply not hit.
        if (Editor_Object* pTrapObject = FindTiedObject())
            return pTrapObject->IntersectsSegment(origin, direction);
        return false;
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION:
        return RayMeetsSphere(origin, direction, GetPosition(), kTrapOrientedPointRadius);
    default:
        return false;
    }
}

void Editor_TrapEntity::UpdateHandleHover(const V_Vector& origin, const V_Vector& direction)
{
    // Each handle is tested on its own, so a ray through two of them marks both, and one the ray
    // has left is unmarked.
    for (TrapEntityHandle& handle : m_Handles)
        handle.m_IsHovered = RayMeetsSphere(origin, direction, handle.m_Position, m_HandleRadius);
}

void Editor_TrapEntity::SetCullingBounds(const V_Vector& halfDims, const V_Vector& centre)
{
    // Each bound is written only when it differs, so an update that changes nothing calls neither
    // setter.
    if (!(GetBoundsHalfDims() == halfDims))
        SetBoundsHalfDims(halfDims);
    if (!(GetBoundsCentre() == centre))
        SetBoundsCentre(centre);
}

void Editor_TrapEntity::UpdateBounds()
{
    switch (m_FunctionMode)
    {
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS:
    {
        const float half = m_Radius * 0.5f;
        SetCullingBounds(V_Vector(half, half, half), V_Vector());
        break;
    }
    case V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX:
        SetCullingBounds(m_BoundingBox.m_HalfDims, V_Vector());
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_OBJECT:
        // Without its object (a level saved so) the point keeps the bounds it has.
        if (const Editor_Object* pTrapObject = FindTiedObject())
            if (const V_Model* pModel = pTrapObject->GetModel())
                Editor_MarkerModel::UpdateBounds(*this, pModel);
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION:
        SetCullingBounds(V_Vector(kTrapOrientedCullExtent, kTrapOrientedCullExtent, kTrapOrientedCullExtent),
                         V_Vector());
        break;
    default:
        break;
    }
}

void Editor_TrapEntity::SetSelected(bool selected)
{
    Editor_Placeable::SetSelected(selected);
    // Hover and grab last no longer than the selection; otherwise a handle could still count as
    // grabbed when the point is selected again.
    if (!selected)
        ClearHandleStates();
}

void Editor_TrapEntity::SetRotationAngles(float x, float y, float z)
{
    // The base goes first, because the box and the handles are rebuilt from the rotation it
    // stores.
    Editor_Placeable::SetRotationAngles(x, y, z);
    if (m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX)
    {
        UpdateBoundingBox();
        UpdateHandles();
    }
    else if (m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT)
    {
        // The object's own setter, so that its ground decal turns with it.
        if (Editor_Object* pTrapObject = RequireTiedObject())
            pTrapObject->SetRotation(x, y, z);
    }
    UpdateBounds();
}

void Editor_TrapEntity::SetPosition(const V_Vector& position)
{
    // Stored first, as the box and the handles read it back through GetPosition.
    Editor_Placeable::SetPosition(position);
    if (m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX)
    {
        UpdateBoundingBox();
        UpdateHandles();
    }
    else if (m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT)
    {
        if (Editor_Object* pTrapObject = RequireTiedObject())
            pTrapObject->SetPosition(position);
    }
    UpdateBounds();
}

void Editor_TrapEntity::SetPositionFromObject(const V_Vector& position)
{
    // The qualified call passes over this class's SetPosition, which would hand the place back to
    // the object it came from. The box and the handles are not rebuilt, so this setter suits
    // object mode only.
    Editor_Placeable::SetPosition(position);
    UpdateBounds();
}

void Editor_TrapEntity::SetRotationFromObject(float x, float y, float z)
{
    Editor_Placeable::SetRotationAngles(x, y, z);
    UpdateBounds();
}

void Editor_TrapEntity::SetFunctionMode(int32_t functionMode)
{
    if (functionMode == V_TRAP_ENTITY_FUNCTION_MODE_INVALID)
        V_Assert::RaiseAndBreak(u"functionMode != V_TRAP_ENTITY_FUNCTION_MODE_INVALID", V_THIS_FILE, __LINE__, u"");
    m_FunctionMode = functionMode;
    // A known mode gives the default of 5 to the sizes it uses and 0 to the others, so sizes set
    // before the mode are lost: set the mode first, then the sizes.
    switch (functionMode)
    {
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS:
        m_Radius = kTrapPointDefaultSize;
        m_Length = m_Width = 0.0f;
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX:
        m_Radius = 0.0f;
        m_Length = m_Width = kTrapPointDefaultSize;
        // Must follow the sizes, from which the box is computed.
        UpdateBoundingBox();
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_OBJECT:
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION:
        m_Radius = m_Length = m_Width = 0.0f;
        break;
    default:
        break;
    }
}

void Editor_TrapEntity::SetRadius(float radius)
{
    m_Radius = ClampTrapSize(radius);
}

void Editor_TrapEntity::SetLength(float length)
{
    // Clamped before the rebuild, so the box and the handles show the stored length and not the
    // requested one.
    m_Length = ClampTrapSize(length);
    UpdateBoundingBox();
    UpdateHandles();
}

void Editor_TrapEntity::SetWidth(float width)
{
    m_Width = ClampTrapSize(width);
    UpdateBoundingBox();
    UpdateHandles();
}

void Editor_TrapEntity::SaveState()
{
    SetSavedPosition(GetPosition());
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetRotationAngles(x, y, z);
    SetSavedRotationAngles(x, y, z);
    SaveLength();
    SaveWidth();
}

void Editor_TrapEntity::RestoreSizes(float radius, float length, float width)
{
    // Assigned without the setters' clamp, so the sizes come back exactly as given, including the
    // 0 that a mode leaves in a field it does not use.
    m_Radius = radius;
    m_Length = length;
    m_Width = width;
    UpdateBoundingBox();
    UpdateHandles();
    UpdateBounds();
}

void Editor_TrapEntity::SetHandleGrabbed(uint32_t handle, bool grabbed)
{
    // A number past the last handle is ignored here, and GetHandlePosition answers it with a
    // default vector.
    if (handle < kNumHandles)
        m_Handles[handle].m_IsGrabbed = grabbed;
}

V_Vector Editor_TrapEntity::GetHandlePosition(uint32_t handle) const
{
    return handle < kNumHandles ? m_Handles[handle].m_Position : V_Vector();
}

void Editor_TrapEntity::UpdateBoundingBox()
{
    // Before rotation the width lies along x and the length along y: width 10 and length 20 give
    // half sizes 5, 10 and 1.
    m_BoundingBox.m_HalfDims = V_Vector(m_Width * 0.5f, m_Length * 0.5f, kTrapBoxHalfHeight);
    m_BoundingBox.m_Centre = GetPosition();
    m_BoundingBox.m_Rotation = GetRotation();
}

void Editor_TrapEntity::UpdateHandles()
{
    V_Vector raised = GetPosition();
    raised.z += kTrapHandleLift;
    // Handles 0 and 1 sit at the ends of the width, 2 and 3 at the ends of the length, so a
    // handle's number tells which size it belongs to.
    const V_Vector offsets[kNumHandles] = {V_Vector(-m_Width * 0.5f, 0.0f, 0.0f), V_Vector(m_Width * 0.5f, 0.0f, 0.0f),
                                           V_Vector(0.0f, m_Length * 0.5f, 0.0f),
                                           V_Vector(0.0f, -m_Length * 0.5f, 0.0f)};
    for (uint32_t i = 0; i < kNumHandles; ++i)
    {
        V_Vector offset = offsets[i];
        // Only the offset is turned, before the position is added, so the handles circle the point
        // and the lift stays vertical. Unturned and with width 10, handle 0 lies 5 below the
        // point's x and 1 above its z.
        GetRotation().RotateVector(offset);
        m_Handles[i].m_Position = raised + offset;
    }
    // The longer side decides: a box of 20 by 10 has handles of radius 1.
    m_HandleRadius = std::max(m_Width * kTrapHandleRadiusFactor, m_Length * kTrapHandleRadiusFactor);
}

void Editor_TrapEntity::ClearHandleStates()
{
    for (TrapEntityHandle& handle : m_Handles)
        handle.m_IsHovered = handle.m_IsGrabbed = false;
}

void Editor_TrapEntity::GetParameters(TrapEntityParameters& parameters) const
{
    // Replaces the whole record, so nothing from the caller's earlier use remains.
    parameters = TrapEntityParameters();
    GetName(parameters.m_Name);
    parameters.m_Position = GetPosition();
    parameters.m_Radius = m_Radius;
    parameters.m_Length = m_Length;
    parameters.m_Width = m_Width;
    GetRotationAngles(parameters.m_RotationAngles[0], parameters.m_RotationAngles[1], parameters.m_RotationAngles[2]);
}

void Editor_TrapEntity::DrawInColour(const V_Color& colour)
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return;
    // Blue marks a highlighted point only in the placeable select submode; elsewhere it keeps the
    // colour of its kind.
    const V_Color shown =
        IsHighlighted() && pDoc->m_PlaceSelectMode == PLACEABLE_SELECT_SUBMODE ? V_COLOR_BLUE : colour;
    switch (m_FunctionMode)
    {
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS:
        DrawPointRadius(*pDoc, shown);
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX:
        DrawBoundingBox(*pDoc, shown);
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_OBJECT:
        DrawObject(*pDoc, shown);
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION:
        DrawPointOrientation(*pDoc, shown);
        break;
    default:
        break;
    }
}

void Editor_TrapEntity::DrawPointRadius(CMedDoc& doc, const V_Color& colour)
{
    // No model is passed: the call serves the unlit state, and its result goes to EnableLighting
    // once the sphere is drawn. The other drawing methods keep the same pairing.
    const bool lighting = Editor_MarkerModel::DrawUnlit(doc, nullptr, V_Matrix());
    DrawWireTrapSphere(GetPosition(), m_Radius, colour);
    V_Rasterizer::EnableLighting(lighting);
}

void Editor_TrapEntity::DrawBoundingBox(CMedDoc& doc, const V_Color& colour)
{
    const bool lighting = Editor_MarkerModel::DrawUnlit(doc, nullptr, V_Matrix());
    // The box carries its own centre and rotation and must come before the handles, each of which
    // replaces the world matrix.
    V_RUTBox::DrawWire(m_BoundingBox, colour);
    const bool solidWhenHovered = doc.m_PlaceSelectMode == PLACEABLE_SELECT_SUBMODE;
    for (const TrapEntityHandle& handle : m_Handles)
    {
        // Hover shows as a solid sphere in the select submode only; in other modes a hovered
        // handle looks like the rest.
        if (handle.m_IsHovered && solidWhenHovered)
        {
            V_Matrix world;
            world.SetTranslation(handle.m_Position);
            V_Rasterizer::SetWorldMatrix(world);
            V_RUTSphere::DrawSolid(kTrapSolidSphereResolution, m_HandleRadius, V_COLOR_BLACK, nullptr);
        }
        else
            DrawWireTrapSphere(handle.m_Position, m_HandleRadius, V_COLOR_BLACK);
    }
    V_Rasterizer::EnableLighting(lighting);
}

void Editor_TrapEntity::DrawObject(CMedDoc& doc, const V_Color& colour)
{
    const bool lighting = Editor_MarkerModel::DrawUnlit(doc, nullptr, V_Matrix());
    // A sphere of fixed radius marks the point, since m_Radius is 0 in this mode; the tied
    // object's model is not drawn here.
    DrawWireTrapSphere(GetPosition(), kTrapObjectPointRadius, colour);
    V_Rasterizer::EnableLighting(lighting);
}

void Editor_TrapEntity::DrawPointOrientation(CMedDoc& doc, const V_Color& colour)
{
    V_Matrix world;
    world.SetTranslation(GetPosition());
    const bool lighting = Editor_MarkerModel::DrawUnlit(doc, nullptr, world);
    V_RUTSphere::DrawSolid(kTrapSolidSphereResolution, kTrapOrientedPointRadius, colour, nullptr);
    // The line's ends are world coordinates, so the sphere's translation must go first; left in
    // place, it would add the position a second time.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_Vector start = GetPosition();
    start.z += kTrapHandleLift;
    // The unturned direction is +y: without rotation the line runs 2 units along y, starting 1
    // above the point.
    V_Vector facing(0.0f, kTrapFacingLength, 0.0f);
    GetRotation().RotateVector(facing);
    V_RUTLine::Draw(start, start + facing, colour);
    V_Rasterizer::EnableLighting(lighting);
}
