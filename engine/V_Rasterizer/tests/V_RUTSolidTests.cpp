/*
 * Draws boxes, spheres, cylinders, capsules and bones through the render utilities and checks each
 * by the device calls it made and by the numbers it left in the shared buffers. The fixture opens
 * a scene and zeroes the call counter, so counts start with a test's first shape and add up until
 * the test resets them. Vertices and Indices read a buffer back by locking it, so a test that
 * counts locks has to count before it reads back, or reset in between.
 */
#include "V_RUTTestBuffers.h"
#include "V_RasterizerTestDevice.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTBone.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Rasterizer/rut/V_RUTCapsule.h"
#include "V_Rasterizer/rut/V_RUTCylinder.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

using V_RUTTestBuffers::Indices;
using V_RUTTestBuffers::Vertices;

using V_RUTSolidTest = V_RUTTestBuffers::ShapeFixture;

TEST_F(V_RUTSolidTest, AWireBoxJoinsItsCornersByTwelveEdges)
{
    V_AABBox box;
    box.Set(V_Vector(1, 2, 3), V_Vector(0, 0, 0));
    V_RUTBox::DrawWire(box, V_COLOR_WHITE);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    const std::vector<V_RUTColorVertex> corners = Vertices(V_RUT_VB_WIRE_BOX, 8);
    const std::vector<uint16_t> edges = Indices(V_RUT_IB_WIRE_BOX, 24);
    // Two indices make one line, so 24 indices are 12 edges. The box has three different non-zero
    // extents, so an edge along one axis shares exactly two coordinates; a face diagonal would
    // share one and an edge of no length three.
    for (size_t e = 0; e < 24; e += 2)
    {
        const V_RUTColorVertex& a = corners[edges[e]];
        const V_RUTColorVertex& b = corners[edges[e + 1]];
        const int same = (a.x == b.x) + (a.y == b.y) + (a.z == b.z);
        EXPECT_EQ(same, 2) << "edge " << e / 2 << " runs along one axis";
    }
}

TEST_F(V_RUTSolidTest, CornerMarksStopAtTheBoxsMidPlanes)
{
    V_BBox box;
    box.Set(V_Vector(10, 0, 0), V_Vector(1, 2, 3));
    // A mark length of 100 is far above the half extents 1, 2 and 3, so each mark is cut at the
    // mid-plane. Each of the 8 corners takes 4 vertices, the corner itself and then its ends along
    // x, y and z, which gives 32.
    V_RUTBox::DrawCorners(box, V_COLOR_RED, 100.0f);
    const std::vector<V_RUTColorVertex> points = Vertices(V_RUT_VB_BOX_CORNERS, 32);
    // Corner 0 is (-1, -2, -3) from the centre; its marks end on the mid-planes x = 10, y = 0, z = 0.
    EXPECT_EQ(points[0].x, 9.0f);
    EXPECT_EQ(points[1].x, 10.0f);
    EXPECT_EQ(points[2].y, 0.0f);
    EXPECT_EQ(points[3].z, 0.0f);
    // Half a unit is shorter than every half extent, so it is used as given: 9 + 0.5 = 9.5.
    V_RUTBox::DrawCorners(box, V_COLOR_RED, 0.5f);
    EXPECT_EQ(Vertices(V_RUT_VB_BOX_CORNERS, 2)[1].x, 9.5f);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 2u);
}

TEST_F(V_RUTSolidTest, AWireSphereDrawsItsRingsAndMeridiansAndRefillsOnlyOnAChange)
{
    V_RUTSphere::DrawWire(2.0f, V_COLOR_GREEN, 6, 5, 10);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 1u);
    // 4 rings of 10 segments and 5 meridians of 6 segments: 70 lines, 140 vertices.
    const std::vector<V_RUTColorVertex> lines = Vertices(V_RUT_VB_WIRE_SPHERE, 140);
    // The 4 rings take vertices 0 to 79 (4 x 10 x 2). The 5 meridians follow from 80 with 12
    // vertices each, so 139 is the last point of the last one.
    EXPECT_NEAR(lines[139].z, -2.0f, 1e-5f) << "the last meridian ends at the south pole";
    EXPECT_NEAR(lines[80].z, 2.0f, 1e-5f) << "the first meridian starts at the north pole";
    // Clears the lock of the first fill and that of the read-back, so that the next count shows
    // only what the repeated call does.
    m_pCalls->Reset();
    V_RUTSphere::DrawWire(2.0f, V_COLOR_GREEN, 6, 5, 10);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 0u) << "an unchanged sphere draws its buffer again";
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 1u);
    V_RUTSphere::DrawWire(2.0f, V_COLOR_RED, 6, 5, 10);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 1u) << "a new colour refills";
    V_RUT::ResetCaches();
    V_RUTSphere::DrawWire(2.0f, V_COLOR_RED, 6, 5, 10);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 2u) << "so does the first call after ResetCaches";
    // New buffers hold nothing of the earlier fill, so making them must also drop what is
    // remembered about it; otherwise the same arguments would draw an unfilled buffer.
    ASSERT_TRUE(V_RUT::CreateBuffers());
    V_RUTSphere::DrawWire(2.0f, V_COLOR_RED, 6, 5, 10);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 3u) << "and the first call into buffers made anew";
    m_pCalls->Reset();
    // Neither a first count of 2 nor a second count of 0 gives a sphere; both calls must return
    // without drawing.
    V_RUTSphere::DrawWire(2.0f, V_COLOR_RED, 2, 5, 10);
    V_RUTSphere::DrawWire(2.0f, V_COLOR_RED, 6, 0, 10);
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 0u);
}

TEST_F(V_RUTSolidTest, AWireCylinderHasFiveLinesPerSegment)
{
    V_RUTCylinder::DrawWire(1.0f, 0.0f, 8, V_COLOR_WHITE, true);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 0u) << "no height, nothing drawn";
    // Two segments are raised to 3, so the list holds 3 x 5 lines, or 30 indices. With false as
    // the last argument the height of 4 is split around the origin, from 2 to -2.
    V_RUTCylinder::DrawWire(1.0f, 4.0f, 2, V_COLOR_WHITE, false);
    const std::vector<V_RUTColorVertex> vertices = Vertices(V_RUT_VB_WIRE_CYLINDER, 8);
    EXPECT_EQ(vertices[0].z, 2.0f) << "centred on the origin";
    EXPECT_EQ(vertices[1].z, -2.0f);
    const std::vector<uint16_t> indices = Indices(V_RUT_IB_WIRE_CYLINDER, 30);
    EXPECT_EQ(indices[29], 3) << "segments below 3 become 3; the last rim edge closes on the first";
    V_RUTCylinder::DrawWire(1.0f, 4.0f, 500, V_COLOR_WHITE, true);
    // Counts both drawn cylinders, one call each, since the one without height added none.
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 2u);
    // With true the base sits on the origin, so the first vertex is at the full height of 4, not
    // at 2.
    EXPECT_EQ(Vertices(V_RUT_VB_WIRE_CYLINDER, 1)[0].z, 4.0f);
}

TEST_F(V_RUTSolidTest, CapsulesNeedALengthAboveTheirDiameterAndKeepTheirLastFill)
{
    // Radius 1 and length 2 leave nothing between the caps; a length equal to the diameter is
    // already too short.
    V_RUTCapsule::DrawWire(1.0f, 2.0f, 8, V_COLOR_WHITE);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 0u);
    V_RUTCapsule::DrawWire(1.0f, 2.5f, 40, V_COLOR_WHITE);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    // 32 segments at most: 3 x 32 + 2 x 32 x 30 = 2016 lines, every index inside the 1922 vertices.
    const std::vector<uint16_t> indices = Indices(V_RUT_IB_WIRE_CAPSULE, 4032);
    EXPECT_LT(*std::max_element(indices.begin(), indices.end()), 1922);
    const std::vector<V_RUTColorVertex> vertices = Vertices(V_RUT_VB_WIRE_CAPSULE, 1922);
    for (const V_RUTColorVertex& v : vertices)
    {
        // Every point lies on the capsule: within the radius of the segment between the cap centres.
        const float along = std::clamp(v.x, -0.25f, 0.25f);
        // Clamping x gives the nearest point on the segment between the cap centres, which lie at
        // 2.5 / 2 - 1 = 0.25 either side of the origin. A tip at x = 1.25 is measured from 0.25
        // and gives 1.
        const float distance = std::sqrt((v.x - along) * (v.x - along) + v.y * v.y + v.z * v.z);
        EXPECT_NEAR(distance, 1.0f, 1e-5f);
    }
    m_pCalls->Reset();
    // The 40 segments of the earlier call were stored as 32, so asking for 32 now matches and
    // needs no new fill.
    V_RUTCapsule::DrawWire(1.0f, 2.5f, 32, V_COLOR_WHITE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 0u) << "unchanged after the clamping: drawn as it was";
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
}

TEST_F(V_RUTSolidTest, BonesReachFromJointToJointAndPutTheWorldBack)
{
    // A copy, so that it keeps the old values whatever the calls below do to the world matrix.
    const V_Matrix kept = V_Rasterizer::GetWorldMatrix();
    V_Matrix first;
    first.SetTranslation(1.0f, 0.0f, 0.0f);
    V_Matrix second;
    second.SetTranslation(1.0f, 0.0f, 3.0f);
    V_RUTBone::DrawWireBetween(first, second, V_COLOR_WHITE, 1.0f);
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix(), kept);
    V_Matrix bone;
    float length = 0.0f;
    V_RUTBone::SetBoneTransform(first, second, bone, length);
    EXPECT_EQ(length, 3.0f);
    // The tip, (0, 3, 0) in the bone's frame, lands on the second joint.
    const V_Vector tip = V_Vector(0.0f, length, 0.0f) * bone;
    EXPECT_NEAR(tip.x, 1.0f, 1e-5f);
    EXPECT_NEAR(tip.z, 3.0f, 1e-5f);

    V_RUTBone::DrawWireAtJoint(first, V_COLOR_WHITE, 1.0f);
    V_VertexBuffer* buffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_BONE);
    // Read as plain floats, seven to a vertex, so data[5 * 7 + 1] is the y of vertex 5. A bone
    // runs along its own y axis, which makes this the height of its tip.
    const auto* data = static_cast<const float*>(buffer->Lock(0, 13, 0));
    EXPECT_EQ(data[5 * 7 + 1], 0.5f) << "a bone of length 0 and width 1 has its tip at half the width";
    buffer->Unlock();
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix(), kept);
    V_RUTBone::DrawSolid(2.0f, 1.0f, V_COLOR_RED);
    // The count runs over the whole test: one strip each from DrawWireBetween and DrawWireAtJoint,
    // and two fans from DrawSolid.
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 4u) << "two strips, then the two fans of the solid bone";
}

// Unlike the bones, this overload leaves its transform behind, so a caller that needs the old
// world matrix has to save it first.
TEST_F(V_RUTSolidTest, ACylinderRecordPlacesTheWorldTransformAndLeavesIt)
{
    V_Cylinder cylinder(0.5f, 2.0f);
    cylinder.m_Position = V_Vector(3.0f, 4.0f, 5.0f);
    cylinder.m_IsBaseAtPosition = false;
    V_RUTCylinder::DrawWire(cylinder, 8, V_COLOR_WHITE);
    const V_Matrix& world = V_Rasterizer::GetWorldMatrix();
    // Elements 12 and 14 are the x and z of the translation. The position goes into the matrix and
    // not into the vertices, so the first vertex below has z = 1, half the height of 2, and not 6.
    EXPECT_EQ(world.m[12], 3.0f);
    EXPECT_EQ(world.m[14], 5.0f);
    EXPECT_EQ(Vertices(V_RUT_VB_WIRE_CYLINDER, 1)[0].z, 1.0f) << "centred on the position";
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
}
