/*
 * Draws the rigid shapes as wires or solids through the rasterizer's drawing helpers. Spheres,
 * cylinders and capsules are drawn under the current world matrix, so SetPlacement has to come
 * first for them; boxes and planes set the matrix themselves and leave it changed. Capsules alter
 * the matrix while drawing and put it back at the end. Each solid gets its own short-lived
 * material, and each wire shape except the plane is shrunk slightly by a shared inset.
 */
#include "V_RigidBody/V_RigidBodyDrawing.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Rasterizer/rut/V_RUTCapsule.h"
#include "V_Rasterizer/rut/V_RUTCylinder.h"
#include "V_Rasterizer/rut/V_RUTGrid.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Matrix.h"

#include <algorithm>
#include <cmath>

namespace
{
// Solid cylinders and capsules use this count too, so changing it affects more than the wires.
constexpr uint32_t kRigidBodyWireSegments = 16;
constexpr uint32_t kRigidBodyPlaneCells = 20;
// 20 cells of 5.0 make a grid 100 units wide, 50 to each side of its centre.
constexpr float kRigidBodyPlaneSpacing = 5.0f;

// A material of the shape's colour for one solid, destroyed after it.
class RigidBodySolidMaterial
{
public:
    explicit RigidBodySolidMaterial(const V_Color& color) : m_hMaterial(V_MaterialManager::CreateMaterial())
    {
        const HVMATERIAL hMaterial = m_hMaterial;
        V_ASSERT(hMaterial != V_INVALID_HANDLE);
        // Without a material object the colours are left unset, but the handle is still kept and
        // destroyed later.
        if (V_Material* pMaterial = V_MaterialManager::GetMaterial(hMaterial))
        {
            pMaterial->m_Diffuse = V_ColorFloat(color);
            pMaterial->m_Specular = V_ColorFloat(color);
        }
    }
    // Runs when the drawing function returns, so the handle is valid for the whole draw call.
    ~RigidBodySolidMaterial()
    {
        if (m_hMaterial != V_INVALID_HANDLE)
            V_MaterialManager::DestroyMaterial(m_hMaterial);
    }
    // A copy would destroy the same handle a second time.
    RigidBodySolidMaterial(const RigidBodySolidMaterial&) = delete;
    RigidBodySolidMaterial& operator=(const RigidBodySolidMaterial&) = delete;

    HVMATERIAL Get() const { return m_hMaterial; }

private:
    HVMATERIAL m_hMaterial;
};

float RigidBodyWireSize(float size)
{
    return std::max(size - V_RigidBodyDrawing::kWireInset, 0.0f);
}

// The capsule and plane drawings lie along x and in z = 0; the shapes along z and facing along their normal.
void RigidBodyPlaceAlongZ(const V_Vector& position, const V_Quat& rotation)
{
    V_Matrix turn;
    turn.SetRotationY(-V_PI * 0.5f);
    V_Matrix placement;
    placement.SetRotationAndTranslation(rotation, position);
    V_Matrix world;
    // The turn comes first so that it acts in the drawing's own frame, before the body's rotation
    // and position are applied.
    world.Multiply(turn, placement);
    V_Rasterizer::SetWorldMatrix(world);
}

void RigidBodyPlaceFacing(const V_Vector& normal, const V_Vector& point)
{
    V_Quat rotation;
    V_Quat::SetRotationArc(normal, V_VECTOR_Z_AXIS, rotation);
    V_RigidBodyDrawing::SetPlacement(point, rotation);
}
} // namespace

void V_RigidBodyDrawing::SetPlacement(const V_Vector& position, const V_Quat& rotation)
{
    V_Matrix world;
    world.SetRotationAndTranslation(rotation, position);
    V_Rasterizer::SetWorldMatrix(world);
}

void V_RigidBodyDrawing::DrawWireSphere(float radius, const V_Color& color)
{
    V_RUTSphere::DrawWire(RigidBodyWireSize(radius), color, 8, 8, kRigidBodyWireSegments);
}

void V_RigidBodyDrawing::DrawSolidSphere(float radius, const V_Color& color)
{
    RigidBodySolidMaterial material(color);
    V_RUTSphere::DrawSolid(2, radius, color, color, material.Get());
}

void V_RigidBodyDrawing::DrawWireBox(const V_BBox& box, const V_Color& color)
{
    // The box carries its own centre and rotation, so a placement left in the world matrix would
    // be applied on top of them.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_BBox inset = box;
    // The inset applies to half sizes here, so each face moves in by the full 0.01.
    inset.m_HalfDims.Set(RigidBodyWireSize(box.m_HalfDims.x), RigidBodyWireSize(box.m_HalfDims.y),
                         RigidBodyWireSize(box.m_HalfDims.z));
    V_RUTBox::DrawWire(inset, color);
}

void V_RigidBodyDrawing::DrawSolidBox(const V_BBox& box, const V_Color& color)
{
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    RigidBodySolidMaterial material(color);
    V_RUTBox::DrawSolid(box, color, material.Get());
}

// The inset is taken from the full length, so each end moves in by only half of it, while the side
// moves in by all of it.
void V_RigidBodyDrawing::DrawWireCylinder(float radius, float length, const V_Color& color)
{
    V_RUTCylinder::DrawWire(RigidBodyWireSize(radius), RigidBodyWireSize(length), kRigidBodyWireSegments, color,
                            false);
}

void V_RigidBodyDrawing::DrawSolidCylinder(float radius, float length, const V_Color& color)
{
    RigidBodySolidMaterial material(color);
    V_RUTCylinder::DrawSolid(radius, length, kRigidBodyWireSegments, color, false, material.Get());
}

void V_RigidBodyDrawing::DrawWireCapsule(float radius, float length, const V_Color& color)
{
    // A wire cylinder with a wire ball at each end of the axis.
    const float wireRadius = RigidBodyWireSize(radius);
    // Kept as a copy because the loop overwrites the world matrix. Each ball starts again from
    // this copy, so the second offset does not add to the first.
    const V_Matrix placement = V_Rasterizer::GetWorldMatrix();
    V_RUTCylinder::DrawWire(wireRadius, RigidBodyWireSize(length), kRigidBodyWireSegments, color, false);
    // The ball centres use the length without the inset: a length of 4 puts them at z = -2 and z =
    // 2.
    for (const float end : {-0.5f * length, 0.5f * length})
    {
        V_Matrix offset;
        offset.SetTranslation(0.0f, 0.0f, end);
        V_Matrix world;
        // The offset comes before the placement, so it runs along the body's axis and not along
        // world z.
        world.Multiply(offset, placement);
        V_Rasterizer::SetWorldMatrix(world);
        V_RUTSphere::DrawWire(wireRadius, color, 8, 8, kRigidBodyWireSegments);
    }
    V_Rasterizer::SetWorldMatrix(placement);
}

void V_RigidBodyDrawing::DrawSolidCapsule(float radius, float length, const V_Color& color)
{
    // The solid drawing lies along x, so the caller's placement is taken apart and rebuilt with a
    // turn in front. Radius 1 and axis length 2 are drawn with a total length of 4.
    const V_Matrix placement = V_Rasterizer::GetWorldMatrix();
    V_Vector position;
    placement.GetTranslation(position);
    V_Quat rotation;
    placement.GetRotation(rotation);
    RigidBodyPlaceAlongZ(position, rotation);
    RigidBodySolidMaterial material(color);
    // The drawing's length takes in both caps.
    V_RUTCapsule::DrawSolid(radius, length + 2.0f * radius, kRigidBodyWireSegments, color, material.Get());
    V_Rasterizer::SetWorldMatrix(placement);
}

void V_RigidBodyDrawing::DrawWirePlane(const V_Vector& normal, const V_Vector& point, const V_Color& color)
{
    RigidBodyPlaceFacing(normal, point);
    V_RUTGrid::DrawLines(kRigidBodyPlaneCells, kRigidBodyPlaneCells, kRigidBodyPlaneSpacing, color);
}

// The world matrix stays at the plane's placement afterwards, so the next shape needs a placement
// of its own.
void V_RigidBodyDrawing::DrawSolidPlane(const V_Vector& normal, const V_Vector& point, const V_Color& color)
{
    RigidBodyPlaceFacing(normal, point);
    RigidBodySolidMaterial material(color);
    V_RUTGrid::DrawSolid(kRigidBodyPlaneCells, kRigidBodyPlaneCells, kRigidBodyPlaneSpacing, color, material.Get());
}
