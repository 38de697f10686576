/*
 * Checks the five kinds of body one by one, and then the manager that pools them. The record tests
 * write a shaped body to bytes and read them into a default body of the same kind. The geometry
 * tests compare hits, pushes and velocities with values worked out by hand. The manager tests run
 * in a fixture that sets up the pools before a test and shuts them down after it, so no body is
 * carried over.
 */
#include "V_RigidBody/V_RigidBodyManager.h"

#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/geometry/V_BBox.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Gives a body of the right kind with default parameters that has not been created, so what a read
// brings in can be told from what was there. The types not listed fall to the capsule.
std::unique_ptr<V_RigidBody> MakeBody(uint32_t type)
{
    switch (type)
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        return std::make_unique<V_RigidSphere>();
    case V_RIGID_BODY_TYPE_BOX:
        return std::make_unique<V_RigidBox>();
    case V_RIGID_BODY_TYPE_PLANE:
        return std::make_unique<V_RigidPlane>();
    case V_RIGID_BODY_TYPE_CYLINDER:
        return std::make_unique<V_RigidCylinder>();
    default:
        return std::make_unique<V_RigidCapsule>();
    }
}

// A body of each kind with parameters that differ from the defaults, so that a round trip shows every field.
std::unique_ptr<V_RigidBody> MakeShapedBody(uint32_t type)
{
    // The arguments are an axis and an angle in radians: 0.7 about y.
    const V_Quat turn(0.0f, 1.0f, 0.0f, 0.7f);
    switch (type)
    {
    case V_RIGID_BODY_TYPE_SPHERE:
    {
        auto body = std::make_unique<V_RigidSphere>();
        // The fourth component is set as well, so that the byte comparison covers the whole
        // vector.
        body->Create(V_Vector(1.0f, 2.0f, 3.0f, 4.0f), 2.5f);
        return body;
    }
    case V_RIGID_BODY_TYPE_BOX:
    {
        auto body = std::make_unique<V_RigidBox>();
        body->Create(V_Vector(1.0f, -2.0f, 3.0f), V_Vector(0.25f, 1.5f, 2.0f), turn);
        return body;
    }
    case V_RIGID_BODY_TYPE_PLANE:
    {
        auto body = std::make_unique<V_RigidPlane>();
        // The normal is 5 long and is stored as (0, 0.6, 0.8), which puts the plane's point at (0,
        // -1.2, -1.6).
        body->Create(V_Vector(0.0f, 3.0f, 4.0f), -2.0f);
        return body;
    }
    case V_RIGID_BODY_TYPE_CYLINDER:
    {
        auto body = std::make_unique<V_RigidCylinder>();
        body->Create(V_Vector(5.0f, 6.0f, 7.0f), turn, 0.75f, 3.0f);
        return body;
    }
    default:
    {
        auto body = std::make_unique<V_RigidCapsule>();
        body->Create(V_Vector(-5.0f, 6.0f, -7.0f), turn, 1.25f, 4.0f);
        return body;
    }
    }
}

// The bytes Write produces for the body's real kind, as Write is virtual. Comparing two such
// records compares the stored fields without naming them.
std::vector<uint8_t> BodyRecord(const V_RigidBody& body)
{
    return VorneTest::Record([&](V_File& file) { return body.Write(file); });
}

// A kind and the exact length of its record.
struct RecordCase
{
    uint32_t type;
    size_t size;
};

// The sizes add up from 17 bytes of base fields and 16 for a vector: the sphere has 17 + 16 + 4 +
// 4 = 41 and the plane 17 + 16 + 4 + 16 = 53.
const RecordCase kRecordCases[] = {{V_RIGID_BODY_TYPE_SPHERE, 41},
                                   {V_RIGID_BODY_TYPE_PLANE, 53},
                                   {V_RIGID_BODY_TYPE_CYLINDER, 69},
                                   {V_RIGID_BODY_TYPE_CAPSULE, 69},
                                   {V_RIGID_BODY_TYPE_BOX, 69}};
} // namespace

TEST(V_RigidBody, RecordsRoundTripByteExactAtTheirSizes)
{
    for (const RecordCase& c : kRecordCases)
    {
        SCOPED_TRACE(c.type);
        const auto body = MakeShapedBody(c.type);
        const std::vector<uint8_t> bytes = BodyRecord(*body);
        ASSERT_EQ(bytes.size(), c.size);
        // The layout is fixed by offset: the version 100 stands at 0 and again at 13, the type at
        // 8, and the byte at 12 is 1.
        EXPECT_EQ(V_ReadU32(bytes.data()), 100u);
        EXPECT_EQ(V_ReadU32(bytes.data() + 8), c.type);
        EXPECT_EQ(bytes[12], 1);
        EXPECT_EQ(V_ReadU32(bytes.data() + 13), 100u);

        auto read = MakeBody(c.type);
        // Set away from 1 beforehand, so the check below shows that Read sets the scale and
        // doesn't just leave it.
        read->m_Scale = 3.0f;
        ASSERT_TRUE(VorneTest::ReadRecord(bytes, [&](V_File& file) { return read->Read(file); }));
        EXPECT_EQ(read->m_Scale, 1.0f);
        EXPECT_EQ(read->m_IsCreated, 1);
        // Writing the body again shows any stored field that Read lost or changed.
        EXPECT_EQ(BodyRecord(*read), bytes);
    }
}

TEST(V_RigidBody, BrokenRecordsAreRefused)
{
    for (const RecordCase& c : kRecordCases)
    {
        SCOPED_TRACE(c.type);
        const std::vector<uint8_t> bytes = BodyRecord(*MakeShapedBody(c.type));
        // A new body is made for each attempt, so a half-finished read can't affect the next one.
        const auto refused = [&](const std::vector<uint8_t>& record) {
            auto read = MakeBody(c.type);
            return !VorneTest::ReadRecord(record, [&](V_File& file) { return read->Read(file); });
        };
        // Cuts the record at every length short of the full one, the empty record included: 41
        // attempts for a sphere.
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_TRUE(refused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length))) << length;
        // Both version fields are tried one at a time, with the values just below and just above
        // 100, so a check of one field alone would not pass.
        for (const size_t versionOffset : {size_t{0}, size_t{13}})
        {
            for (const uint32_t version : {99u, 101u})
            {
                std::vector<uint8_t> wrong = bytes;
                V_WriteU32(wrong.data() + versionOffset, version);
                EXPECT_TRUE(refused(wrong)) << versionOffset << " " << version;
            }
        }
        // A record of another kind never makes a body claim a kind it is not.
        std::vector<uint8_t> otherKind = bytes;
        // Adding one modulo 5 can't give the same type back, so the record differs from a good one
        // in its kind alone.
        V_WriteU32(otherKind.data() + 8, (c.type + 1) % 5);
        EXPECT_TRUE(refused(otherKind));
    }
}

TEST(V_RigidBody, DefaultShapes)
{
    V_RigidSphere sphere;
    sphere.Create();
    EXPECT_EQ(sphere.m_Absorption, 0.95f);
    EXPECT_EQ(sphere.m_Radius, 1.0f);
    V_RigidBox box;
    box.Create();
    EXPECT_EQ(box.m_Box.m_HalfDims, V_Vector(0.5f, 0.5f, 0.5f));
    // 3 * 0.5^2.
    EXPECT_EQ(box.m_HalfDimsSquared, 0.75f);
    V_RigidPlane plane;
    plane.Create();
    EXPECT_EQ(plane.m_Normal, V_Vector(0.0f, 0.0f, 1.0f));
    V_RigidCapsule capsule;
    capsule.Create();
    EXPECT_EQ(capsule.m_Type, uint32_t{V_RIGID_BODY_TYPE_CAPSULE});
    EXPECT_EQ(capsule.m_Length, 2.0f);
    EXPECT_EQ(capsule.m_HalfLength, 1.0f);
    // Length squared plus radius squared: 2^2 + 1^2 = 5.
    EXPECT_EQ(capsule.m_BoundSquared, 5.0f);

    // The expected assertion is announced before the call that raises it. Creating a body that is
    // already created is what gets reported.
    VorneTest::ExpectAssertion(u"!m_IsCreated");
    capsule.Create();
}

TEST(V_RigidBody, SettersClampAndScaleKeepsDerivedValues)
{
    V_RigidSphere sphere;
    sphere.Create();
    sphere.SetRadius(0.0f);
    EXPECT_EQ(sphere.m_Radius, 0.01f);
    // The square comes from the clamped radius, 0.01^2, and not from the zero passed in.
    EXPECT_FLOAT_EQ(sphere.m_RadiusSquared, 0.0001f);

    V_RigidCylinder cylinder;
    cylinder.Create();
    cylinder.SetLength(-1.0f);
    EXPECT_EQ(cylinder.m_Length, 0.01f);
    // From length 4 and radius 1, scale 2 gives 8 and 2, and scale 3 then gives 12 and 3. If the
    // scales piled up, the length would end at 24 and the radius at 6.
    cylinder.SetLength(4.0f);
    cylinder.SetScale(2.0f);
    cylinder.SetScale(3.0f);
    EXPECT_FLOAT_EQ(cylinder.m_Radius, 3.0f);
    EXPECT_FLOAT_EQ(cylinder.m_Length, 12.0f);
    EXPECT_FLOAT_EQ(cylinder.m_HalfLength, 6.0f);
    // 12^2 + 3^2 = 153, so the bound is worked out again from the scaled sizes.
    EXPECT_FLOAT_EQ(cylinder.m_BoundSquared, 144.0f + 9.0f);

    V_RigidBox box;
    box.Create();
    box.SetScale(2.0f);
    EXPECT_EQ(box.m_Box.m_HalfDims, V_Vector(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(box.m_HalfDimsSquared, 0.75f);

    V_RigidPlane plane;
    // The normal is twice the unit length, yet the point is at 3 and not at 6, because the normal
    // is shortened before the point is computed.
    plane.Create(V_Vector(0.0f, 0.0f, 2.0f), 3.0f);
    EXPECT_TRUE(plane.m_Point.IsEqual(V_Vector(0.0f, 0.0f, 3.0f), 1e-4f));
    // Turning the plane keeps its distance of 3 and moves the point onto the new normal.
    plane.SetNormal(V_Vector(4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(plane.m_Point.IsEqual(V_Vector(3.0f, 0.0f, 0.0f), 1e-4f));
}

namespace
{
// One particle against one body. The impulse and the new velocity are compared for hits; a miss
// has to leave the outputs alone.
struct CollisionCase
{
    const char* name;
    // A function and not a body, so each case gets its own new one.
    std::function<std::unique_ptr<V_RigidBody>()> make;
    V_Vector position;
    V_Vector velocity;
    bool hit;
    V_Vector impulse;
    V_Vector newVelocity;
};

// The default plane: the solid side is everything below z 0.
std::unique_ptr<V_RigidBody> Plane()
{
    auto body = std::make_unique<V_RigidPlane>();
    body->Create();
    return body;
}

// Reaches from x 8 to x 12 along its axis through the centre.
std::unique_ptr<V_RigidBody> Sphere()
{
    auto body = std::make_unique<V_RigidSphere>();
    body->Create(V_Vector(10.0f, 0.0f, 0.0f), 2.0f);
    return body;
}

// After the turn the box reaches 1 along world x, 3 along y and 1 along z, so it lies between z 4
// and z 6.
std::unique_ptr<V_RigidBody> Box()
{
    auto body = std::make_unique<V_RigidBox>();
    // Turned a quarter about z: its 3-long x half size lies along world y.
    body->Create(V_Vector(0.0f, 0.0f, 5.0f), V_Vector(3.0f, 1.0f, 1.0f), V_Quat(0.0f, 0.0f, 1.0f, V_PI * 0.5f));
    return body;
}

// Builds a cylinder or a capsule of the same size, radius 1 and half length 2, so that the cases
// for the two can be compared. The turn about y brings local z onto world x.
template <typename Body> std::unique_ptr<V_RigidBody> Axial()
{
    auto body = std::make_unique<Body>();
    // The axis along world x.
    body->Create(V_Vector(0.0f, 0.0f, 0.0f), V_Quat(0.0f, 1.0f, 0.0f, V_PI * 0.5f), 1.0f, 4.0f);
    return body;
}

// k = 2 - 0.95 for every created body.
constexpr float kK = 1.05f;
} // namespace

TEST(V_RigidBody, CollisionCases)
{
    const V_Vector zero(0.0f, 0.0f, 0.0f);
    // The expected velocities are the old one, less its inward normal part times kK, plus the
    // push. Falling at 2 with a push of 0.5 gives -2 + 2.1 + 0.5 = 0.6. The point at y 2 is inside
    // the box just because of the turn. The cylinder point at x 1.75 is 0.25 from the end and 0.75
    // from the side, so it leaves through the end. The capsule point at x 2.5 is past the
    // cylinder's end but inside the ball there.
    const CollisionCase cases[] = {
        {"plane: on it", Plane, V_Vector(1.0f, 2.0f, 0.0f), V_Vector(0.0f, 0.0f, -1.0f), false, zero, zero},
        {"plane: just behind, falling", Plane, V_Vector(1.0f, 2.0f, -0.5f), V_Vector(1.0f, 0.0f, -2.0f), true,
         V_Vector(0.0f, 0.0f, 0.5f), V_Vector(1.0f, 0.0f, -2.0f + 2.0f * kK + 0.5f)},
        {"plane: behind, moving away keeps its velocity", Plane, V_Vector(0.0f, 0.0f, -0.25f),
         V_Vector(0.0f, 3.0f, 2.0f), true, V_Vector(0.0f, 0.0f, 0.25f), V_Vector(0.0f, 3.0f, 2.25f)},
        {"sphere: outside", Sphere, V_Vector(12.5f, 0.0f, 0.0f), V_Vector(-1.0f, 0.0f, 0.0f), false, zero, zero},
        {"sphere: on the surface", Sphere, V_Vector(10.0f, 2.0f, 0.0f), V_Vector(0.0f, -1.0f, 0.0f), false, zero,
         zero},
        {"sphere: inside, falling in", Sphere, V_Vector(11.5f, 0.0f, 0.0f), V_Vector(-2.0f, 1.0f, 0.0f), true,
         V_Vector(0.5f, 0.0f, 0.0f), V_Vector(-2.0f + 2.0f * kK + 0.5f, 1.0f, 0.0f)},
        {"box: outside beyond the turned half size", Box, V_Vector(0.0f, 3.5f, 5.0f), zero, false, zero, zero},
        {"box: inside near the top", Box, V_Vector(0.0f, 2.0f, 5.75f), V_Vector(0.0f, 0.0f, -2.0f), true,
         V_Vector(0.0f, 0.0f, 0.25f), V_Vector(0.0f, 0.0f, -2.0f + 2.0f * kK + 0.25f)},
        {"cylinder: beyond an end", Axial<V_RigidCylinder>, V_Vector(2.5f, 0.0f, 0.0f), zero, false, zero, zero},
        {"cylinder: near an end goes out through it", Axial<V_RigidCylinder>, V_Vector(1.75f, 0.0f, 0.25f),
         V_Vector(-1.0f, 0.0f, 0.0f), true, V_Vector(0.25f, 0.0f, 0.0f),
         V_Vector(-1.0f + kK + 0.25f, 0.0f, 0.0f)},
        {"cylinder: near the side goes out through it", Axial<V_RigidCylinder>, V_Vector(0.0f, 0.0f, 0.75f),
         V_Vector(0.0f, 0.0f, 0.0f), true, V_Vector(0.0f, 0.0f, 0.25f), V_Vector(0.0f, 0.0f, 0.25f)},
        {"capsule: level with an end, beyond the radius", Axial<V_RigidCapsule>, V_Vector(2.0f, 1.5f, 0.0f), zero,
         false, zero, zero},
        {"capsule: on the axis 0.5 beyond an end", Axial<V_RigidCapsule>, V_Vector(2.5f, 0.0f, 0.0f),
         V_Vector(0.0f, 0.0f, 0.0f), true, V_Vector(0.5f, 0.0f, 0.0f), V_Vector(0.5f, 0.0f, 0.0f)},
        {"capsule: beyond the cap", Axial<V_RigidCapsule>, V_Vector(3.25f, 0.0f, 0.0f), zero, false, zero, zero},
        {"capsule: beside the axis", Axial<V_RigidCapsule>, V_Vector(-1.0f, 0.5f, 0.0f),
         V_Vector(0.0f, -1.0f, 0.0f), true, V_Vector(0.0f, 0.5f, 0.0f), V_Vector(0.0f, -1.0f + kK + 0.5f, 0.0f)},
    };
    for (const CollisionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto body = c.make();
        // A value no case produces, so a miss that writes to its outputs is noticed.
        const V_Vector untouched(7.0f, 7.0f, 7.0f);
        V_Vector impulse = untouched;
        V_Vector newVelocity = untouched;
        // Stops the test on a wrong answer, since the comparisons below depend on whether there
        // was a hit.
        ASSERT_EQ(body->CollideWithParticle(c.position, c.velocity, impulse, newVelocity), c.hit);
        if (!c.hit)
        {
            EXPECT_EQ(impulse, untouched);
            EXPECT_EQ(newVelocity, untouched);
            continue;
        }
        // The tolerance leaves room for the rounding of the turns into local space and back.
        EXPECT_TRUE(impulse.IsEqual(c.impulse, 1e-3f))
            << impulse.x << " " << impulse.y << " " << impulse.z;
        EXPECT_TRUE(newVelocity.IsEqual(c.newVelocity, 1e-3f))
            << newVelocity.x << " " << newVelocity.y << " " << newVelocity.z;
    }
}

TEST(V_RigidBody, ParticleAtTheSphereCentreIsReportedAndLeftAlone)
{
    V_RigidSphere sphere;
    sphere.Create(V_Vector(1.0f, 1.0f, 1.0f), 1.0f);
    V_Vector impulse;
    V_Vector velocity;
    // The sphere asserts on a distance of zero and then returns false, so both the report and the
    // quiet way out are checked.
    VorneTest::ExpectAssertion(u"distance > 0");
    EXPECT_FALSE(sphere.CollideWithParticle(V_Vector(1.0f, 1.0f, 1.0f), V_Vector(0.0f, 0.0f, 1.0f), impulse,
                                            velocity));
    // Dividing by the zero distance would have left NaN here.
    EXPECT_FALSE(std::isnan(impulse.x));
}

TEST(V_RigidBody, IntersectsBoxCases)
{
    // Reaches from -1 to 1 on each axis; its half diagonal squared is 3, the number in the sums
    // below.
    V_BBox nodes;
    nodes.Set(V_Vector(0.0f, 0.0f, 0.0f), V_Vector(1.0f, 1.0f, 1.0f));

    V_RigidSphere sphere;
    // The face at x 1 is exactly 1.5 away, so this also checks that touching counts. At 2.6 the
    // gap is 1.6 and the ball misses.
    sphere.Create(V_Vector(2.5f, 0.0f, 0.0f), 1.5f);
    EXPECT_TRUE(sphere.IntersectsBox(nodes));
    sphere.m_Center = V_Vector(2.6f, 0.0f, 0.0f);
    EXPECT_FALSE(sphere.IntersectsBox(nodes));
    // With the centre inside the box the distance is zero, whatever the radius.
    sphere.m_Center = V_Vector(0.2f, 0.1f, 0.0f);
    EXPECT_TRUE(sphere.IntersectsBox(nodes));

    V_RigidPlane plane;
    plane.Create();
    // The plane passes through the box's lower corners, and lying on it counts. A hundredth lower
    // and all eight corners are in front.
    plane.SetDistance(-1.0f);
    EXPECT_TRUE(plane.IntersectsBox(nodes));
    plane.SetDistance(-1.01f);
    EXPECT_FALSE(plane.IntersectsBox(nodes));

    V_RigidCapsule capsule;
    capsule.Create(V_Vector(0.0f, 0.0f, 4.0f), V_Quat(), 0.5f, 1.0f);
    // d^2 = 16 against 3 + 1.5^2.
    EXPECT_FALSE(capsule.IntersectsBox(nodes));
    // 2.2^2 = 4.84 is below 3 + 1.5^2 = 5.25. The position can be written directly because the
    // test reads it afresh.
    capsule.m_Position.z = 2.2f;
    EXPECT_TRUE(capsule.IntersectsBox(nodes));

    V_RigidCylinder cylinder;
    cylinder.Create(V_Vector(0.0f, 0.0f, 2.4f), V_Quat(), 0.5f, 1.0f);
    // 5.76 against 3 + 0.25 + 1.
    EXPECT_FALSE(cylinder.IntersectsBox(nodes));
    // 4 is below 4.25.
    cylinder.m_Position.z = 2.0f;
    EXPECT_TRUE(cylinder.IntersectsBox(nodes));

    V_RigidBox box;
    // 3.24 against 3 + 0.75, then 4.84.
    box.Create(V_Vector(0.0f, 0.0f, 1.8f), V_Vector(0.5f, 0.5f, 0.5f), V_Quat());
    EXPECT_TRUE(box.IntersectsBox(nodes));
    box.m_Box.m_Centre.z = 2.2f;
    EXPECT_FALSE(box.IntersectsBox(nodes));
}

TEST(V_RigidBody, CopyKeepsEveryParameter)
{
    // Made as a capsule, which is what makes the cast below valid.
    const auto source = MakeShapedBody(V_RIGID_BODY_TYPE_CAPSULE);
    V_RigidCapsule copy;
    copy.CopyFrom(static_cast<const V_RigidCapsule&>(*source));
    EXPECT_EQ(BodyRecord(copy), BodyRecord(*source));
    // Copying a body onto itself must change nothing.
    copy.CopyFrom(copy);
    EXPECT_EQ(BodyRecord(copy), BodyRecord(*source));
}

// Sets the manager up and shuts it down around each test, because its state is static and would
// otherwise pass from one test to the next.
class V_RigidBodyManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { V_RigidBodyManager::Init(); }
    void TearDown() override { V_RigidBodyManager::Shutdown(); }
};

TEST_F(V_RigidBodyManagerTest, PoolsHoldTheirCapacities)
{
    // Wraps the typed Create and Destroy calls of one kind, so that one loop can run through all
    // the pools.
    struct PoolCase
    {
        const char* name;
        uint32_t capacity;
        std::function<V_RigidBody*()> create;
        // Casts back to the concrete kind, so it may be given only bodies from the same case's
        // create.
        std::function<void(V_RigidBody*)> destroy;
    };
    // The capacities are written out as numbers and not taken from the header's constants, so a
    // changed pool size shows up here.
    const PoolCase cases[] = {
        {"plane", 6, [] { return V_RigidBodyManager::CreateRigidPlane(V_Vector(0.0f, 0.0f, 1.0f), 1.0f); },
         [](V_RigidBody* p) { V_RigidBodyManager::DestroyRigidPlane(static_cast<V_RigidPlane*>(p)); }},
        {"sphere", 60, [] { return V_RigidBodyManager::CreateRigidSphere(V_Vector(), 1.0f); },
         [](V_RigidBody* p) { V_RigidBodyManager::DestroyRigidSphere(static_cast<V_RigidSphere*>(p)); }},
        {"cylinder", 60, [] { return V_RigidBodyManager::CreateRigidCylinder(V_Vector(), V_Quat(), 1.0f, 2.0f); },
         [](V_RigidBody* p) { V_RigidBodyManager::DestroyRigidCylinder(static_cast<V_RigidCylinder*>(p)); }},
        {"capsule", 200, [] { return V_RigidBodyManager::CreateRigidCapsule(V_Vector(), V_Quat(), 1.0f, 2.0f); },
         [](V_RigidBody* p) { V_RigidBodyManager::DestroyRigidCapsule(static_cast<V_RigidCapsule*>(p)); }},
        {"box", 200, [] { return V_RigidBodyManager::CreateRigidBox(V_Vector(), V_Vector(1, 1, 1), V_Quat()); },
         [](V_RigidBody* p) { V_RigidBodyManager::DestroyRigidBox(static_cast<V_RigidBox*>(p)); }},
    };
    for (const PoolCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<V_RigidBody*> bodies;
        for (uint32_t i = 0; i < c.capacity; ++i)
        {
            bodies.push_back(c.create());
            ASSERT_NE(bodies.back(), nullptr) << i;
        }
        // One more than the capacity gives null and disturbs none of the bodies in use.
        EXPECT_EQ(c.create(), nullptr);
        // A body given back is created again by the parameter form: its created flag went with it.
        c.destroy(bodies.back());
        // The old pointer was given back, so its place in the list must take the new one before
        // the loop below destroys them all.
        bodies.back() = c.create();
        ASSERT_NE(bodies.back(), nullptr);
        EXPECT_EQ(bodies.back()->m_IsCreated, 1);
        for (V_RigidBody* body : bodies)
            c.destroy(body);
    }
}

TEST_F(V_RigidBodyManagerTest, DestroyingABodyNotInUseIsReported)
{
    V_RigidBox* box = V_RigidBodyManager::CreateRigidBox(V_Vector(), V_Vector(1, 1, 1), V_Quat());
    V_RigidBodyManager::DestroyRigidBox(box);
    // The box is already back in its pool, so the second Destroy finds no body in use and reports
    // it.
    VorneTest::ExpectAssertion(u"RigidBox node doesn't exist, already deleted?");
    V_RigidBodyManager::DestroyRigidBox(box);
    // A null pointer is reported by an assertion of its own, named after the parameter.
    VorneTest::ExpectAssertion(u"pRigidCapsule");
    V_RigidBodyManager::DestroyRigidCapsule(nullptr);
}

TEST_F(V_RigidBodyManagerTest, CopyFormAndIterationOverTheBodiesInUse)
{
    const auto source = MakeShapedBody(V_RIGID_BODY_TYPE_SPHERE);
    // The pool's body is a copy with the same record; the source stays with the test.
    V_RigidSphere* a = V_RigidBodyManager::CreateRigidSphere(static_cast<const V_RigidSphere&>(*source));
    V_RigidSphere* b = V_RigidBodyManager::CreateRigidSphere(V_Vector(), 1.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(BodyRecord(*a), BodyRecord(*source));
    std::vector<V_RigidSphere*> seen;
    // GetNext takes no argument and goes on from where the last call stopped, so the manager keeps
    // the place and two walks over the same kind can't be nested.
    for (V_RigidSphere* s = V_RigidBodyManager::GetFirstRigidSphere(); s; s = V_RigidBodyManager::GetNextRigidSphere())
        seen.push_back(s);
    // The count and the two searches together show that both bodies came up once; the order is
    // left open.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());
    // The pools are separate: spheres in use don't make a plane appear.
    EXPECT_EQ(V_RigidBodyManager::GetFirstRigidPlane(), nullptr);
}

TEST_F(V_RigidBodyManagerTest, CollisionResultSumsPushesAndAveragesVelocities)
{
    // The floor is solid below z 0 and the wall is solid where x is negative, so a point with both
    // negative is inside both.
    V_RigidPlane* floor = V_RigidBodyManager::CreateRigidPlane(V_Vector(0.0f, 0.0f, 1.0f), 0.0f);
    V_RigidPlane* wall = V_RigidBodyManager::CreateRigidPlane(V_Vector(1.0f, 0.0f, 0.0f), 0.0f);
    // Far from the query box, there to show that the candidates are filtered.
    V_RigidSphere* far = V_RigidBodyManager::CreateRigidSphere(V_Vector(100.0f, 0.0f, 0.0f), 1.0f);
    V_PointerList<V_RigidBody> bodies;
    bodies.Init(4, 4);
    bodies.AddTail(floor);
    bodies.AddTail(wall);
    bodies.AddTail(far);

    // Filled with nines so that the zeros below must have been written by the call.
    V_Vector impulse(9.0f, 9.0f, 9.0f);
    V_Vector velocity(9.0f, 9.0f, 9.0f);
    // The point is behind both planes, but no candidates have been collected yet, so nothing is
    // hit.
    EXPECT_FALSE(V_RigidBodyManager::GetCollisionResultParticle(V_Vector(-1, 0, -1), V_Vector(), impulse, velocity));
    EXPECT_EQ(impulse, V_Vector());
    EXPECT_EQ(velocity, V_Vector());

    V_BBox nodes;
    nodes.Set(V_Vector(-1.0f, 0.0f, -1.0f), V_Vector(0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(V_RigidBodyManager::CollectCandidates(nodes, bodies));
    // The floor and the wall; the far sphere is left out.
    EXPECT_EQ(V_RigidBodyManager::GetCandidateCount(), 2u);

    // The depth is 0.25 in the floor and 0.5 in the wall, so the pushes add up to (0.5, 0, 0.25).
    // The velocity leads out of both and is kept, giving (1, 0, 1.25) and (1.5, 0, 1), whose mean
    // is (1.25, 0, 1.125).
    const V_Vector p(-0.5f, 0.0f, -0.25f);
    const V_Vector v(1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(V_RigidBodyManager::GetCollisionResultParticle(p, v, impulse, velocity));
    V_Vector floorImpulse, floorVelocity, wallImpulse, wallVelocity;
    // The bodies are asked directly, so the manager's answer is checked against their own results
    // and not against fixed numbers.
    ASSERT_TRUE(floor->CollideWithParticle(p, v, floorImpulse, floorVelocity));
    ASSERT_TRUE(wall->CollideWithParticle(p, v, wallImpulse, wallVelocity));
    EXPECT_TRUE(impulse.IsEqual(floorImpulse + wallImpulse, 1e-6f));
    EXPECT_TRUE(velocity.IsEqual((floorVelocity + wallVelocity) * 0.5f, 1e-6f));

    // The same point hits nothing once the candidates are gone, though both planes are still in
    // the pool and in the list.
    V_RigidBodyManager::ClearCandidates();
    EXPECT_FALSE(V_RigidBodyManager::GetCollisionResultParticle(p, v, impulse, velocity));
}
