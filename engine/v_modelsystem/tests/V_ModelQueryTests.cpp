/*
 * Tests a loaded V_Model through its queries and setters: layer boxes, joints, bounds, the saved
 * playback state, drawing, colour overrides and mesh levels. A definition is put together with
 * ModelDataFileWriter, saved to the test folder and loaded with Init; setting an animation state
 * and calling Update then gives the pose that the joint and box queries answer for. The data
 * managers and the drawer belong to one manager that the models of a test share, so object counts
 * and queued drawings cover all its models together.
 */
#include "ModelInstanceFixture.h"
#include "v_modelsystem/data/V_BBoxLayerSet.h"
#include "sampledata/models/MeshFileWriter.h"
#include "v_modelsystem/data/V_MeshData.h"

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Standard/text/V_String.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace ModelTest;

namespace
{
class V_ModelQueryTest : public ModelInstanceTest
{
protected:
    // The fixture half way through "bend": the top joint (at height 1) has turned a quarter turn about x.
    void Bend(V_Model& model, const ModelDataFileWriter& w)
    {
        Save(u"fixture.mdl", w);
        ASSERT_TRUE(Init(model, u"fixture.mdl"));
        // The state is set before Update, which works out the pose for the given time. The
        // identity matrix leaves the model at the origin, so the expected positions can be read in
        // the model's own space.
        model.SetAnimationState(kState, 0, kStart, false, false, true, false);
        model.Update(TimeAt(0.5f), V_Matrix());
    }

    static V_LayerBox Box(int32_t linkType, int32_t linkIndex, bool follow, const V_Vector& centre)
    {
        V_LayerBox box;
        box.SetParentLink(linkType, linkIndex);
        box.SetFollowJointRotation(follow);
        // The half sizes differ from each other, so a mixed-up axis would show in the results.
        box.m_Box.Set(centre, V_Vector(1.0f, 2.0f, 3.0f));
        return box;
    }

    static void ExpectVector(const V_Vector& v, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(v.x, x, 1e-4f) << what;
        EXPECT_NEAR(v.y, y, 1e-4f) << what;
        EXPECT_NEAR(v.z, z, 1e-4f) << what;
    }
};
} // namespace

TEST_F(V_ModelQueryTest, ALayerBoxIsMovedToItsJointAndTurnsWithItOnlyWhenItFollowsTheRotation)
{
    ModelDataFileWriter w = Fixture();
    w.boxes.SetLayerCount(1);
    // The three boxes share one layer and one offset and differ only in their link: to joint 1
    // without its rotation, to joint 1 with it, and to no joint (-1). Any difference between their
    // results therefore comes from the link.
    w.boxes.AddBox(0, Box(1, 1, false, V_Vector(0.5f, 1.0f, 0.0f)));
    w.boxes.AddBox(0, Box(1, 1, true, V_Vector(0.5f, 1.0f, 0.0f)));
    w.boxes.AddBox(0, Box(1, -1, true, V_Vector(0.5f, 1.0f, 0.0f)));
    V_Model model;
    Bend(model, w);

    V_LayerBox out;
    V_Vector x, y, z;
    // The joint lies at (0, 0, 1), and the offset (0.5, 1, 0) is added without being turned, which
    // gives (0.5, 1, 1).
    model.GetLayerBBox(0, 0, out, false, false);
    ExpectVector(out.m_Box.m_Centre, 0.5f, 1.0f, 1.0f, "moved to the joint");
    out.m_Box.GetAxes(x, y, z);
    ExpectVector(y, 0.0f, 1.0f, 0.0f, "keeps its own orientation");

    // A quarter turn about x keeps x at 0.5 and carries the offset of 1 from y to z, so the centre
    // ends up at z = 0 or z = 2. The absolute values accept a turn in either direction.
    model.GetLayerBBox(0, 1, out, false, true);
    EXPECT_NEAR(out.m_Box.m_Centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(out.m_Box.m_Centre.y, 0.0f, 1e-4f) << "the offset turned about x";
    EXPECT_NEAR(std::fabs(out.m_Box.m_Centre.z - 1.0f), 1.0f, 1e-4f);
    out.m_Box.GetAxes(x, y, z);
    EXPECT_NEAR(std::fabs(y.z), 1.0f, 1e-4f) << "turned with the joint";

    model.GetLayerBBox(0, 2, out, false, false);
    ExpectVector(out.m_Box.m_Centre, 0.5f, 1.0f, 0.0f, "no joint: unchanged");

    // The scale applies after the placement, to the centre and the half sizes.
    model.SetScale(V_Vector(2.0f, 1.0f, 1.0f), false);
    model.GetLayerBBox(0, 0, out, true, false);
    ExpectVector(out.m_Box.m_Centre, 1.0f, 1.0f, 1.0f, "scaled centre");
    ExpectVector(out.m_Box.m_HalfDims, 2.0f, 2.0f, 3.0f, "scaled half sizes");

    V_Vector max, min;
    // The first flag leaves skinned meshes out, so only the box is measured. The maximum is passed
    // before the minimum here, the reverse of GetBoundingBox and GetAnimatedBounds.
    EXPECT_TRUE(model.GetMeshBounds(max, min, true, false)) << "the static box counts";
    V_Vector boxMin, boxMax;
    model.GetMesh(1)->m_pMeshData->GetBoundingBox(boxMin, boxMax);
    ExpectVector(min, boxMin.x, boxMin.y, boxMin.z, "bounds of the static box alone");
    model.SetMeshEnabled(1, false, true, false);
    // A definition with the skinned column alone. The mesh and its visible flag are removed
    // together because the two lists run in step, and the states go together with the lookup
    // table. With no static mesh left, the call that skips skinned meshes has nothing to measure
    // and returns false.
    ModelDataFileWriter skinnedOnly = Fixture();
    skinnedOnly.meshes.pop_back();
    skinnedOnly.meshVisible.pop_back();
    skinnedOnly.states.clear();
    skinnedOnly.lookupTable.clear();
    Save(u"skinned.mdl", skinnedOnly);
    V_Model skinned;
    ASSERT_TRUE(Init(skinned, u"skinned.mdl"));
    EXPECT_FALSE(skinned.GetMeshBounds(max, min, true, false));
    EXPECT_TRUE(skinned.GetMeshBounds(max, min, false, false));
}

TEST_F(V_ModelQueryTest, JointQueriesAnswerByNameFlagsAndIndexWithTheirDefaults)
{
    V_Model model;
    Bend(model, Fixture());
    V_String name;
    name = u"top";
    EXPECT_EQ(model.FindJoint(name), 1);
    name = u"Top";
    EXPECT_EQ(model.FindJoint(name), -1) << "names compare with their case";
    model.GetJointName(0, name);
    EXPECT_TRUE(name == V_String(u"base"));
    EXPECT_EQ(model.GetJointCount(), 2u);
    // No flag is asked for, so the search ends at the first joint.
    EXPECT_EQ(model.FindJointByFlags(0, 0), 0);

    V_Vector v;
    // The scale is set after the pose was worked out and shows only in calls that ask for it with
    // the last argument: the top joint at height 1 is reported at 1 and then at 2.
    model.SetScale(V_Vector(2.0f, 2.0f, 2.0f), false);
    model.GetJointPosition(v, 1, false);
    ExpectVector(v, 0.0f, 0.0f, 1.0f, "the top joint");
    model.GetJointPosition(v, 1, true);
    ExpectVector(v, 0.0f, 0.0f, 2.0f, "scaled");
    // The vector still holds (0, 0, 2) here, so the zeros must come from the call: an index past
    // the two joints writes a default instead of leaving the output alone.
    model.GetJointOriginalTranslation(2, v, true);
    ExpectVector(v, 0.0f, 0.0f, 0.0f, "beyond the joints, no assertion");
    model.GetVariantRootPositionAtAlpha(v, kState, 2, 0.5f, false);
    ExpectVector(v, 0.0f, 0.0f, 0.0f, "a variant beyond the state's");
    EXPECT_EQ(model.GetSkeletonAnimationCount(), 1u);
    V_PathName file;
    model.GetSkeletonFileName(file);
    EXPECT_TRUE(file == V_String(u"column.vsk"));

    V_Model empty;
    EXPECT_EQ(empty.GetJointCount(), 0u);
    EXPECT_EQ(empty.FindJoint(name), -1);
    V_Matrix m;
    // The matrix is moved away from identity first; otherwise a call that wrote nothing would pass
    // as well.
    m.SetTranslation(1.0f, 1.0f, 1.0f);
    empty.GetJointTransform(0, m, true);
    EXPECT_TRUE(m == V_Matrix()) << "identity without a skeleton";
}

TEST_F(V_ModelQueryTest, WriteStateThenReadStateRestoresThePlaybackAndABrokenRecordChangesNothing)
{
    Save(u"fixture.mdl", Fixture());
    V_Model model;
    ASSERT_TRUE(Init(model, u"fixture.mdl"));
    // The state, speed and visibility set here differ from those of a fresh model, which has state
    // -1, speed 1 and is visible, so a restored value cannot be mistaken for a default.
    model.SetAnimationState(kState, 1, kStart, false, false, true, false);
    V_Matrix world;
    world.SetRotationZDegrees(90.0f);
    world.SetTranslation(3.0f, 4.0f, 5.0f);
    model.Update(TimeAt(0.2f), world);
    // Set after Update, since a later update would move the playing animation on from 0.3.
    model.SetAnimationAlpha(0.3f, true, false);
    model.SetAnimationSpeed(0.5f, true);
    // Pausing does not end the playback, so the restored model has to report both playing and
    // paused.
    model.Pause(true);
    model.SetVisible(false);
    model.SetModelAttachmentEnabled(0, false, true, false);
    model.SetScale(V_Vector(2.0f, 2.0f, 2.0f), false);
    const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& f) { return model.WriteState(f); });
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 3u) << "version 3 first";

    V_Model restored;
    ASSERT_TRUE(Init(restored, u"fixture.mdl"));
    // A record cut short anywhere, or of a later version, is refused before anything changes.
    std::vector<uint8_t> later = bytes;
    later[0] = 4;
    // The alpha (at byte 35) not a number.
    std::vector<uint8_t> notANumber = bytes;
    // Four bytes of 0xFF have all exponent bits and a mantissa bit set, which makes the float a
    // NaN. The record keeps its full length, so only this value can cause the refusal.
    std::fill_n(notANumber.begin() + 35, 4, uint8_t{0xFF});
    // The same model is offered the broken records one after the other, so a change made by any of
    // them would show in the checks. The hardest is the one that lacks a single byte: nearly all
    // of it can be read, yet nothing may have been applied.
    for (const std::vector<uint8_t>& broken :
         {Prefix(bytes, 0), Prefix(bytes, 20), Prefix(bytes, bytes.size() - 1), later, notANumber})
    {
        EXPECT_FALSE(ReadSome(broken, [&](V_File& f) { return restored.ReadState(f); })) << broken.size();
        EXPECT_EQ(restored.GetCurrentAnimationState(), -1);
        EXPECT_TRUE(restored.IsVisible());
        EXPECT_EQ(restored.GetAnimationSpeed(), 1.0f);
    }

    ASSERT_TRUE(ReadAll(bytes, [&](V_File& f) { return restored.ReadState(f); }));
    EXPECT_EQ(restored.GetCurrentAnimationState(), kState);
    EXPECT_EQ(restored.GetCurrentAnimationVariant(), 1);
    EXPECT_NEAR(restored.GetCurrentAlpha(), 0.3f, 1e-3f);
    EXPECT_TRUE(restored.IsPlaying());
    EXPECT_TRUE(restored.IsPaused());
    EXPECT_EQ(restored.GetAnimationSpeed(), 0.5f);
    EXPECT_FALSE(restored.IsVisible());
    EXPECT_FALSE(restored.IsModelAttachmentEnabled(0));
    EXPECT_EQ(restored.GetScale().x, 2.0f);
    // The attached model has the scale of its parent even though it is switched off.
    EXPECT_EQ(restored.GetModelAttachment(0)->GetScale().x, 2.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(restored.GetTransform().m[i], model.GetTransform().m[i], 1e-5f) << i;
    // Written again, the restored model gives the same record up to the placement, whose rotation goes through a
    // matrix and back.
    const std::vector<uint8_t> again = VorneTest::Record([&](V_File& f) { return restored.WriteState(f); });
    ASSERT_EQ(again.size(), bytes.size());
    // The record ends with 48 bytes of placement and one further byte. What comes before the
    // placement and the last byte must match exactly; the 48 bytes are left out here and covered
    // by the matrix comparison with its tolerance above.
    const size_t placement = bytes.size() - 3 * 16 - 1;
    EXPECT_EQ(Prefix(again, placement), Prefix(bytes, placement));
    EXPECT_EQ(again.back(), bytes.back());
}

TEST_F(V_ModelQueryTest, TheDrawerReceivesTheKeyFramedColoursAndTintAndNoMeshThatIsOff)
{
    // Mesh 0 (the column) keys its diffuse to green and its tint to grey; the variants do not animate mesh 1.
    const auto colours = [](V_AnimationData& variant)
    {
        V_MeshKeyFrameData frame;
        frame.m_DataChanged = 1;
        // Switches and colours pair up by number: 0 is the diffuse colour and 4 the tint.
        frame.m_ColorData.m_ColorSwitch0 = 1;
        frame.m_ColorData.m_Colors[0] = V_Color(0xFF00FF00u);
        frame.m_ColorData.m_ColorSwitch4 = 1;
        frame.m_ColorData.m_Colors[4] = V_Color(0xFF808080u);
        // Two key frames with the same values at 0 and 0.5 keep the colours constant between them,
        // so the update at 0.25 gives them unblended.
        EXPECT_TRUE(variant.InsertMeshKeyFrame(0, 0.0f, frame));
        EXPECT_TRUE(variant.InsertMeshKeyFrame(0, 0.5f, frame));
        variant.SetMeshAnimationIndex(1, kNone, kNone, kNone, 0);
    };
    // A third mesh whose data is marked hidden.
    MeshFileWriter hidden;
    hidden.vertexTotal = 3;
    hidden.flags = V_MESH_FLAG_HIDDEN;
    // Three positions of four components each, and one normal. The first map below gives each
    // vertex its own position, and the second sends all three vertices to normal 0.
    hidden.pools.positions = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
    hidden.pools.normals = {0, 0, 1, 0};
    hidden.vtp[0] = {0, 1, 2};
    hidden.vtp[1] = {0, 0, 0};
    hidden.DeriveRuns(0);
    hidden.DeriveRuns(1);
    hidden.faces = {0, 1, 2};
    hidden.primitives = {{4, 1, {0, 1, 2}}};
    ModelTest::WriteDataFile(m_Folder, "hidden.vms", hidden.Build());
    ModelDataFileWriter w = Fixture();
    w.meshes.push_back(MeshResource(V_PathName(u"hidden.vms"), V_PathName(u"")));
    // The definition itself marks the third mesh as visible, so only the flag in the mesh data can
    // keep it from being drawn.
    w.meshVisible.push_back(1);
    AddState(w, V_ANIMATION_STATE_FLAG_LOOPING | V_ANIMATION_STATE_FLAG_RANDOM,
             {Variant(w, 1, colours), Variant(w, 1, colours)});
    Save(u"fixture.mdl", w);
    V_Model model;
    ASSERT_TRUE(Init(model, u"fixture.mdl"));
    // Makes sure that the mesh was loaded, since a missing mesh would also be absent from the
    // queue and prove nothing about the flag.
    ASSERT_NE(model.GetMesh(2), nullptr);
    ASSERT_TRUE(model.GetMesh(2)->m_pMeshData->IsHidden());
    // Attached models are switched off so that the drawer receives this model's drawings alone and
    // their number can be compared exactly.
    model.SetAllModelAttachmentsEnabled(true, false, false);
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    model.Update(TimeAt(0.25f), V_Matrix());
    model.SetMeshTintColor(0, V_Color(0xFF4080C0u));
    model.SetMeshDynamic(0, true, false);
    V_Material material;
    // The grey of 0.5 must not reach the drawer: with the diffuse override on, the record's
    // diffuse takes its place, and the checks below find green at 1.0.
    material.m_Diffuse = V_ColorFloat(0.5f, 0.5f, 0.5f, 1.0f);
    model.SetOverrideMaterial(&material, false);
    model.SetOverrideDiffuseColor(true, false);

    V_MeshDrawer& drawer = m_Manager.GetMeshDrawer();
    V_Rasterizer::BeginScene();
    // Draw only queues; the drawings can be inspected until Flush empties the queue.
    model.Draw();
    const V_MeshData& column = *model.GetMesh(0)->m_pMeshData;
    ASSERT_EQ(drawer.GetNumDrawings(), column.GetPrimitiveTotal()) << "the unanimated box and the hidden mesh are skipped";
    V_Color tint;
    // Modulate supplies the expected value with its own rounding; for red, 0x40 times 0x80 out of
    // 255 is about 0x20.
    V_Color::Modulate(V_Color(0xFF4080C0u), V_Color(0xFF808080u), tint);
    for (uint32_t i = 0; i < drawer.GetNumDrawings(); ++i)
    {
        const V_MeshDrawing& drawing = *drawer.GetDrawing(i);
        EXPECT_EQ(drawing.m_hIndexBuffer, column.GetIndexBuffer());
        EXPECT_EQ(drawing.m_TextureFactor, tint.GetPacked()) << "tint × key-framed tint";
        const V_Material* pDrawn = drawer.GetMaterial(drawing.m_MaterialIndex);
        ASSERT_NE(pDrawn, nullptr);
        // The record's diffuse (white, without a loaded material) times the key-framed green.
        EXPECT_NEAR(pDrawn->m_Diffuse.r, 0.0f, 1e-3f);
        EXPECT_NEAR(pDrawn->m_Diffuse.g, 1.0f, 1e-3f);
        EXPECT_NEAR(pDrawn->m_Diffuse.b, 0.0f, 1e-3f);
    }
    // The queue is emptied here, so a count of 0 after the next draws means that they added
    // nothing.
    drawer.Flush();

    // Switched off by the caller, or the whole model hidden: nothing of the model is queued.
    model.SetMeshEnabled(0, false, true, false);
    model.Draw();
    EXPECT_EQ(drawer.GetNumDrawings(), 0u);
    // Mesh 0 is switched on again so that the next count of 0 is due to the hidden model alone.
    model.SetMeshEnabled(0, true, true, false);
    model.SetVisible(false);
    model.Draw();
    EXPECT_EQ(drawer.GetNumDrawings(), 0u);
    drawer.Flush();
    V_Rasterizer::EndScene();
}

TEST_F(V_ModelQueryTest, ColourSettersWriteTheRecordAndWithTheirSourceTheVertexColours)
{
    V_Model model;
    Bend(model, Fixture());
    V_Mesh& box = *model.GetMesh(1);
    const uint32_t vertices = box.m_pMeshData->GetVertexTotal();
    ASSERT_GT(vertices, 0u);

    // Source 0: only the record.
    model.SetAlpha(0, 0.5f, false);
    EXPECT_FLOAT_EQ(model.GetColorData(1)->m_Diffuse.a, 0.5f);
    EXPECT_EQ(box.m_pDiffuseColors, nullptr);

    // Source 1: an alpha alone goes onto white, then onto the colour written before it.
    model.SetAlpha(1, 0.5f, false);
    ASSERT_NE(box.m_pDiffuseColors, nullptr);
    // The alpha byte is left to V_Color, because half of 255 is 127.5 and depends on the rounding.
    V_Color halfWhite = V_COLOR_WHITE;
    halfWhite.SetAlpha(0.5f);
    // The last vertex is checked here and the first one below, which catches an array that is
    // filled only in part.
    EXPECT_EQ(box.m_pDiffuseColors[vertices - 1], halfWhite.GetPacked());
    EXPECT_EQ(box.m_IsDiffuseOverridden, 1);
    model.SetColor(1, V_ColorFloat(1.0f, 0.0f, 0.0f, 1.0f), true);
    EXPECT_EQ(box.m_pDiffuseColors[0], 0xFFFF0000u);
    EXPECT_EQ(model.GetModelAttachment(0)->GetMesh(0)->m_pDiffuseColors[0], 0xFFFF0000u) << "recursive";
    // Only the top byte changes: 0xFFFF0000 becomes 0x00FF0000 and the red written before stays.
    model.SetAlpha(1, 0.0f, false);
    EXPECT_EQ(box.m_pDiffuseColors[vertices - 1], 0x00FF0000u);
    EXPECT_EQ(model.GetColorData(1)->m_DiffuseSource, 1u);

    // Passing -1 in place of a mesh index reaches the box as well, and its colour array and
    // override mark go together.
    model.DestroyDiffuseBuffers(-1, true);
    EXPECT_EQ(box.m_pDiffuseColors, nullptr);
    EXPECT_EQ(box.m_IsDiffuseOverridden, 0);

    // Ambient from source 2 goes to the specular stream, which this layout (0x252) lacks: the record alone keeps
    // it, and nothing asserts.
    model.SetAmbient(2, V_ColorFloat(0.0f, 1.0f, 0.0f, 1.0f), true);
    // Setting the alpha replaces only that component, so the green written before is still 1.
    model.SetAmbientAlpha(2, 0.25f, true);
    EXPECT_FLOAT_EQ(model.GetColorData(1)->m_Ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(model.GetColorData(1)->m_Ambient.a, 0.25f);
    EXPECT_EQ(model.GetColorData(1)->m_AmbientSource, 2u);
    EXPECT_EQ(box.m_pSpecularColors, nullptr);
    EXPECT_EQ(box.m_IsSpecularOverridden, 0);

    // The bent column reaches over to -y.
    V_Vector min, max;
    ASSERT_TRUE(model.GetAnimatedBounds(min, max, false));
    EXPECT_LT(min.y, -0.5f);
    // A model that was never initialised has nothing to measure and reports failure.
    V_Model empty;
    EXPECT_FALSE(empty.GetAnimatedBounds(min, max, true));
}

// Unless the definition loads meshes on demand, Init reads the meshes and weights of every level and a change of
// level only switches to that level's instances; on demand, a change reads the new level and lets the old one go.
// Either way the model draws and animates on at the new level, and its skeleton deforms only meshes with weights.
TEST_F(V_ModelQueryTest, AChangeOfMeshLevelSwitchesToTheLevelsMeshesAndWeights)
{
    ModelTest::WriteDataFile(m_Folder, "plinth.vms", SampleModels::StaticBoxMesh());
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "every level");
        ModelDataFileWriter w = Fixture();
        // Mesh 0: the skinned column at level 0, an unskinned plinth at level 1; mesh 1 has no level 1.
        V_MeshResource levels;
        levels.Init(false, 2);
        // Mesh and weight files are added in pairs, where an empty weight name means an unskinned
        // mesh; the entries below tie each level to one of the pairs.
        levels.AddAssetFileName(m_Column, m_Weights);
        levels.AddAssetFileName(V_PathName(u"plinth.vms"), V_PathName(u""));
        levels.SetLODEntry(0, 0);
        levels.SetLODEntry(1, 1);
        w.meshes[0] = levels;
        w.lodOnDemand[2] = onDemand;
        V_MeshDataManager& meshData = m_Manager.GetMeshDataManager();
        V_WeightDataManager& weightData = m_Manager.GetWeightDataManager();
        {
            // The inner block ends the life of both models before the counts of 0 below are
            // checked.
            V_Model model;
            Bend(model, w);
            EXPECT_EQ(model.GetTotalMeshLODs(), 2u);
            V_Mesh* pColumn = model.GetMesh(0);
            ASSERT_NE(pColumn, nullptr);
            // Kept for comparing addresses only: on demand the column's data is let go at the
            // change of level, after which this pointer must not be followed.
            const V_MeshData* pColumnData = pColumn->m_pMeshData;
            EXPECT_EQ(pColumn->m_pDeformationSkeleton, model.GetSkeleton());
            // Column, box (shared with the attached model) and, read at Init unless on demand, the plinth.
            EXPECT_EQ(meshData.GetObjectCount(), onDemand ? 2u : 3u);
            EXPECT_EQ(weightData.GetObjectCount(), 1u);

            // The attached box has one level only and no order list leads on from it.
            VorneTest::ExpectAssertion(u"pOrderList");
            model.SetMeshLOD(1, true, TimeAt(0.6f));
            EXPECT_EQ(model.GetMeshLOD(), 1u);
            V_Mesh* pPlinth = model.GetMesh(0);
            ASSERT_NE(pPlinth, nullptr);
            EXPECT_NE(pPlinth->m_pMeshData, pColumnData);
            EXPECT_EQ(pPlinth->m_pDeformationSkeleton, nullptr) << "no weights at level 1";
            EXPECT_EQ(model.GetMesh(1), nullptr) << "no entry at level 1";
            // On demand the number stays at 2 because the plinth comes in as the column goes; the
            // box remains loaded although mesh 1 is null at this level.
            EXPECT_EQ(meshData.GetObjectCount(), onDemand ? 2u : 3u) << "the column let go only on demand";
            // The column is the only mesh with weights, so letting it go leaves none.
            EXPECT_EQ(weightData.GetObjectCount(), onDemand ? 0u : 1u);
            // No value is checked in this stretch: the model has to get through an update, a draw
            // and a flush while none of its meshes is tied to the skeleton.
            model.Update(TimeAt(0.7f), V_Matrix());
            V_Rasterizer::BeginScene();
            model.Draw();
            m_Manager.FlushDrawer();
            V_Rasterizer::EndScene();

            model.SetMeshLOD(0, true, TimeAt(0.8f));
            ASSERT_NE(model.GetMesh(0), nullptr);
            // On demand the column was let go and read again, so its old addresses say nothing;
            // only the other mode can promise the same instance.
            if (!onDemand)
            {
                EXPECT_EQ(model.GetMesh(0), pColumn) << "the instance of level 0, kept";
                EXPECT_EQ(model.GetMesh(0)->m_pMeshData, pColumnData);
            }
            EXPECT_EQ(model.GetMesh(0)->m_pDeformationSkeleton, model.GetSkeleton());
            EXPECT_NE(model.GetMesh(1), nullptr);
            model.Update(TimeAt(0.9f), V_Matrix());

            // A copy holds the current level only; its own change of level reads the new one.
            V_Model copy(model);
            VorneTest::ExpectAssertion(u"pOrderList");
            copy.SetMeshLOD(1, false, TimeAt(0.9f));
            ASSERT_NE(copy.GetMesh(0), nullptr);
            EXPECT_NE(copy.GetMesh(0)->m_pMeshData, pColumnData);
            // Both modes arrive at 3: with every level read at Init the copy shares the plinth the
            // model already holds, and on demand the copy's change of level brings it in.
            EXPECT_EQ(meshData.GetObjectCount(), 3u) << "column and box for the model, plinth for the copy";
            EXPECT_EQ(model.GetMeshLOD(), 0u);
        }
        // With both models gone the managers are empty, so each use of a mesh or weight file was
        // given back, and the next round starts from nothing.
        EXPECT_EQ(meshData.GetObjectCount(), 0u);
        EXPECT_EQ(weightData.GetObjectCount(), 0u);
    }
}
