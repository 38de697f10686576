/*
 * Checks that a model's rigid-body instance borrows a live body from the rigid-body manager and
 * gives it back exactly once. Shape fills a data entry, Init takes a body of that kind and copies
 * the description into it, and InUse and AllInUse count what the manager has lent out at that
 * moment. Destroy, Reset, a new Init, assignment and destruction all return the body, so the
 * counts have to come back to zero. The manager is shared static state and must be running before
 * a body can be lent.
 */
#include "v_modelsystem/data/V_ModelRigidBodyData.h"
#include "v_modelsystem/instance/V_ModelRigidBody.h"

#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "V_RigidBody/V_RigidBodyManager.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Each test gets a freshly started manager that has lent nothing, so the counts are absolute and
// need no starting value.
class V_ModelRigidBodyTest : public ::testing::Test
{
protected:
    void SetUp() override { V_RigidBodyManager::Init(); }
    void TearDown() override { V_RigidBodyManager::Shutdown(); }
};

// Bodies of the kind the manager has lent out.
uint32_t InUse(int32_t type)
{
    uint32_t count = 0;
    switch (type)
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        // GetNext takes no argument, so the place in the walk is kept on the manager's side; one
        // walk has to end before another of the same kind begins.
        for (auto* p = V_RigidBodyManager::GetFirstRigidSphere(); p; p = V_RigidBodyManager::GetNextRigidSphere())
            ++count;
        break;
    case V_RIGID_BODY_TYPE_BOX:
        for (auto* p = V_RigidBodyManager::GetFirstRigidBox(); p; p = V_RigidBodyManager::GetNextRigidBox())
            ++count;
        break;
    case V_RIGID_BODY_TYPE_CYLINDER:
        for (auto* p = V_RigidBodyManager::GetFirstRigidCylinder(); p; p = V_RigidBodyManager::GetNextRigidCylinder())
            ++count;
        break;
    case V_RIGID_BODY_TYPE_CAPSULE:
        for (auto* p = V_RigidBodyManager::GetFirstRigidCapsule(); p; p = V_RigidBodyManager::GetNextRigidCapsule())
            ++count;
        break;
    default:
        break;
    }
    return count;
}

uint32_t AllInUse()
{
    // Planes add at most 1, since only the first is asked for. That is enough to make a total of 0
    // or 1 wrong if a plane was taken by mistake.
    return InUse(V_RIGID_BODY_TYPE_SPHERE) + InUse(V_RIGID_BODY_TYPE_BOX) + InUse(V_RIGID_BODY_TYPE_CYLINDER) +
           InUse(V_RIGID_BODY_TYPE_CAPSULE) + (V_RigidBodyManager::GetFirstRigidPlane() ? 1u : 0u);
}

// A data entry of the kind whose description differs from the kind's default shape.
template <typename Body, typename... Parameters>
void ShapeAs(V_ModelRigidBodyData& data, Parameters... parameters)
{
    // The cast is unchecked: Body must be the class of the type the entry was given, and the entry
    // must already have a shape to copy into.
    Body shaped;
    shaped.Create(parameters...);
    static_cast<Body*>(data.GetRigidBody())->CopyFrom(shaped);
}

void Shape(V_ModelRigidBodyData& data, int32_t type)
{
    // The type comes first because it creates the shape that ShapeAs fills. The values below
    // differ from kind to kind, so a mixed-up description would show in the record.
    data.SetType(type);
    const V_Quat turn(0.0f, 1.0f, 0.0f, 0.7f);
    switch (type)
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        ShapeAs<V_RigidSphere>(data, V_Vector(1.0f, 2.0f, 3.0f), 2.5f);
        break;
    case V_RIGID_BODY_TYPE_BOX:
        ShapeAs<V_RigidBox>(data, V_Vector(1, -2, 3), V_Vector(0.25f, 1.5f, 2), turn);
        break;
    case V_RIGID_BODY_TYPE_CYLINDER:
        ShapeAs<V_RigidCylinder>(data, V_Vector(5, 6, 7), turn, 0.75f, 3.0f);
        break;
    case V_RIGID_BODY_TYPE_CAPSULE:
        ShapeAs<V_RigidCapsule>(data, V_Vector(-5, 6, -7), turn, 1.25f, 4.0f);
        break;
    default:
        break;
    }
}

// Written bytes serve as the comparison of two bodies by value, whatever their addresses.
std::vector<uint8_t> BodyRecord(const V_RigidBody& body)
{
    return VorneTest::Record([&](V_File& file) { return body.Write(file); });
}

// The plane is left out: a data entry refuses it, so no instance can be asked for one.
const int32_t kModelKinds[] = {V_RIGID_BODY_TYPE_SPHERE, V_RIGID_BODY_TYPE_BOX, V_RIGID_BODY_TYPE_CYLINDER,
                               V_RIGID_BODY_TYPE_CAPSULE};
} // namespace

TEST_F(V_ModelRigidBodyTest, EveryKindTakesALiveCopyOfItsDescriptionAndGivesItBack)
{
    for (int32_t type : kModelKinds)
    {
        SCOPED_TRACE(type);
        V_ModelRigidBodyData data;
        Shape(data, type);
        V_ModelRigidBody body;
        EXPECT_EQ(body.GetRigidBody(), nullptr);
        EXPECT_FALSE(body.IsUpdated());
        ASSERT_TRUE(body.Init(&data));
        ASSERT_NE(body.GetRigidBody(), nullptr);
        EXPECT_NE(body.GetRigidBody(), data.GetRigidBody());
        EXPECT_EQ(body.GetRigidBody()->GetType(), static_cast<uint32_t>(type));
        // The borrowed body is another object than the entry's shape but has the same content.
        EXPECT_EQ(BodyRecord(*body.GetRigidBody()), BodyRecord(*data.GetRigidBody()));
        // Both counts are needed: the first shows a body of the right kind, the second that
        // nothing of another kind was taken along.
        EXPECT_EQ(InUse(type), 1u);
        EXPECT_EQ(AllInUse(), 1u);

        // Raised here so that Reset has a flag to clear.
        body.SetUpdated(true);
        EXPECT_TRUE(body.IsUpdated());
        body.Reset();
        EXPECT_EQ(body.GetRigidBody(), nullptr);
        EXPECT_FALSE(body.IsUpdated());
        EXPECT_EQ(AllInUse(), 0u);
    }
}

TEST_F(V_ModelRigidBodyTest, AnEntryWithoutAShapeGivesNoBodyAndLeavesTheManagerAlone)
{
    V_ModelRigidBodyData data;
    {
        V_ModelRigidBody body;
        // Having no shape is not a failure. Init returns true, and a caller learns from
        // GetRigidBody whether there is a body.
        EXPECT_TRUE(body.Init(&data));
        EXPECT_EQ(body.GetRigidBody(), nullptr);
        V_ModelRigidBody copy(body);
        EXPECT_EQ(copy.GetRigidBody(), nullptr);
        body.Destroy();
        EXPECT_EQ(AllInUse(), 0u);
    }
    EXPECT_EQ(AllInUse(), 0u);
    EXPECT_TRUE(VorneTest::Boxes().empty());

    VorneTest::ExpectAssertion(u"pRigidBodyData");
    V_ModelRigidBody body;
    // A null entry is reported, yet the result is the same as for an entry without a shape.
    EXPECT_TRUE(body.Init(nullptr));
    EXPECT_EQ(body.GetRigidBody(), nullptr);
}

TEST_F(V_ModelRigidBodyTest, ACopyTakesABodyOfItsOwnAndEachGivesItsOwnBack)
{
    V_ModelRigidBodyData data;
    Shape(data, V_RIGID_BODY_TYPE_CAPSULE);
    // Held by pointer so that the source can be destroyed before its copy.
    auto* pFirst = new V_ModelRigidBody;
    ASSERT_TRUE(pFirst->Init(&data));
    pFirst->SetUpdated(true);
    auto* pCopy = new V_ModelRigidBody(*pFirst);
    ASSERT_NE(pCopy->GetRigidBody(), nullptr);
    EXPECT_NE(pCopy->GetRigidBody(), pFirst->GetRigidBody());
    EXPECT_EQ(BodyRecord(*pCopy->GetRigidBody()), BodyRecord(*pFirst->GetRigidBody()));
    EXPECT_TRUE(pCopy->IsUpdated());
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_CAPSULE), 2u);

    // Assigning over a body gives it back first; assigning to itself changes nothing.
    V_ModelRigidBodyData sphere;
    Shape(sphere, V_RIGID_BODY_TYPE_SPHERE);
    V_ModelRigidBody other;
    other.Init(&sphere);
    // The sphere goes back and a third capsule is taken, after the source's and the copy's.
    other = *pFirst;
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_SPHERE), 0u);
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_CAPSULE), 3u);
    V_RigidBody* pBefore = other.GetRigidBody();
    other = *&other;
    EXPECT_EQ(other.GetRigidBody(), pBefore);

    // Three capsules are out; each owner returns one, 3 to 2 to 1, and the Reset below the last.
    delete pFirst;
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_CAPSULE), 2u);
    delete pCopy;
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_CAPSULE), 1u);
    other.Reset();
    EXPECT_EQ(AllInUse(), 0u);
}

TEST_F(V_ModelRigidBodyTest, InitOverABodyGivesTheOldOneBackFirst)
{
    V_ModelRigidBodyData box;
    Shape(box, V_RIGID_BODY_TYPE_BOX);
    V_ModelRigidBodyData cylinder;
    Shape(cylinder, V_RIGID_BODY_TYPE_CYLINDER);
    V_ModelRigidBody body;
    body.Init(&box);
    body.SetUpdated(true);
    // The flag belongs to the old body and is cleared along with it.
    body.Init(&cylinder);
    EXPECT_FALSE(body.IsUpdated());
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_BOX), 0u);
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_CYLINDER), 1u);
    V_ModelRigidBodyData none;
    body.Init(&none);
    EXPECT_EQ(body.GetRigidBody(), nullptr);
    EXPECT_EQ(AllInUse(), 0u);
}

TEST_F(V_ModelRigidBodyTest, DestroyingTwiceNeverGivesBackAnotherOwnersBody)
{
    V_ModelRigidBodyData data;
    Shape(data, V_RIGID_BODY_TYPE_SPHERE);
    V_ModelRigidBody first;
    first.Init(&data);
    first.Destroy();
    // The pool lends the same body to the next taker; the first instance's destructor must not take it away.
    V_ModelRigidBody second;
    second.Init(&data);
    // If the first instance had kept its pointer, this call would return the body now lent to the
    // second and the count would drop to 0.
    first.Destroy();
    first.Reset();
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_SPHERE), 1u);
    EXPECT_NE(second.GetRigidBody(), nullptr);
    EXPECT_TRUE(VorneTest::Boxes().empty());
}

TEST_F(V_ModelRigidBodyTest, AUsedUpPoolLeavesTheInstanceWithoutABody)
{
    V_ModelRigidBodyData data;
    Shape(data, V_RIGID_BODY_TYPE_SPHERE);
    // Sized at once, so no body is taken by copies made while the vector grows. There is one
    // instance more than the pool has spheres, and the last one goes without.
    std::vector<V_ModelRigidBody> bodies(V_RIGID_SPHERE_POOL_SIZE + 1);
    for (V_ModelRigidBody& body : bodies)
        EXPECT_TRUE(body.Init(&data));
    EXPECT_EQ(bodies.back().GetRigidBody(), nullptr);
    EXPECT_NE(bodies.front().GetRigidBody(), nullptr);
    EXPECT_EQ(InUse(V_RIGID_BODY_TYPE_SPHERE), V_RIGID_SPHERE_POOL_SIZE);

    bodies.clear();
    EXPECT_EQ(AllInUse(), 0u);
    // Without a running manager nothing is lent at all.
    V_RigidBodyManager::Shutdown();
    V_ModelRigidBody late;
    EXPECT_TRUE(late.Init(&data));
    EXPECT_EQ(late.GetRigidBody(), nullptr);
}
