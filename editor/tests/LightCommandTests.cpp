// The light manager and the light commands on a new level shown by the 3D view: each command's round trip through
// the history, pasting, the engine light a light shows, the layers' lights and the removal of a layer.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "LightLevelFixture.h"

#include "editor/lights/ChangeLightCmd.h"
#include "editor/lights/DeleteLightCmd.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/MoveLightCmd.h"
#include "editor/lights/PlaceLightCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// What undo and redo must bring back of a light: whether it is there, its identity, its name in the document's
// names, its key frames, where it stands and what its engine light shines with.
struct LightState
{
    // Stays false when the GUID is not found. Two absent lights then compare equal, which is how
    // undoing a placement and redoing a deletion are checked.
    bool present = false;
    std::u16string name;
    bool nameInPool = false;
    std::vector<std::vector<float>> keyFrames;
    V_Vector position;
    float heightOffset = 0.0f;
    uint32_t layer = 0;
    bool selected = false;
    float diffuse[4] = {};
    float range = 0.0f;

    // Floats are compared exactly, without a tolerance: undo and redo have to bring back the
    // stored values themselves, not values worked out again with rounding.
    bool operator==(const LightState& other) const
    {
        return present == other.present && name == other.name && nameInPool == other.nameInPool &&
               keyFrames == other.keyFrames && position.x == other.position.x && position.y == other.position.y &&
               position.z == other.position.z && heightOffset == other.heightOffset && layer == other.layer &&
               diffuse[0] == other.diffuse[0] && diffuse[1] == other.diffuse[1] && diffuse[2] == other.diffuse[2] &&
               diffuse[3] == other.diffuse[3] && range == other.range;
    }
};

class LightLevel : public LightLevelFixture
{
protected:
    // A failed placement is reported here but null is still returned, so callers assert on the
    // result before using it.
    Editor_Light* Place(float x, float y)
    {
        Editor_Light* pLight = PlaceDirectly(x, y);
        EXPECT_NE(pLight, nullptr);
        return pLight;
    }

    // Gives the light two frames that are easy to tell apart: its existing first frame becomes
    // (200, 100, 50) at half intensity, and a green one with radius 4 is added at time 0.5. The
    // light must already have a first frame.
    static void GiveKeyFrames(Editor_Light& light)
    {
        Editor_LightKeyFrame& first = light.GetKeyFrameList().GetHeadNode()->element;
        first.m_Color = V_Color(0xFFC86432u);
        first.m_Intensity = 0.5f;
        Editor_LightKeyFrame* pNoon = light.AddKeyFrame(0.5f, V_COLOR_BLACK, V_Color(0xFF00FF00u));
        pNoon->m_Intensity = 0.5f;
        pNoon->m_Radius = 4.0f;
    }

    // Looks the light up by GUID instead of taking a pointer, because undo and redo can remove the
    // light and bring it back. The GUID stays usable throughout.
    LightState StateOf(uint32_t guid)
    {
        LightState state;
        const auto* pLight = static_cast<Editor_Light*>(Lights().FindItem(guid));
        if (pLight == nullptr)
            return state;
        state.present = true;
        V_String name;
        pLight->GetName(name);
        state.name = name.GetBuffer();
        uint32_t index = 0;
        // Checks the document's name pool separately from the light's own name, so a command that
        // renames a light but leaves the pool behind is noticed.
        state.nameInPool = Doc().m_UsedNames.Find(name, index);
        for (auto* node = const_cast<Editor_Light*>(pLight)->GetKeyFrameList().GetHeadNode(); node; node = node->next)
        {
            const Editor_LightKeyFrame& f = node->element;
            // Flattens a frame into seven floats, so that whole lists of frames compare with the
            // vectors' own equality, including their number and order.
            state.keyFrames.push_back({f.m_Time, static_cast<float>(f.m_Color.GetPacked()), f.m_Intensity, f.m_Radius,
                                       f.m_ConstantAttenuation, f.m_LinearAttenuation, f.m_QuadraticAttenuation});
        }
        state.position = pLight->GetPosition();
        state.heightOffset = pLight->GetHeightOffset();
        state.layer = pLight->GetTerrainLayer();
        state.selected = pLight->IsSelected();
        // Reads the engine light as well, so a command that restores the editor's data but not
        // what is shown fails the comparison.
        const V_Light* pEngine = V_LightManager::GetLight(pLight->GetActualLight());
        EXPECT_NE(pEngine, nullptr) << "a placed light has its engine light";
        if (pEngine != nullptr)
        {
            state.diffuse[0] = pEngine->m_Diffuse.r;
            state.diffuse[1] = pEngine->m_Diffuse.g;
            state.diffuse[2] = pEngine->m_Diffuse.b;
            state.diffuse[3] = pEngine->m_Diffuse.a;
            state.range = pEngine->m_Range;
        }
        return state;
    }
};
} // namespace

TEST_F(LightLevel, EachLightCommandRoundTripsItsLight)
{
    StartLights();
    // Each case builds its command (not yet run) for a light standing at (30, 30), and names the light it acts on.
    using MakeCommand = std::function<std::pair<UndoableCmd*, uint32_t>(CMedDoc&, Editor_Light&)>;
    const struct
    {
        const char* what;
        MakeCommand make;
    } cases[] = {
        {"Place Light",
         [](CMedDoc& doc, Editor_Light&)
         {
             auto* pCmd = V_NewObject<PlaceLightCmd>(V_THIS_FILE, __LINE__);
             // The light passed in is ignored. The command already has its GUID after Init, so the
             // state taken before it runs is that of an absent light.
             pCmd->Init(&doc, V_Vector(20.0f, 24.0f, 0.0f));
             return std::pair<UndoableCmd*, uint32_t>(pCmd, pCmd->GetGUID());
         }},
        {"Move Light",
         [this](CMedDoc& doc, Editor_Light& light)
         {
             // Set up as a drag's release finds the light: moved, with where it was saved. It then waits there
             // for the command to move it.
             const V_Vector from = light.GetPosition();
             light.SetSavedPosition(from);
             // The extra 9 in height makes the move change the height offset as well as the place
             // on the ground.
             Lights().MoveLightTo(light, OnGround(40.0f, 41.0f) + V_Vector(0.0f, 0.0f, 9.0f));
             auto* pCmd = V_NewObject<MoveLightCmd>(V_THIS_FILE, __LINE__);
             pCmd->Init(&light, &doc);
             // Goes back to the start so that the state taken next is the one undo must restore.
             // The command has to know its target from Init, since the light no longer stands
             // there.
             Lights().MoveLightTo(light, from);
             return std::pair<UndoableCmd*, uint32_t>(pCmd, light.GetGUID());
         }},
        {"Change Light: name and key frames",
         [](CMedDoc& doc, Editor_Light& light)
         {
             // This copy ends with the lambda, before the command runs, so the command must take
             // what it needs from it during Init.
             Editor_Light after;
             after.CopyFrom(light);
             after.SetName(V_String(u"Lantern"));
             GiveKeyFrames(after);
             auto* pCmd = V_NewObject<ChangeLightCmd>(V_THIS_FILE, __LINE__);
             pCmd->Init(&doc, &light, &after);
             return std::pair<UndoableCmd*, uint32_t>(pCmd, light.GetGUID());
         }},
        {"Change Light: intensity only",
         [](CMedDoc& doc, Editor_Light& light)
         {
             Editor_Light after;
             after.CopyFrom(light);
             // The first frame goes from 0.5 to 0.25 and nothing else is edited, so the difference
             // must show in the intensity and in the engine colour that follows from it.
             after.GetKeyFrameList().GetHeadNode()->element.m_Intensity = 0.25f;
             auto* pCmd = V_NewObject<ChangeLightCmd>(V_THIS_FILE, __LINE__);
             pCmd->Init(&doc, &light, &after);
             return std::pair<UndoableCmd*, uint32_t>(pCmd, light.GetGUID());
         }},
        {"Delete Light",
         [](CMedDoc& doc, Editor_Light& light)
         {
             light.SetSelected(false);
             auto* pCmd = V_NewObject<DeleteLightCmd>(V_THIS_FILE, __LINE__);
             pCmd->Init(&doc, &light);
             return std::pair<UndoableCmd*, uint32_t>(pCmd, light.GetGUID());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts each case from a level without point lights. The history is not reset here, which
        // is why the step is checked at the end of the list and not by a count.
        Lights().RemoveAll();
        Editor_Light* pLight = Place(30.0f, 30.0f);
        ASSERT_NE(pLight, nullptr);
        // Key frames of a colour and intensity the engine light shows, brought to it as a change would.
        Editor_LightKeyFrame& frame = pLight->GetKeyFrameList().GetHeadNode()->element;
        frame.m_Color = V_Color(0xFFC86432u);
        frame.m_Intensity = 0.5f;
        // The frame was edited in place, so the engine light is brought up to date explicitly. Its
        // colour is part of the compared state, and undo would otherwise be measured against a
        // stale one.
        pLight->ShowNearestKeyFrame(Lights().GetLayerTime(V_TERRAIN_LAYER_TOP));
        pLight->SetSelected(false);
        Lights().ClearSelection();

        auto [pCmd, guid] = c.make(Doc(), *pLight);
        // Taken after the command is built, because building it may prepare the light, as the move
        // case does.
        const LightState before = StateOf(guid);
        // Cleared so that the later check shows that running the command marked the document as
        // modified, and not the setup. The flag is cleared again before undo for the same reason.
        Doc().SetModifiedFlag(FALSE);
        // The document's history keeps the command from here on: the test still reads its name
        // below and does not delete it.
        ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
        const LightState after = StateOf(guid);
        // Guards the checks that follow: if nothing had changed, undo and redo would pass without
        // proving anything.
        EXPECT_FALSE(before == after) << "the command changed nothing";
        EXPECT_TRUE(Doc().IsModified());
        EXPECT_EQ(HistorySteps(Doc()).back(), std::u16string(pCmd->m_Name.GetBuffer()));

        Doc().SetModifiedFlag(FALSE);
        Doc().Undo();
        EXPECT_TRUE(StateOf(guid) == before) << "undo";
        EXPECT_TRUE(Doc().IsModified());
        Doc().Redo();
        EXPECT_TRUE(StateOf(guid) == after) << "redo, under the same GUID";
        // A second undo acts on whatever redo left behind, so it catches a command that can only
        // reverse its first run.
        Doc().Undo();
        EXPECT_TRUE(StateOf(guid) == before) << "undo again";
    }
}

TEST_F(LightLevel, AnIntensityChangeShowsColourTimesIntensityAndUndoesToTheOldProduct)
{
    StartLights();
    Editor_Light* pLight = Place(30.0f, 30.0f);
    ASSERT_NE(pLight, nullptr);
    // The command works from two detached copies. The placed light never gets this colour
    // directly, so the colour seen after undo has to come from the copy named before.
    Editor_Light before;
    before.CopyFrom(*pLight);
    before.GetKeyFrameList().GetHeadNode()->element.m_Color = V_Color(0xFFC86432u);
    before.GetKeyFrameList().GetHeadNode()->element.m_Intensity = 0.5f;
    Editor_Light after;
    // Copied once the colour and the 0.5 are set, so that the two versions differ in intensity
    // alone.
    after.CopyFrom(before);
    after.GetKeyFrameList().GetHeadNode()->element.m_Intensity = 1.0f;
    auto* pCmd = V_NewObject<ChangeLightCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&Doc(), &before, &after);
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    // A reference to the live engine light, taken once: the command and its undo must change this
    // light in place for the checks to see it.
    const V_Light& engine = *pLight->GetActualLight()->element;
    // The order of the rows matters, as the undo at the end of the first pass leads to the second.
    // Red is 200 / 255, about 0.784, at full intensity and about 0.392 at half.
    const struct
    {
        const char* when;
        float scale;
    } cases[] = {{"after", 1.0f}, {"undone", 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.when);
        EXPECT_NEAR(engine.m_Diffuse.r, 200.0f / 255.0f * c.scale, 1e-4f);
        EXPECT_NEAR(engine.m_Diffuse.g, 100.0f / 255.0f * c.scale, 1e-4f);
        EXPECT_NEAR(engine.m_Diffuse.b, 50.0f / 255.0f * c.scale, 1e-4f);
        Doc().Undo();
    }
}

TEST_F(LightLevel, PastedLightsTakeTheCopysFramesStandTwoAboveTheGroundInsideTheMapAndUndoAsOneStep)
{
    StartLights();
    Editor_Light* pA = Place(2.0f, 2.0f);
    Editor_Light* pB = Place(6.0f, 4.0f);
    ASSERT_TRUE(pA != nullptr && pB != nullptr);
    GiveKeyFrames(*pA);
    // Only the first light is reactionary and has two frames, so a paste that mixes up its sources
    // shows.
    pA->SetReactionary(true);
    // Placing a light selects it, so the selection is emptied before the two are picked in a known
    // order.
    Lights().ClearSelection();
    Lights().SelectItem(pA);
    Lights().SelectItem(pB);
    Lights().CopySelection();
    const size_t stepsBefore = HistorySteps(Doc()).size();

    // The copies lay 4 apart round (4, 3); the pick point near the far corner pushes them past the edge.
    m_View.m_LastPickPoint = V_Vector(62.5f, 62.0f, 0.0f);
    Lights().PasteLights();
    ASSERT_EQ(Lights().GetNumItems(), 4u);
    const std::vector<std::u16string> steps = HistorySteps(Doc());
    ASSERT_EQ(steps.size(), stepsBefore + 1);
    EXPECT_EQ(steps.back(), u"Place Light [Place Light]");
    const float maxCoordinate = Doc().m_LevelSystem.GetTopLayerWidth() - 1.0f;
    const struct
    {
        const Editor_Light* pCopied;
        V_Vector at;
    } cases[] = {
        {pA, V_Vector(60.5f, 61.0f, 0.0f)},
        {pB, V_Vector(maxCoordinate, maxCoordinate, 0.0f)},
    };
    // The copies replace the originals as the selection; otherwise four lights would be selected.
    EXPECT_EQ(Lights().GetSelectedItems().GetSize(), 2u);
    // Pasted lights are appended, so they start after the two originals. The count of four
    // asserted above makes these two steps valid.
    auto* node = Lights().GetItems().GetHeadNode()->next->next;
    for (const auto& c : cases)
    {
        ASSERT_NE(node, nullptr);
        auto* pPasted = static_cast<Editor_Light*>(node->element);
        node = node->next;
        EXPECT_NE(pPasted->GetGUID(), c.pCopied->GetGUID());
        EXPECT_TRUE(pPasted->IsSelected());
        // The height comes from the ground at the final place, after the position has been held
        // inside the map, plus 2.
        ExpectVector(pPasted->GetPosition(), OnGround(c.at.x, c.at.y) + V_Vector(0.0f, 0.0f, 2.0f), 1e-3f);
        EXPECT_EQ(pPasted->GetHeightOffset(), 2.0f);
        EXPECT_EQ(pPasted->IsReactionary(), c.pCopied->IsReactionary());
        EXPECT_EQ(pPasted->GetKeyFrameList().GetSize(),
                  const_cast<Editor_Light*>(c.pCopied)->GetKeyFrameList().GetSize());
    }
    // New names of their own.
    std::vector<std::u16string> names;
    for (auto* item = Lights().GetItems().GetHeadNode(); item; item = item->next)
    {
        V_String name;
        item->element->GetName(name);
        names.push_back(name.GetBuffer());
    }
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"Point Light 0", u"Point Light 1", u"Point Light 2", u"Point Light 3"}));
    // One undo has to remove both copies, since the paste made a single step.
    Doc().Undo();
    EXPECT_EQ(Lights().GetNumItems(), 2u);
}

TEST_F(LightLevel, LightsShowTheKeyFrameNearestTheirLayersTime)
{
    StartLights();
    // At 0.45 the frame at 0.5 is 0.05 away and the first frame 0.45 away, so the later one is the
    // nearest.
    Lights().GetGlobalLight(V_TERRAIN_LAYER_TOP)->SetInitialTime(0.45f, false);
    Editor_Light* pSource = Place(30.0f, 30.0f);
    ASSERT_NE(pSource, nullptr);
    GiveKeyFrames(*pSource);
    const auto expectNoonFrame = [](const Editor_Light& light)
    {
        const V_Light* pEngine = V_LightManager::GetLight(light.GetActualLight());
        ASSERT_NE(pEngine, nullptr);
        // The frame at 0.5 is the nearer: green at half intensity; the range is blended at 0.45.
        EXPECT_NEAR(pEngine->m_Diffuse.r, 0.0f, 1e-4f);
        EXPECT_NEAR(pEngine->m_Diffuse.g, 0.5f, 1e-4f);
        // Colour jumps to the nearest frame but range is blended: 0.45 / 0.5 is 0.9 of the way
        // from 8 to 4, which gives 4.4.
        EXPECT_NEAR(pEngine->m_Range, 8.0f + (4.0f - 8.0f) * 0.9f, 1e-3f);
    };
    const struct
    {
        const char* route;
        std::function<Editor_Light*()> make;
    } cases[] = {
        {"pasted",
         [&]
         {
             Lights().ClearSelection();
             Lights().SelectItem(pSource);
             Lights().CopySelection();
             m_View.m_LastPickPoint = V_Vector(40.0f, 40.0f, 0.0f);
             Lights().PasteLights();
             // A pasted light is appended, so the single copy is the last item.
             return static_cast<Editor_Light*>(Lights().GetItems().GetTailNode()->element);
         }},
        {"deleted and brought back",
         [&]
         {
             // Kept because the pointer cannot be relied on once the light is deleted; the light
             // is found again by this GUID after undo.
             const uint32_t guid = pSource->GetGUID();
             auto* pCmd = V_NewObject<DeleteLightCmd>(V_THIS_FILE, __LINE__);
             pCmd->Init(&Doc(), pSource);
             EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
             Doc().Undo();
             pSource = static_cast<Editor_Light*>(Lights().FindItem(guid));
             return pSource;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.route);
        Editor_Light* pLight = c.make();
        ASSERT_NE(pLight, nullptr);
        expectNoonFrame(*pLight);
    }
    // A new light has its single white frame.
    Editor_Light* pNew = Place(20.0f, 20.0f);
    ASSERT_NE(pNew, nullptr);
    // Blue tells the frames apart: it is 1 for the white frame and would be 0 for the green one.
    EXPECT_NEAR(pNew->GetActualLight()->element->m_Diffuse.b, 1.0f, 1e-4f);
}

TEST_F(LightLevel, ARefreshEnablesOnlyTheCurrentLayersLights)
{
    StartLights();
    Editor_Light* pTop = Place(30.0f, 30.0f);
    Editor_Light* pBottom = Lights().CreatePointLight(Doc().TakeNextGUID(), V_TERRAIN_LAYER_BOTTOM);
    ASSERT_TRUE(pTop != nullptr && pBottom != nullptr);
    // The layer is switched to the bottom and then back to the top, so the refresh must enable
    // lights again as well as disable them.
    for (uint32_t current : {V_TERRAIN_LAYER_BOTTOM, V_TERRAIN_LAYER_TOP})
    {
        SCOPED_TRACE(current);
        Doc().m_CurrentTerrainLayer = current;
        Lights().RefreshAllLights();
        EXPECT_EQ(pTop->GetActualLight()->element->m_IsEnabled, current == V_TERRAIN_LAYER_TOP);
        EXPECT_EQ(pBottom->GetActualLight()->element->m_IsEnabled, current == V_TERRAIN_LAYER_BOTTOM);
        // Both layers' sun and rim lights follow the same rule as the point lights: enabled
        // exactly when their layer is the current one.
        for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        {
            const Editor_GlobalLight* pGlobal = Lights().GetGlobalLight(layer);
            ASSERT_NE(pGlobal, nullptr);
            EXPECT_EQ(pGlobal->GetSunLight()->element->m_IsEnabled, layer == current);
            EXPECT_EQ(pGlobal->GetRimLight()->element->m_IsEnabled, layer == current);
        }
    }
}

TEST_F(LightLevel, DeletingALayersLightsTakesItsGlobalLightWithoutHistory)
{
    StartLights();
    Editor_Light* pTop = Place(30.0f, 30.0f);
    ASSERT_NE(pTop, nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_NE(Lights().CreatePointLight(Doc().TakeNextGUID(), V_TERRAIN_LAYER_BOTTOM), nullptr);
    Lights().RefreshAllLights();
    // Counted after a refresh, so that the drop measured later is due to the removal alone.
    const uint32_t usedBefore = V_LightManager::GetUsedLights().GetSize();
    const size_t stepsBefore = HistorySteps(Doc()).size();

    Lights().DeleteLayerLights(V_TERRAIN_LAYER_BOTTOM);
    EXPECT_EQ(Lights().GetNumItems(), 1u);
    // The top layer's light must remain the same object, not one made again under its GUID.
    EXPECT_EQ(Lights().FindItem(pTop->GetGUID()), pTop);
    EXPECT_EQ(Lights().GetGlobalLight(V_TERRAIN_LAYER_BOTTOM), nullptr);
    // Three point lights and the layer's sun and rim lights are free again, and stay free through a refresh.
    Lights().RefreshAllLights();
    // Three point lights plus one sun and one rim light make the five that must no longer be in
    // use.
    EXPECT_EQ(V_LightManager::GetUsedLights().GetSize(), usedBefore - 5);
    EXPECT_EQ(HistorySteps(Doc()).size(), stepsBefore);
    uint32_t index = 0;
    // The top light took the name ending in 0, so this one belonged to the first light of the
    // bottom layer. Its name must be released along with the light.
    EXPECT_FALSE(Doc().m_UsedNames.Find(V_String(u"Point Light 1"), index));

    // A layer made again has a global light of its own.
    Lights().CreateGlobalLight(V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(Lights().GetGlobalLight(V_TERRAIN_LAYER_BOTTOM), nullptr);
    // The new global light starts at its default time of 0.5.
    EXPECT_EQ(Lights().GetGlobalLight(V_TERRAIN_LAYER_BOTTOM)->m_InitialTime, 0.5f);
}

TEST_F(LightLevel, ALightPlacedOnTheGroundStandsTwoAboveIt)
{
    StartLights();
    Editor_Light* pLight = Place(12.5f, 40.25f);
    ASSERT_NE(pLight, nullptr);
    ExpectVector(pLight->GetPosition(), OnGround(12.5f, 40.25f) + V_Vector(0.0f, 0.0f, 2.0f), 1e-3f);
    EXPECT_NEAR(pLight->GetHeightOffset(), 2.0f, 1e-3f);
    EXPECT_TRUE(pLight->IsSelected());
    // The engine light must stand where the editor's light does, including the 2 above the ground.
    ExpectVector(pLight->GetActualLight()->element->m_Position, pLight->GetPosition(), 1e-5f);
}
