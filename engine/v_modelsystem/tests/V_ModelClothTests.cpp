/*
 * Checks how a model drives its cloth by installing a recording fake in place of the real cloth
 * system and comparing what it recorded with expected values. The handles the model receives point
 * straight at the fake's records, so a test can read and edit the pins, colliders and times the
 * model works with. A shared fixture saves a model file with three cloths, and each test loads it
 * into real models, moves them through time and space, and inspects the records. The fake has to
 * be installed before a model is initialised and must stay installed until that model is
 * destroyed.
 */
#include "ModelInstanceFixture.h"
#include "v_modelsystem/data/V_KeyFrameData.h"
#include "v_modelsystem/instance/V_ModelClothSystem.h"
#include "v_modelsystem/instance/V_ModelRigidBody.h"

#include "V_RigidBody/V_RigidBodyManager.h"

#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ModelTest;

namespace
{
// What a model did to one cloth.
struct FakeCloth
{
    std::string key;
    std::vector<V_Vector> pins;
    std::vector<V_RigidBody*> colliders;
    // Written by the model alone: neither ResetCloth nor StepCloth changes it, so a new cloth
    // reports 0 until the model sets a time.
    uint32_t lastUpdate = 0;
    int resets = 0;
    // Kept apart from lastUpdate, so a reset does not influence the elapsed time the model works
    // out.
    uint32_t resetTime = 0;
    std::vector<uint32_t> steps;
    // Where the first collider (a sphere) stood at each step.
    std::vector<V_Vector> colliderAtStep;
    // TransformCloth records the matrix here without moving the pins; a test applies it to points
    // itself to see where they would land.
    std::vector<V_Matrix> transforms;
    // Setter calls as text in the order they came, so one vector comparison checks the call, its
    // arguments and that nothing else was called.
    std::vector<std::string> calls;
    V_ModelClothKeyFrameColors keyFrames;
    float scale = 1.0f;
    int draws = 0;
};

// Cloths by key ("id 4", "file Cloth\flag.vcl"), each with the given pins; keys in missing never load.
class FakeClothSystem : public V_ModelClothSystem
{
public:
    // Reverses the cast in Make. It holds only for handles this fake produced, since no real
    // V_ClothClass object stands behind them.
    static FakeCloth& Of(V_ClothClass* pCloth) { return *reinterpret_cast<FakeCloth*>(pCloth); }

    V_ClothClass* CreateCloth(uint32_t resourceID) override { return Make("id " + std::to_string(resourceID)); }
    V_ClothClass* CreateCloth(const V_PathName& fileName) override
    {
        return Make("file " + VorneTest::ToUtf8(fileName.GetBuffer()));
    }
    // Notes the key but keeps the record, so a test can still read a cloth after its model is
    // gone, and a second destruction would show up as a second entry.
    void DestroyCloth(V_ClothClass* pCloth) override { destroyed.push_back(Of(pCloth).key); }
    void ResetCloth(V_ClothClass* pCloth, uint32_t time) override
    {
        ++Of(pCloth).resets;
        Of(pCloth).resetTime = time;
    }
    void ClearColliders(V_ClothClass* pCloth) override { Of(pCloth).colliders.clear(); }
    void AddCollider(V_ClothClass* pCloth, V_RigidBody* pRigidBody) override
    {
        Of(pCloth).colliders.push_back(pRigidBody);
    }
    uint32_t GetPinCount(V_ClothClass* pCloth) override { return static_cast<uint32_t>(Of(pCloth).pins.size()); }
    void GetPinPositions(V_ClothClass* pCloth, V_Vector* pPositions, uint32_t count) override
    {
        // A failed ASSERT returns from this void function, so a count beyond the pins fails the
        // test before the copy can run past the vector.
        ASSERT_LE(count, Of(pCloth).pins.size());
        std::copy_n(Of(pCloth).pins.begin(), count, pPositions);
    }
    void SetPinPositions(V_ClothClass* pCloth, const V_Vector* pPositions, uint32_t count) override
    {
        ASSERT_LE(count, Of(pCloth).pins.size());
        std::copy_n(pPositions, count, Of(pCloth).pins.begin());
    }
    void TransformCloth(V_ClothClass* pCloth, const V_Matrix& transform) override
    {
        Of(pCloth).transforms.push_back(transform);
    }
    uint32_t GetLastUpdateTime(V_ClothClass* pCloth) override { return Of(pCloth).lastUpdate; }
    void SetLastUpdateTime(V_ClothClass* pCloth, uint32_t time) override { Of(pCloth).lastUpdate = time; }
    void StepCloth(V_ClothClass* pCloth, uint32_t step) override
    {
        FakeCloth& cloth = Of(pCloth);
        cloth.steps.push_back(step);
        // The cast is unchecked: the first collider must be a sphere, which holds because the
        // fixture's one body group contains just the sphere. Its centre is copied at this moment,
        // so a body placed after the step would leave its old position here.
        if (!cloth.colliders.empty())
            cloth.colliderAtStep.push_back(static_cast<V_RigidSphere*>(cloth.colliders[0])->m_Center);
    }
    void DrawCloth(V_ClothClass* pCloth) override { ++Of(pCloth).draws; }
    void SetColor(V_ClothClass* pCloth, V_ModelClothColor which, const V_ColorFloat& color, uint32_t source) override
    {
        // Of the colour only green is recorded. std::to_string writes six decimals, so a green of
        // 0.5 gives "color diffuse 0.500000 0" for source 0.
        Record(pCloth, "color " + Name(which) + " " + std::to_string(color.g) + " " + std::to_string(source));
    }
    void SetAlpha(V_ClothClass* pCloth, V_ModelClothColor which, float alpha) override
    {
        Record(pCloth, "alpha " + Name(which) + " " + std::to_string(alpha));
    }
    void SetSource(V_ClothClass* pCloth, V_ModelClothColor which, uint32_t source) override
    {
        Record(pCloth, "source " + Name(which) + " " + std::to_string(source));
    }
    void SetPower(V_ClothClass* pCloth, float power) override { Record(pCloth, "power " + std::to_string(power)); }
    void SetTintColor(V_ClothClass* pCloth, V_Color color) override
    {
        Record(pCloth, "tint " + std::to_string(color.GetPacked()));
    }
    void SetOpacity(V_ClothClass* pCloth, float opacity) override
    {
        Record(pCloth, "opacity " + std::to_string(opacity));
    }
    void SetDrawFactor(V_ClothClass* pCloth, float drawFactor) override
    {
        Record(pCloth, "draw factor " + std::to_string(drawFactor));
    }
    void GetKeyFrameColors(V_ClothClass* pCloth, V_ModelClothKeyFrameColors& out) override
    {
        out = Of(pCloth).keyFrames;
    }
    void SetKeyFrameColors(V_ClothClass* pCloth, const V_ModelClothKeyFrameColors& colors) override
    {
        Of(pCloth).keyFrames = colors;
    }
    void SetScale(V_ClothClass* pCloth, float scale) override { Of(pCloth).scale = scale; }

    // Returns the first cloth with the key, or null. When two models load the same file, that is
    // the cloth of the model initialised first; the other is reached through its model's handle
    // and Of.
    FakeCloth* Find(const std::string& key)
    {
        for (FakeCloth& cloth : cloths)
            if (cloth.key == key)
                return &cloth;
        return nullptr;
    }

    // Read at creation, so keys must be entered before the model is initialised.
    std::set<std::string> missing;
    // Copied into each new cloth; changing it later does not affect cloths already made.
    std::vector<V_Vector> pinsOfNew = {V_Vector(0, 0, 0), V_Vector(1, 0, 0), V_Vector(2, 0, 0)};
    // A deque because emplace_back leaves references to existing elements valid. With a vector,
    // growth would move the records and break the handles held by models and the references held
    // by tests.
    std::deque<FakeCloth> cloths;
    std::vector<std::string> destroyed;

private:
    V_ClothClass* Make(const std::string& key)
    {
        // Returns before a record is added, so the size of cloths counts successful creations
        // only.
        if (missing.count(key))
            return nullptr;
        FakeCloth& cloth = cloths.emplace_back();
        cloth.key = key;
        cloth.pins = pinsOfNew;
        return reinterpret_cast<V_ClothClass*>(&cloth);
    }
    static std::string Name(V_ModelClothColor which)
    {
        // Indexed by the enumerator's value, so the order must follow V_ModelClothColor, and a
        // value above 3 would read past the array.
        static const char* const kNames[] = {"diffuse", "ambient", "specular", "emissive"};
        return kNames[static_cast<uint32_t>(which)];
    }
    static void Record(V_ClothClass* pCloth, const std::string& call) { Of(pCloth).calls.push_back(call); }
};

// The fake for one test.
struct InstalledClothSystem
{
    // Ties the installation to a scope. Declare it before the models: locals are destroyed in
    // reverse order, so the models then give back their cloth while the fake is still installed.
    explicit InstalledClothSystem(V_ModelClothSystem* pSystem) { V_ModelClothSystem::Install(pSystem); }
    ~InstalledClothSystem() { V_ModelClothSystem::Install(nullptr); }
};

// Adds the rigid body manager to the model fixture, because the saved model has bodies for the
// cloth to collide with. The manager starts after the base fixture and shuts down before it.
class V_ModelClothTest : public ModelInstanceTest
{
protected:
    void SetUp() override
    {
        ModelInstanceTest::SetUp();
        V_RigidBodyManager::Init();
    }
    void TearDown() override
    {
        V_RigidBodyManager::Shutdown();
        ModelInstanceTest::TearDown();
    }

    // Describes a cloth made by identifier and present at level 0 only. V_MODEL_INVALID_INDEX as
    // the joint group gives it no parent link, and the callers pass -1 as the body group for a
    // cloth without colliders.
    static V_ClothAttachment Cloth(uint32_t id, uint32_t jointGroup, int32_t bodyGroup)
    {
        V_ClothAttachment cloth;
        cloth.Init(1, true);
        cloth.SetResourceID(id);
        cloth.m_LODBits.SetBit(0, true);
        cloth.m_ParentLinkType =
            jointGroup == V_MODEL_INVALID_INDEX ? V_MODEL_LINK_TYPE_NONE : V_MODEL_LINK_TYPE_JOINT_GROUP;
        cloth.m_ParentLinkIndex = jointGroup;
        cloth.SetRigidBodyGroupIndex(bodyGroup);
        return cloth;
    }

    // The fixture with three cloths: "id 4" on the joint group (root, top joint) colliding with the sphere on the
    // top joint, "file Cloth\flag.vcl" on nothing, and "id 9"; a second body, a box, in no group. Each variant
    // switches every cloth on and may edit itself further.
    void SaveClothFixture(const std::function<void(V_AnimationData&)>& edit = {})
    {
        ModelDataFileWriter w = Fixture();
        // The order of the indices matters: the first pin goes to the first joint added, here the
        // root, and the second pin to the top joint.
        V_JointGroup joints;
        joints.AddIndex(0);
        joints.AddIndex(1);
        w.jointGroups = {joints};
        V_ModelRigidBodyData sphere;
        sphere.SetType(V_RIGID_BODY_TYPE_SPHERE);
        sphere.SetParentLink(V_MODEL_RIGID_BODY_PARENT_JOINT, 1);
        V_ModelRigidBodyData box;
        box.SetType(V_RIGID_BODY_TYPE_BOX);
        w.rigidBodies = {sphere, box};
        V_ModelRigidBodyGroup bodies;
        bodies.AddIndex(0);
        w.rigidBodyGroups = {bodies};
        V_ClothAttachment flag = Cloth(0, V_MODEL_INVALID_INDEX, -1);
        // Initialised again with false, because this cloth is named by a file and not by an
        // identifier. The level bit is set after that, so it holds whatever Init does to it.
        flag.Init(1, false);
        flag.SetFileName(V_PathName(u"Cloth\\flag.vcl"));
        flag.m_LODBits.SetBit(0, true);
        // The position in this list is the index the tests pass to the model: 0 for "id 4", 1 for
        // the flag, 2 for "id 9".
        w.cloths = {Cloth(4, 0, 0), flag, Cloth(9, 0, -1)};
        // The edit runs last, when the three cloths already exist in the variant, so it can add
        // key frames to them. The check is needed because calling an empty std::function throws.
        const auto clothVariant = [&](V_AnimationData& variant)
        {
            variant.SetClothCount(3);
            variant.SetAllClothEnabled(true);
            if (edit)
                edit(variant);
        };
        // Both variants are built by the same function, so the tests get the same results
        // whichever of them plays.
        AddState(w, V_ANIMATION_STATE_FLAG_LOOPING | V_ANIMATION_STATE_FLAG_RANDOM,
                 {Variant(w, 1, clothVariant), Variant(w, 1, clothVariant)});
        Save(u"cloth.mdl", w);
    }

    // Not installed by the fixture, so a test can prepare missing or pinsOfNew first, or load a
    // model without a cloth system. As a member it outlives the models local to a test body.
    FakeClothSystem m_Cloth;
};

} // namespace

// Cloth is made by identifier or by file name; one that does not load leaves its slot empty without failing the
// model; each is reset to the model's clock and collides with the live bodies of its group. A copy gets empty slots,
// the fourth switch or no cloth system builds none, and the model gives back exactly what it made.
TEST_F(V_ModelClothTest, ClothIsMadeByIdentifierOrFileNameAndGivenBackWithTheModel)
{
    SaveClothFixture();
    m_Cloth.missing = {"id 9"};
    {
        // The inner scope ends the models before the installation, so the list of destroyed cloths
        // is complete when it is checked below.
        InstalledClothSystem installed(&m_Cloth);
        V_Model model;
        ASSERT_TRUE(Init(model, u"cloth.mdl"));
        EXPECT_EQ(V_Model::s_ErrorCode, V_MODEL_ERROR_NONE);
        ASSERT_EQ(model.GetClothAttachmentCount(), 3u);
        // Two records for three slots: "id 9" was refused, yet its slot is still counted.
        ASSERT_EQ(m_Cloth.cloths.size(), 2u);
        FakeCloth* pFlagged = m_Cloth.Find("id 4");
        FakeCloth* pFile = m_Cloth.Find("file Cloth\\flag.vcl");
        ASSERT_TRUE(pFlagged && pFile);
        EXPECT_EQ(model.GetClothAttachment(0), reinterpret_cast<V_ClothClass*>(pFlagged));
        EXPECT_EQ(model.GetClothAttachment(1), reinterpret_cast<V_ClothClass*>(pFile));
        EXPECT_EQ(model.GetClothAttachment(2), nullptr) << "the cloth that did not load";
        EXPECT_EQ(pFlagged->resets, 1);
        ASSERT_EQ(pFlagged->colliders.size(), 1u);
        EXPECT_EQ(pFlagged->colliders[0], model.GetRigidBody(0)->GetRigidBody()) << "the sphere of its group";
        EXPECT_TRUE(pFile->colliders.empty());
        // On for the caller, off until a variant switches them on.
        EXPECT_FALSE(model.IsClothAttachmentEnabled(0));
        model.SetAnimationState(kState, 0, kStart, false, false, true, false);
        EXPECT_TRUE(model.IsClothAttachmentEnabled(0));

        // Init has already linked the sphere once. Had this call appended without clearing, the
        // list would hold two entries.
        model.LinkClothColliders();
        EXPECT_EQ(pFlagged->colliders.size(), 1u) << "linking again replaces the list";

        V_Model copy(model);
        EXPECT_EQ(copy.GetClothAttachmentCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(copy.GetClothAttachment(i), nullptr) << "cloth is not copied";
        EXPECT_EQ(m_Cloth.cloths.size(), 2u);

        // With this option the model has no slots at all, a count of 0, unlike the copy, which
        // keeps three empty ones.
        V_ModelInitOptions options;
        options.m_SkipRigidBodiesAndCloth = 1;
        V_Model bare;
        ASSERT_TRUE(bare.Init(V_PathName(m_Folder.Path(u"cloth.mdl").c_str()), &m_Manager, 0, true, &options, 0, 0, 0));
        EXPECT_EQ(bare.GetClothAttachmentCount(), 0u);
        EXPECT_EQ(m_Cloth.cloths.size(), 2u);
    }
    // A multiset ignores the order of destruction but counts duplicates, so it would catch the
    // copy giving back the original's cloth a second time.
    EXPECT_EQ(std::multiset<std::string>(m_Cloth.destroyed.begin(), m_Cloth.destroyed.end()),
              (std::multiset<std::string>{"id 4", "file Cloth\\flag.vcl"}));

    // The installation has ended, so nothing can create cloth. Init still succeeds with three
    // empty slots, and the fake's count stays at 2.
    V_Model unclothed;
    ASSERT_TRUE(Init(unclothed, u"cloth.mdl")) << "without a cloth system";
    EXPECT_EQ(unclothed.GetClothAttachmentCount(), 3u);
    EXPECT_EQ(unclothed.GetClothAttachment(0), nullptr);
    EXPECT_EQ(m_Cloth.cloths.size(), 2u);
}

// Each update places the group's bodies before the cloth moves, puts the pins on the group's joints in the world
// (as many as there are of both) and steps the cloth by ten times the elapsed time, at most 2500; an unchanged or
// earlier time steps nothing, and a cloth switched off or absent at the level is left alone.
TEST_F(V_ModelClothTest, AnUpdatePinsTheClothToItsJointsAndStepsItTenfoldAfterPlacingItsBodies)
{
    SaveClothFixture();
    InstalledClothSystem installed(&m_Cloth);
    V_Model model;
    ASSERT_TRUE(Init(model, u"cloth.mdl"));
    // This reference stays valid when the second model below creates more cloths, because the
    // records live in a deque.
    FakeCloth& cloth = *m_Cloth.Find("id 4");
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    V_Matrix world;
    world.SetTranslation(10.0f, 20.0f, 30.0f);
    model.Update(TimeAt(0.5f), world);
    // Three pins meet two joints, so the smaller count, 2, is moved and the third pin keeps its
    // initial position. The top joint lies one unit along z from the root, which gives z = 31.
    ExpectNear(cloth.pins[0], V_Vector(10, 20, 30), "the first pin on the root");
    ExpectNear(cloth.pins[1], V_Vector(10, 20, 31), "the second on the top joint");
    ExpectNear(cloth.pins[2], V_Vector(2, 0, 0), "a pin beyond the group's joints stays");
    // At ten times the elapsed time, the limit of 2500 is reached from 250 ms on.
    ASSERT_EQ(cloth.steps, (std::vector<uint32_t>{2500})) << "a long time since the reset: the most at once";
    ASSERT_EQ(cloth.colliderAtStep.size(), 1u);
    ExpectNear(cloth.colliderAtStep[0], V_Vector(10, 20, 31), "its sphere was on the top joint when it moved");
    EXPECT_EQ(cloth.lastUpdate, TimeAt(0.5f));

    // The rows depend on their order, since each counts from the time before it. The first is 40
    // ms after the last update, 40 * 10 = 400. The third goes back 40 ms and steps nothing, but
    // still sets the last update time back. That is why the fourth finds 1 ms elapsed and steps
    // 10; had the later time been kept, it would step nothing.
    const struct
    {
        const char* what;
        uint32_t time;
        uint32_t step;
    } steps[] = {
        {"40 ms later", TimeAt(0.5f) + 40, 400},
        {"the same time", TimeAt(0.5f) + 40, 0},
        {"an earlier time", TimeAt(0.5f), 0},
        {"1 ms", TimeAt(0.5f) + 1, 10},
    };
    for (const auto& s : steps)
    {
        // The log is cleared so that it holds this row's step alone. A step of 0 in the table
        // means that StepCloth is not called at all, not that it is called with 0.
        cloth.steps.clear();
        model.Update(s.time, world);
        EXPECT_EQ(cloth.steps, s.step ? std::vector<uint32_t>{s.step} : std::vector<uint32_t>{}) << s.what;
        EXPECT_EQ(cloth.lastUpdate, s.time) << s.what;
    }

    // Moved with the model; the pins follow the joints, the positions the model's scale.
    world.SetTranslation(-4.0f, 0.0f, 0.0f);
    // The cloth takes a single factor from the three, here 2. The top joint's offset of 1 along z
    // doubles as well, so with the model at (-4, 0, 0) the second pin lands on (-4, 0, 2).
    model.SetScale(V_Vector(1.0f, 1.0f, 2.0f), false);
    EXPECT_EQ(cloth.scale, 2.0f);
    model.Update(TimeAt(0.5f) + 100, world);
    ExpectNear(cloth.pins[1], V_Vector(-4, 0, 2), "on the moved and scaled top joint");
    // With z at 0 the cloth gets neither 0 nor 1 but keeps the 2 it had.
    model.SetScale(V_Vector(1.0f, 1.0f, 0.0f), false);
    EXPECT_EQ(cloth.scale, 2.0f) << "no size is never taken";

    cloth.steps.clear();
    // The last argument is the switch and the middle one the cloth's index.
    model.SetClothAttachmentEnabled(true, 0, false);
    model.Update(TimeAt(0.5f) + 200, world);
    EXPECT_TRUE(cloth.steps.empty()) << "switched off";

    // A model at level 1, where the cloth is absent.
    V_Model distant;
    // The third argument is the level. The attachments carry the bit for level 0 only, yet the
    // cloth is still created, as the non-null slot shows; being absent just keeps it from
    // stepping.
    ASSERT_TRUE(distant.Init(V_PathName(m_Folder.Path(u"cloth.mdl").c_str()), &m_Manager, 1, true, nullptr, 0, 0, 0));
    ASSERT_NE(distant.GetClothAttachment(0), nullptr);
    // Find("id 4") would return the first model's cloth, so this one is taken from the model's own
    // slot.
    FakeCloth& far = FakeClothSystem::Of(distant.GetClothAttachment(0));
    distant.SetAnimationState(kState, 0, kStart, false, false, true, false);
    distant.Update(TimeAt(0.5f), world);
    EXPECT_TRUE(far.steps.empty()) << "absent at the level";
}

// A model that plays no animation state still carries its dependants along: its meshes, bodies and cloth go where
// the model stands.
TEST_F(V_ModelClothTest, AModelWithoutAnAnimationStatePlacesItsMeshesBodiesAndCloth)
{
    SaveClothFixture();
    InstalledClothSystem installed(&m_Cloth);
    V_Model model;
    ASSERT_TRUE(Init(model, u"cloth.mdl"));
    ASSERT_EQ(model.GetCurrentAnimationState(), -1);
    FakeCloth& cloth = *m_Cloth.Find("id 4");
    // Cloth starts switched off and normally a variant switches it on. No state plays here, so the
    // test has to do it, or the update would leave the cloth alone.
    model.SetClothAttachmentEnabled(false, 0, true);
    V_Matrix world;
    world.SetTranslation(10.0f, 20.0f, 30.0f);
    model.Update(kStart + 40, world);
    ExpectNear(cloth.pins[0], V_Vector(10, 20, 30), "the first pin on the root");
    ExpectNear(cloth.pins[1], V_Vector(10, 20, 31), "the second on the top joint");
    // Only 40 ms have passed since kStart, which alone would give 400. The limit shows that the
    // model counts from the cloth's own last update time, which lies at least 250 ms back.
    EXPECT_EQ(cloth.steps, (std::vector<uint32_t>{2500}));
    const auto* pSphere = static_cast<const V_RigidSphere*>(model.GetRigidBody(0)->GetRigidBody());
    ExpectNear(pSphere->m_Center, V_Vector(10, 20, 31), "the sphere on the top joint");
    V_Vector meshAt;
    model.GetMesh(1)->m_Transform.GetTranslation(meshAt);
    ExpectNear(meshAt, V_Vector(10, 20, 30), "the box mesh with the model");
}

// A cloth key frame interpolates the cloth's key-framed colours and scalar; a new state resets them to white and 1;
// the model's colour setters reach its own cloth (the diffuse and ambient ones only with recursion); the draw
// queues every shown cloth, also when the model itself is hidden.
TEST_F(V_ModelClothTest, KeyFramesColourSettersAndTheDrawReachTheCloth)
{
    // Gives cloth 0 a track from one colour to another and from scalar 1 to 3. Just colour 0 and
    // the scalar are switched on, and the other two cloths get no track.
    const auto keyed = [](V_AnimationData& variant)
    {
        V_ClothKeyFrameData frame;
        frame.m_DataChanged = 1;
        frame.m_ColorData.m_ColorSwitch0 = 1;
        frame.m_ColorData.m_ScalarSwitch = 1;
        frame.m_ColorData.m_Colors[0] = V_Color(0xFF0000FFu);
        frame.m_ColorData.m_Scalar = 1.0f;
        // The first key frame of a track is made at 0 and at 1.
        EXPECT_TRUE(variant.InsertClothKeyFrame(0, 0.0f, frame));
        // The same frame is reused, so its switches stay set and only the values differ.
        frame.m_ColorData.m_Colors[0] = V_Color(0xFFFF0000u);
        frame.m_ColorData.m_Scalar = 3.0f;
        EXPECT_TRUE(variant.SetClothKeyFrameData(0, 1.0f, frame));
    };
    SaveClothFixture(keyed);
    InstalledClothSystem installed(&m_Cloth);
    V_Model model;
    ASSERT_TRUE(Init(model, u"cloth.mdl"));
    FakeCloth& cloth = *m_Cloth.Find("id 4");
    FakeCloth& flag = *m_Cloth.Find("file Cloth\\flag.vcl");
    // Colour 2 is not driven by the key frames, so the white found after the state change can only
    // come from the reset.
    cloth.keyFrames.m_Colors[2] = V_Color(0xFF123456u);
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    EXPECT_EQ(cloth.keyFrames.m_Colors[2].GetPacked(), V_COLOR_WHITE.GetPacked()) << "a new state resets them";
    model.Update(TimeAt(0.5f), V_Matrix());
    // Halfway between 1 and 3 is 2. The colour's red and blue run between 0 and 0xFF in opposite
    // directions and meet at about 0x80; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(cloth.keyFrames.m_Scalar, 2.0f, 1e-3f);
    const V_Color half = cloth.keyFrames.m_Colors[0];
    EXPECT_NEAR(half.GetRed(), 0x80, 2);
    EXPECT_NEAR(half.GetBlue(), 0x80, 2);
    EXPECT_EQ(flag.keyFrames.m_Scalar, 1.0f) << "the flag has no key frames";

    // Green is the channel the fake records, so it is the one that carries a value to look for.
    const V_ColorFloat green(0.0f, 0.5f, 0.0f, 1.0f);
    // Each row holds a setter and the calls it must cause on a cloth. An empty list means that no
    // call may arrive, as for the diffuse colour without recursion.
    const struct
    {
        const char* what;
        std::function<void()> set;
        std::vector<std::string> calls;
    } setters[] = {
        {"SetColor, recursive", [&] { model.SetColor(0, green, true); }, {"color diffuse 0.500000 0"}},
        {"SetColor, this model only", [&] { model.SetColor(0, green, false); }, {}},
        {"SetAlpha", [&] { model.SetAlpha(0, 0.25f, true); }, {"alpha diffuse 0.250000"}},
        {"SetAmbient", [&] { model.SetAmbient(0, green, true); }, {"color ambient 0.500000 0"}},
        {"SetAmbientAlpha", [&] { model.SetAmbientAlpha(0, 0.75f, true); }, {"alpha ambient 0.750000"}},
        {"SetSpecular", [&] { model.SetSpecular(green, 1, false); }, {"color specular 0.500000 1"}},
        {"SetEmissive", [&] { model.SetEmissive(green, 2, false); }, {"color emissive 0.500000 2"}},
        {"SetSpecularAlpha", [&] { model.SetSpecularAlpha(0, 0.5f, false); }, {"alpha specular 0.500000"}},
        {"SetEmissiveAlpha", [&] { model.SetEmissiveAlpha(0, 0.5f, false); }, {"alpha emissive 0.500000"}},
        {"SetPower", [&] { model.SetPower(8.0f, false); }, {"power 8.000000"}},
        {"SetTintColor",
         [&] { model.SetTintColor(V_Color(0x80FFFFFFu), false); },
         {"tint " + std::to_string(0x80FFFFFFu)}},
        {"SetOpacity", [&] { model.SetOpacity(0.5f, false); }, {"opacity 0.500000"}},
        {"SetDiffuseSource", [&] { model.SetDiffuseSource(1, false); }, {"source diffuse 1"}},
        {"SetAmbientSource", [&] { model.SetAmbientSource(1, false); }, {"source ambient 1"}},
        {"SetSpecularSource", [&] { model.SetSpecularSource(2, false); }, {"source specular 2"}},
        {"SetEmissiveSource", [&] { model.SetEmissiveSource(0, false); }, {"source emissive 0"}},
        {"SetDrawFactor, unclamped for the cloth", [&] { model.SetDrawFactor(1.5f); }, {"draw factor 1.500000"}},
    };
    // Clearing both logs keeps the rows independent. The flag must receive the same calls although
    // it hangs on no joint group: setters do not depend on how a cloth is attached.
    for (const auto& s : setters)
    {
        cloth.calls.clear();
        flag.calls.clear();
        s.set();
        EXPECT_EQ(cloth.calls, s.calls) << s.what;
        EXPECT_EQ(flag.calls, s.calls) << s.what;
    }
    // The model limited its own factor to 1, while both cloths were handed the full 1.5.
    EXPECT_EQ(model.GetDrawFactor(), 1.0f);

    model.SetVisible(false);
    model.SetClothAttachmentEnabled(true, 1, false);
    model.Draw();
    EXPECT_EQ(cloth.draws, 1) << "a hidden model still draws its cloth";
    EXPECT_EQ(flag.draws, 0) << "switched off";
}

// Placing the cloth (as a restored state does) moves it whole: the first pin onto the first joint, the line of the
// first two pins turned onto the line of the first two joints; then the pins sit on the joints and the cloth settles.
TEST_F(V_ModelClothTest, PlacingTheClothMovesItWholeOntoItsJoints)
{
    SaveClothFixture();
    // Has to be set before Init, since Make copies it. Two pins one unit apart along x give a line
    // whose turning can be checked.
    m_Cloth.pinsOfNew = {V_Vector(5, 5, 5), V_Vector(6, 5, 5)};
    InstalledClothSystem installed(&m_Cloth);
    V_Model model;
    ASSERT_TRUE(Init(model, u"cloth.mdl"));
    FakeCloth& cloth = *m_Cloth.Find("id 4");
    FakeCloth& flag = *m_Cloth.Find("file Cloth\\flag.vcl");
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    model.Update(TimeAt(0.5f), V_Matrix());
    // The update has already put the pins on the joints. They are moved back so that the placement
    // has a distance and a turn to work out.
    cloth.pins = {V_Vector(5, 5, 5), V_Vector(6, 5, 5)};
    cloth.steps.clear();
    flag.steps.clear();
    V_Matrix transform;
    transform.SetTranslation(10.0f, 20.0f, 30.0f);
    // The second argument reaches the cloth as one step of 5000; the limit of 2500 belongs to
    // Update and does not apply here.
    model.PlaceClothAttachments(transform, 5000);

    // The fake only stored the matrix, so the test applies it. (5, 5, 5) must land on the root at
    // (10, 20, 30), and (6, 5, 5), one unit along x, on (10, 20, 31), one unit along z: a quarter
    // turn as well as a move.
    ASSERT_EQ(cloth.transforms.size(), 1u);
    V_Vector first(5, 5, 5);
    V_Vector along(6, 5, 5);
    first.TransformCoord(cloth.transforms[0]);
    along.TransformCoord(cloth.transforms[0]);
    ExpectNear(first, V_Vector(10, 20, 30), "the first pin onto the root");
    ExpectNear(along, V_Vector(10, 20, 31), "the pins' line onto the joints' line");
    ExpectNear(cloth.pins[1], V_Vector(10, 20, 31), "the pins on the joints");
    EXPECT_EQ(cloth.steps, (std::vector<uint32_t>{5000}));
    // Settling does not count as passing time: the last update time stays, so the next Update
    // measures from there.
    EXPECT_EQ(cloth.lastUpdate, TimeAt(0.5f));
    EXPECT_TRUE(flag.transforms.empty()) << "a cloth on no joint group is not moved";
    EXPECT_EQ(flag.steps, (std::vector<uint32_t>{5000})) << "but settles";

    // Restoring a written state places the cloth where the model stands.
    std::vector<uint8_t> state = VorneTest::Record([&](V_File& f) { return model.WriteState(f); });
    cloth.steps.clear();
    ASSERT_TRUE(ModelTest::ReadAll(state, [&](V_File& f) { return model.ReadState(f); }));
    EXPECT_EQ(cloth.steps, (std::vector<uint32_t>{5000}));
}
