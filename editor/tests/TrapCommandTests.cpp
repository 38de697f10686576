// The trap commands through the document's history: the GUIDs and names created traps and points take, what
// deleting a trap, a point or a tied object puts back on undo, how changes of a trap's values and a point's state
// are undone (sentinels and unused sizes as stored), what each command refuses, the tie of a point to its object,
// and Copy and Paste of a trap in the Traps mode.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "ObjectCommandFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/markup/CreateTrapCommand.h"
#include "editor/markup/CreateTrapEntityCommand.h"
#include "editor/markup/DeleteTrapCommand.h"
#include "editor/markup/DeleteTrapEntityCommand.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/ModifyTrapEntityParametersCommand.h"
#include "editor/markup/ModifyTrapParametersCommand.h"
#include "editor/objects/DeleteObjectCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// Rows of the sample data's Traps table: row 1 is a gap.
constexpr int32_t kSpikePit = 0;
constexpr int32_t kUnfilledTrapRow = 1;
constexpr int32_t kFrostRune = 2;

// What a point is, as a test compares it before and after.
struct TrapPointState
{
    // The zeros and the -1 are placeholders: StateOf overwrites every field.
    uint32_t guid = 0;
    uint32_t placeableType = 0;
    int32_t mode = -1;
    std::u16string name;
    uint32_t layer = 0;
    V_Vector position;
    float angles[3] = {};
    float radius = 0.0f, length = 0.0f, width = 0.0f;
    // V_MAX_ULONG stands for "no object", the same value CreatePoint passes for a point that is
    // not tied.
    uint32_t object = V_MAX_ULONG;
};

// Copies everything out by value, so the snapshot can still be compared after a delete command has
// taken the point away and an undo has brought it back.
TrapPointState StateOf(const Editor_TrapEntity& entity)
{
    TrapPointState state;
    state.guid = entity.GetGUID();
    state.placeableType = entity.GetPlaceableType();
    state.mode = entity.GetFunctionMode();
    V_String name;
    entity.GetName(name);
    state.name = Text(name);
    state.layer = entity.GetTerrainLayer();
    state.position = entity.GetPosition();
    entity.GetRotationAngles(state.angles[0], state.angles[1], state.angles[2]);
    state.radius = entity.GetRadius();
    state.length = entity.GetLength();
    state.width = entity.GetWidth();
    state.object = entity.GetEditorObjectGUID();
    return state;
}

// Position and angles get a small tolerance because they are floats that may be recomputed. The
// three sizes are compared exactly, since undo has to give them back as stored.
void ExpectSameState(const TrapPointState& actual, const TrapPointState& expected)
{
    // Puts the GUID into each failure message. Without it, a failure in a loop over several points
    // would not show which point differs.
    SCOPED_TRACE(expected.guid);
    EXPECT_EQ(actual.guid, expected.guid);
    EXPECT_EQ(actual.placeableType, expected.placeableType);
    EXPECT_EQ(actual.mode, expected.mode);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.layer, expected.layer);
    ExpectVector(actual.position, expected.position, 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual.angles[i], expected.angles[i], 1e-4f);
    EXPECT_EQ(actual.radius, expected.radius);
    EXPECT_EQ(actual.length, expected.length);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.object, expected.object);
}

// The name of a thing called after its GUID.
std::u16string Named(const std::u16string& base, uint32_t guid)
{
    // Decimal digits are plain ASCII, so each char widens directly to a char16_t: Named(u"Frost
    // Rune ", 17) gives "Frost Rune 17".
    const std::string digits = std::to_string(guid);
    return base + std::u16string(digits.begin(), digits.end());
}

// Leaves out m_PlayerID, so a test that cares about the owner has to compare it separately.
void ExpectSameValues(const TrapParameters& actual, const TrapParameters& expected)
{
    EXPECT_EQ(Text(actual.m_Name), Text(expected.m_Name));
    EXPECT_EQ(actual.m_Skill, expected.m_Skill);
    EXPECT_EQ(actual.m_Intricacy, expected.m_Intricacy);
    EXPECT_EQ(actual.m_Charges, expected.m_Charges);
    EXPECT_EQ(actual.m_AttackDelay, expected.m_AttackDelay);
    EXPECT_EQ(actual.m_PhysicalDamage, expected.m_PhysicalDamage);
    EXPECT_EQ(actual.m_FireDamage, expected.m_FireDamage);
    EXPECT_EQ(actual.m_MagicDamage, expected.m_MagicDamage);
    EXPECT_EQ(actual.m_PoisonDamage, expected.m_PoisonDamage);
    EXPECT_EQ(actual.m_FreezeUnitsDuration, expected.m_FreezeUnitsDuration);
}

// The helpers send each change through Doc().ExecuteCommand and find the result again by GUID.
// Hold GUIDs rather than pointers across a delete and its undo: a pointer taken before the delete
// must not be used after it.
class TrapCommands : public ObjectCommandFixture
{
protected:
    void SetUp() override
    {
        ObjectCommandFixture::SetUp();
        // The tests count steps and undo back through them, so the limit has to stay well above
        // the few steps one test makes.
        Doc().m_MaxHistorySize = 100;
    }

    Editor_TrapManager& Traps() { return Doc().m_TrapManager; }

    // Unwraps the manager's list node. Null means that no trap has this GUID, which the tests use
    // as their check that a trap is gone.
    Editor_Trap* FindTrap(uint32_t guid)
    {
        auto* node = Traps().FindTrap(guid);
        return node != nullptr ? node->element : nullptr;
    }

    uint32_t CreateTrap(int32_t type = kSpikePit)
    {
        auto* pCmd = V_NewObject<CreateTrapCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), type);
        // The GUID is already set once Init returns. It is read before ExecuteCommand because the
        // command then belongs to the document, and no test touches a command after handing it
        // over.
        const uint32_t guid = pCmd->m_TrapGUID;
        // A refusal is recorded as a test failure here, but the GUID is returned all the same.
        // Tests that expect a refusal therefore build the command themselves.
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return guid;
    }

    // The point as the Traps mode and the panel make it; V_MAX_ULONG when the command failed.
    uint32_t CreatePoint(uint32_t trapGUID, int32_t kind, int32_t mode, const V_Vector& at,
                         uint32_t objectGUID = V_MAX_ULONG)
    {
        auto* pCmd = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
        // Init takes the mode before the kind, the reverse of this helper's own parameters. Both
        // are int32_t, so swapping them would compile without complaint.
        pCmd->Init(&Doc(), at, trapGUID, mode, kind, objectGUID);
        const uint32_t guid = pCmd->m_EntityGUID;
        return Doc().ExecuteCommand(pCmd, false) ? guid : V_MAX_ULONG;
    }

    // The position is only a filler: a point in object mode stands where its object stands,
    // whatever position the command is given.
    uint32_t TieObject(uint32_t trapGUID, int32_t kind, uint32_t objectGUID)
    {
        return CreatePoint(trapGUID, kind, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, V_Vector(), objectGUID);
    }

    // Takes a GUID from the document, so placing a rock moves the counter that the next trap or
    // point draws from.
    Editor_Object* PlaceRock(const V_Vector& at)
    {
        return PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, Doc().TakeNextGUID(), at);
    }

    // Passes the arguments on to the command's Init after the document and returns whether the
    // command ran. The command itself is not handed back, so tests that need its GUID, or two
    // commands at once, create theirs by hand.
    template <typename Command, typename... Args> bool Run(bool asChild, Args&&... args)
    {
        auto* pCmd = V_NewObject<Command>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), std::forward<Args>(args)...);
        return Doc().ExecuteCommand(pCmd, asChild);
    }

    // The GUID wanted is the point's own, as returned by CreatePoint, and not that of the tied
    // object, whatever the manager's method is called. Null when there is no such point.
    Editor_TrapEntity* Point(uint32_t guid) { return Traps().FindEntityForObject(guid); }

    // Counts the manager's three lists over all traps, not the lists of one trap, so a point left
    // behind by a deleted trap would still show up.
    size_t NumPoints()
    {
        return Traps().GetDisarmPoints().GetSize() + Traps().GetTriggerPoints().GetSize() +
               Traps().GetEffectPoints().GetSize();
    }

    // A missing trap gives default values instead of a failure, so check that the trap exists
    // before relying on the result.
    TrapParameters ValuesOf(uint32_t trapGUID)
    {
        TrapParameters values;
        if (const Editor_Trap* pTrap = FindTrap(trapGUID))
        {
            pTrap->GetParameters(values);
            // The owner is read from the trap's own field, so the checks on it do not depend on
            // what GetParameters fills in.
            values.m_PlayerID = pTrap->m_PlayerID;
        }
        return values;
    }

    // Compares GUIDs and not pointers, so the answer also holds for a point that was deleted and
    // brought back by undo.
    bool Selected(uint32_t guid)
    {
        for (auto* node = Traps().GetSelectedItems().GetHeadNode(); node; node = node->next)
            if (node->element->GetGUID() == guid)
                return true;
        return false;
    }
};
} // namespace

TEST_F(TrapCommands, ACreatedTrapTakesTheNextGUIDAndItsTypesNameAndStaysSoThroughUndoAndRedo)
{
    // The counter holds the last GUID given out, not the next free one: from 16 the trap gets 17,
    // and the counter then reads 17.
    Doc().m_NextGUID = 16;
    const uint32_t guid = CreateTrap(kFrostRune);
    ASSERT_EQ(guid, 17u);
    // Run once after the creation and once after the redo, so both must give the same result. A
    // failed ASSERT inside it leaves only the lambda, not the test.
    const auto expectCreated = [&]
    {
        const Editor_Trap* pTrap = FindTrap(17);
        ASSERT_NE(pTrap, nullptr);
        EXPECT_EQ(NameOf(*pTrap), u"Frost Rune 17");
        EXPECT_EQ(pTrap->GetTypeIndex(), static_cast<uint32_t>(kFrostRune));
        EXPECT_EQ(Traps().m_CurrentTrapGUID, 17u);
        EXPECT_TRUE(pTrap->IsSelected());
        EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 1u);
        EXPECT_TRUE(NameInUse(u"Frost Rune 17"));
    };
    expectCreated();
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Create Trap"});

    Doc().Undo();
    EXPECT_EQ(FindTrap(17), nullptr);
    // Undo has to clear the current trap too, otherwise the manager would go on naming a trap that
    // no longer exists.
    EXPECT_EQ(Traps().m_CurrentTrapGUID, V_MAX_ULONG);
    EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 0u);
    EXPECT_FALSE(NameInUse(u"Frost Rune 17"));
    Doc().Redo();
    expectCreated();
    // Redo brings the trap back under its first GUID and draws no new one, so the counter is still
    // at 17. Later steps in the history refer to the trap by that GUID.
    EXPECT_EQ(Doc().m_NextGUID, 17u);
}

TEST_F(TrapCommands, APointTakesTheNextGUIDAndIsNamedAfterItsTrapOrItsObject)
{
    Doc().m_NextGUID = 16;
    const uint32_t trap = CreateTrap(kFrostRune);
    Editor_Object* pRock = PlaceRock(V_Vector(6, 6, kMarkupGround));
    const struct
    {
        int32_t kind;
        int32_t mode;
        std::u16string name;
    } cases[] = {
        {TRAP_ENTITY_KIND_DISARM, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, u"Frost Rune 17 Disarm Point 18"},
        {TRAP_ENTITY_KIND_TRIGGER, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, u"Frost Rune 17 Trigger Point 18"},
        {TRAP_ENTITY_KIND_EFFECT, V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION, u"Frost Rune 17 Effect Point 18"},
        {TRAP_ENTITY_KIND_DISARM, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, u"Object Disarm Point 18"},
        {TRAP_ENTITY_KIND_TRIGGER, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, u"Object Trigger Point 18"},
        {TRAP_ENTITY_KIND_EFFECT, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, u"Object Effect Point 18"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        // Set back on every round so that each point takes 18, the number written into the
        // expected names.
        Doc().m_NextGUID = 17;
        const bool isObject = c.mode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT;
        const uint32_t guid =
            CreatePoint(trap, c.kind, c.mode, V_Vector(4, 5, kMarkupGround), isObject ? pRock->GetGUID() : V_MAX_ULONG);
        ASSERT_EQ(guid, 18u);
        const Editor_TrapEntity* pPoint = Point(18);
        ASSERT_NE(pPoint, nullptr);
        EXPECT_EQ(NameOf(*pPoint), c.name);
        EXPECT_EQ(pPoint->GetFunctionMode(), c.mode);
        // The placeable types of the three kinds follow one another in the order of the kinds:
        // disarm is 0, trigger 1 and effect 2. Reordering either enumeration would break this sum.
        EXPECT_EQ(pPoint->GetPlaceableType(), static_cast<uint32_t>(PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT + c.kind));
        EXPECT_TRUE(FindTrap(trap)->OwnsEntity(*pPoint));
        // Alone selected; an object point stands where its object does.
        EXPECT_TRUE(Selected(18));
        EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 1u);
        ExpectVector(pPoint->GetPosition(), isObject ? pRock->GetPosition() : V_Vector(4, 5, kMarkupGround));
        // Only an object point writes its GUID into the rock. The other modes must leave the rock
        // without a tie.
        EXPECT_EQ(pRock->m_TrapEntityGUID, isObject ? 18u : V_MAX_ULONG);
        // Takes the point away before the next row. The last three rows tie the same rock, and a
        // tie still in place would make the next command delete the earlier point as well.
        Doc().Undo();
        EXPECT_EQ(Point(18), nullptr);
        EXPECT_EQ(pRock->m_TrapEntityGUID, V_MAX_ULONG);
    }
}

TEST_F(TrapCommands, CreateRefusesATrapOfNoFilledRowAndWithoutTrapTypes)
{
    const size_t guidBefore = Doc().m_NextGUID;
    // Three ways to have no data: the gap inside the table, a row below the first, and a row past
    // the end.
    for (const int32_t row : {kUnfilledTrapRow, -1, 40})
    {
        SCOPED_TRACE(row);
        // Announces the assertion that the refused command will raise. It is set anew on each
        // round because each command raises its own.
        VorneTest::ExpectAssertion(u"pTrapData");
        auto* pCmd = V_NewObject<CreateTrapCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), row);
        EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));
    }
    EXPECT_EQ(Traps().GetTraps().GetSize(), 0u);
    // A refused command still uses up a GUID, one for each of the three rows. Gaps in the
    // numbering are therefore normal.
    EXPECT_EQ(Doc().m_NextGUID, guidBefore + 3);
    // A database without the table: no types, no trap, no report.
    Traps().Clear();
    auto* pCmd = V_NewObject<CreateTrapCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(&Doc(), kSpikePit);
    EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));
    // None of the four refused commands, the three rows above included, may leave a step in the
    // history.
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}

TEST_F(TrapCommands, APointThatCannotBeMadeChangesNothingAndLeavesTheObjectsTie)
{
    const uint32_t trap = CreateTrap();
    Editor_Object* pRock = PlaceRock(V_Vector(6, 6, kMarkupGround));
    const uint32_t tied = TieObject(trap, TRAP_ENTITY_KIND_TRIGGER, pRock->GetGUID());
    ASSERT_NE(tied, V_MAX_ULONG);
    const size_t steps = HistorySteps(Doc()).size();
    // Drawn from the counter but given to no trap, so it looks like a real GUID and matches
    // nothing.
    const uint32_t staleTrap = Doc().TakeNextGUID();
    // Kinds 3 and 7 lie outside the valid 0 to 2. The GUID of the missing object is 100 past the
    // counter, far beyond what the few commands in the loop can reach.
    const struct
    {
        const char* name;
        uint32_t trap;
        int32_t kind;
        int32_t mode;
        uint32_t object;
        // The text of the assertion the row raises, or null where the command refuses without one.
        const char16_t* assertion;
    } cases[] = {
        {"no such trap", staleTrap, 0, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, V_MAX_ULONG,
         u"pCurrentlySelectedTrap"},
        {"no such kind", trap, 3, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, V_MAX_ULONG, nullptr},
        {"no mode", trap, 0, V_TRAP_ENTITY_FUNCTION_MODE_INVALID, V_MAX_ULONG, nullptr},
        // The object's old point would have gone for nothing.
        {"object point of a stale trap", staleTrap, 0, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, pRock->GetGUID(), u"pTrap"},
        {"object point of no kind", trap, 7, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, pRock->GetGUID(), nullptr},
        {"object point of no object", trap, 0, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, Doc().m_NextGUID + 100, u"pObject"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.assertion != nullptr)
            VorneTest::ExpectAssertion(c.assertion);
        EXPECT_EQ(CreatePoint(c.trap, c.kind, c.mode, V_Vector(3, 3, kMarkupGround), c.object), V_MAX_ULONG);
        // The one point is the trigger tied before the loop. Since tying a tied object deletes its
        // old point, a command that deleted first and refused afterwards would leave 0 here.
        EXPECT_EQ(NumPoints(), 1u);
        EXPECT_NE(Point(tied), nullptr);
        EXPECT_EQ(pRock->m_TrapEntityGUID, tied);
        EXPECT_EQ(HistorySteps(Doc()).size(), steps);
    }
}

TEST_F(TrapCommands, LinkingATiedObjectDeletesItsPointAndUndoTiesItBack)
{
    const uint32_t first = CreateTrap();
    const uint32_t second = CreateTrap(kFrostRune);
    Editor_Object* pRock = PlaceRock(V_Vector(6, 6, kMarkupGround));
    const uint32_t old = TieObject(first, TRAP_ENTITY_KIND_TRIGGER, pRock->GetGUID());
    ASSERT_NE(old, V_MAX_ULONG);
    // Gives the old point something creation alone would not restore, so the undo has to bring
    // back its state and not just a point with the same GUID.
    Point(old)->SetRotationAngles(0, 0, 30);
    const TrapPointState oldState = StateOf(*Point(old));

    // Another trap and another kind, so the undo must find its way back to the first trap's
    // trigger list.
    const uint32_t relinked = TieObject(second, TRAP_ENTITY_KIND_DISARM, pRock->GetGUID());
    ASSERT_NE(relinked, V_MAX_ULONG);
    EXPECT_EQ(Point(old), nullptr);
    EXPECT_EQ(FindTrap(first)->GetTriggerPoints().GetSize(), 0u);
    EXPECT_EQ(pRock->m_TrapEntityGUID, relinked);

    // One undo reverses both halves: the new point goes and the old one returns. The deletion of
    // the old point is thus part of the linking step, not a step of its own.
    Doc().Undo();
    EXPECT_EQ(Point(relinked), nullptr);
    ASSERT_NE(Point(old), nullptr);
    ExpectSameState(StateOf(*Point(old)), oldState);
    EXPECT_TRUE(FindTrap(first)->OwnsEntity(*Point(old)));
    EXPECT_EQ(pRock->m_TrapEntityGUID, old);

    Doc().Redo();
    EXPECT_EQ(Point(old), nullptr);
    EXPECT_EQ(pRock->m_TrapEntityGUID, relinked);
    EXPECT_EQ(NumPoints(), 1u);
}

TEST_F(TrapCommands, UndoOfDeleteTrapBringsBackTheTrapAsItWasWithEveryPoint)
{
    const uint32_t trap = CreateTrap(kFrostRune);
    // The trap as the designer left it: renamed, its own charges and magic damage, another owner.
    TrapParameters edit;
    // Fields left at their defaults mean "do not change", which is why the skill still reads -1
    // further down.
    edit.m_Name = u"Gate Trap";
    edit.m_Charges = 7;
    edit.m_MagicDamage = 3.5f;
    edit.m_PlayerID = 3;
    ASSERT_TRUE(Run<ModifyTrapParametersCommand>(false, trap, edit));
    // Two disarm points, the second a turned box on the layer below, and an oriented effect point.
    const uint32_t lever = CreatePoint(trap, 0, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, V_Vector(3, 4, 2));
    // This and the setters below act on the points directly and leave no history step. The delete
    // command therefore has to record the points as they are when it runs.
    Point(lever)->SetRadius(3.0f);
    // The create command has no layer argument; the point takes the document's current layer. It
    // is switched for this one point and then set back.
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    const uint32_t plate = CreatePoint(trap, 0, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, V_Vector(8, 9, -30));
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    Point(plate)->SetLength(12.0f);
    Point(plate)->SetWidth(8.0f);
    Point(plate)->SetRotationAngles(0, 0, 40);
    const uint32_t blades = CreatePoint(trap, 2, V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION, V_Vector(12, 4, 2));
    Point(blades)->SetRotationAngles(0, 0, -90);
    // The qualified call runs Editor_Placeable's own SetName, even if a derived class overrides
    // it.
    Point(blades)->Editor_Placeable::SetName(V_String(u"Blades"));
    std::vector<TrapPointState> before;
    for (const uint32_t guid : {lever, plate, blades})
        before.push_back(StateOf(*Point(guid)));
    // Sizes the modes do not use stay as stored: 0.
    ASSERT_EQ(before[0].length, 0.0f);
    ASSERT_EQ(before[1].radius, 0.0f);
    const TrapParameters values = ValuesOf(trap);
    ASSERT_EQ(values.m_Charges, 7);
    // -1 means that the value comes from the trap's type. Undo has to restore the -1 itself;
    // writing the type's number instead would cut the trap off from its type.
    ASSERT_EQ(values.m_Skill, -1);

    ASSERT_TRUE(Run<DeleteTrapCommand>(false, trap));
    EXPECT_EQ(FindTrap(trap), nullptr);
    EXPECT_EQ(NumPoints(), 0u);
    EXPECT_FALSE(NameInUse(u"Gate Trap"));

    // Used after both undos, so the second round of delete and restore must give exactly what the
    // first gave.
    const auto expectRestored = [&]
    {
        const Editor_Trap* pTrap = FindTrap(trap);
        ASSERT_NE(pTrap, nullptr);
        EXPECT_EQ(pTrap->GetTypeIndex(), static_cast<uint32_t>(kFrostRune));
        ExpectSameValues(ValuesOf(trap), values);
        EXPECT_EQ(pTrap->m_PlayerID, 3);
        EXPECT_TRUE(NameInUse(u"Gate Trap"));
        EXPECT_EQ(NumPoints(), 3u);
        EXPECT_EQ(pTrap->GetDisarmPoints().GetSize(), 2u);
        EXPECT_EQ(pTrap->GetEffectPoints().GetSize(), 1u);
        for (const TrapPointState& state : before)
        {
            const Editor_TrapEntity* pPoint = Point(state.guid);
            ASSERT_NE(pPoint, nullptr);
            ExpectSameState(StateOf(*pPoint), state);
            EXPECT_TRUE(pTrap->OwnsEntity(*pPoint));
        }
    };
    Doc().Undo();
    expectRestored();
    Doc().Redo();
    EXPECT_EQ(FindTrap(trap), nullptr);
    EXPECT_EQ(NumPoints(), 0u);
    Doc().Undo();
    expectRestored();
    // The delete has just been undone and is still listed, as HistorySteps also shows steps that
    // wait for a redo.
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Delete Trap");
}

TEST_F(TrapCommands, DeleteTrapEntityKeepsNameLayerAndRawSizesAndRefusesAPointThatIsGone)
{
    const uint32_t trap = CreateTrap();
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    const uint32_t point = CreatePoint(trap, 1, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, V_Vector(5, 5, -30));
    Point(point)->Editor_Placeable::SetName(V_String(u"Tripwire"));
    const TrapPointState before = StateOf(*Point(point));
    // The undo happens with the other layer in front.
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    ASSERT_TRUE(Run<DeleteTrapEntityCommand>(false, point));
    EXPECT_EQ(Point(point), nullptr);
    Doc().Undo();
    ASSERT_NE(Point(point), nullptr);
    // The layer is part of the state, so this fails if undo takes the layer now in front instead
    // of the one saved with the point.
    ExpectSameState(StateOf(*Point(point)), before);
    EXPECT_TRUE(Selected(point));

    // A second command made for the point before the first deleted it finds nothing: no change, no report.
    auto* pFirst = V_NewObject<DeleteTrapEntityCommand>(V_THIS_FILE, __LINE__);
    auto* pLate = V_NewObject<DeleteTrapEntityCommand>(V_THIS_FILE, __LINE__);
    // Both commands are set up while the point still exists. Only then does the second one meet a
    // point that vanished between Init and Execute.
    pFirst->Init(&Doc(), point);
    pLate->Init(&Doc(), point);
    ASSERT_TRUE(Doc().ExecuteCommand(pFirst, false));
    // Called directly and not through the document, so the test keeps ownership of the command and
    // has to delete it at the end.
    EXPECT_FALSE(pLate->Execute());
    EXPECT_EQ(NumPoints(), 0u);
    V_DeleteObject(pLate);
}

TEST_F(TrapCommands, DeletingATiedObjectTakesItsPointAlongAndUndoTiesBoth)
{
    const uint32_t trap = CreateTrap();
    Editor_Object* pRock = PlaceRock(V_Vector(6, 7, kMarkupGround));
    // Kept apart because pRock must not be used once the delete command has run.
    const uint32_t rock = pRock->GetGUID();
    const uint32_t trigger = TieObject(trap, TRAP_ENTITY_KIND_TRIGGER, rock);
    ASSERT_NE(trigger, V_MAX_ULONG);
    ASSERT_NE(RunDelete<DeleteObjectCmd>(pRock), nullptr);
    EXPECT_EQ(Hub().m_ObjectManager.FindObject(rock), nullptr);
    EXPECT_EQ(Point(trigger), nullptr);
    // The point has to leave its trap's own list as well as the manager's, or the trap would keep
    // an entry for a deleted point.
    EXPECT_EQ(FindTrap(trap)->GetTriggerPoints().GetSize(), 0u);

    Doc().Undo();
    const Editor_Object* pBack = Hub().m_ObjectManager.FindObject(rock);
    ASSERT_NE(pBack, nullptr);
    const Editor_TrapEntity* pPoint = Point(trigger);
    ASSERT_NE(pPoint, nullptr);
    // The tie is stored on both sides, the object naming the point and the point naming the
    // object, so undo has to restore both.
    EXPECT_EQ(pBack->m_TrapEntityGUID, trigger);
    EXPECT_EQ(pPoint->GetEditorObjectGUID(), rock);
    EXPECT_TRUE(FindTrap(trap)->OwnsEntity(*pPoint));
    ExpectVector(pPoint->GetPosition(), pBack->GetPosition());

    Doc().Redo();
    EXPECT_EQ(Point(trigger), nullptr);
    // A second round shows that the redone delete keeps enough to be undone again. The count below
    // rules out a point restored twice.
    Doc().Undo();
    EXPECT_NE(Point(trigger), nullptr);
    EXPECT_EQ(NumPoints(), 1u);
}

TEST_F(TrapCommands, AnObjectMovedOrTurnedCarriesItsPointAndThePointCarriesItsObject)
{
    const uint32_t trap = CreateTrap();
    Editor_Object* pRock = PlaceRock(V_Vector(6, 7, kMarkupGround));
    Editor_Object* pOther = PlaceRock(V_Vector(10, 7, kMarkupGround));
    Editor_TrapEntity* pPoint = Point(TieObject(trap, TRAP_ENTITY_KIND_TRIGGER, pRock->GetGUID()));
    ASSERT_NE(pPoint, nullptr);
    float x = 0, y = 0, z = 0;

    pRock->SetPosition(V_Vector(9, 3, 2.5f));
    ExpectVector(pPoint->GetPosition(), V_Vector(9, 3, 2.5f));
    // The translation adds to where the object stands: (9, 3, 2.5) plus (1, 1, 0) gives (10, 4,
    // 2.5), and the point has to follow.
    pRock->Translate(V_Vector(1, 1, 0));
    ExpectVector(pPoint->GetPosition(), V_Vector(10, 4, 2.5f));
    pRock->SetRotation(0, 0, 45);
    pPoint->GetRotationAngles(x, y, z);
    EXPECT_NEAR(z, 45.0f, 1e-4f);

    // From here the point is the one that is moved, and the rock has to follow.
    pPoint->SetPosition(V_Vector(4, 4, 2));
    ExpectVector(pRock->GetPosition(), V_Vector(4, 4, 2));
    pPoint->SetRotationAngles(0, 0, -20);
    pRock->GetRotationAngles(x, y, z);
    EXPECT_NEAR(z, -20.0f, 1e-4f);
    // An object without a tie moves alone.
    pOther->SetPosition(V_Vector(12, 12, 2));
    ExpectVector(pPoint->GetPosition(), V_Vector(4, 4, 2));
}

TEST_F(TrapCommands, ModifyTrapParametersChangesWhatItIsGivenAndUndoPutsBackTheStoredValues)
{
    const uint32_t trap = CreateTrap(kFrostRune);
    // The trap's own magic damage and freeze duration; the other values defer to the type.
    TrapParameters own;
    own.m_MagicDamage = 3.5f;
    own.m_FreezeUnitsDuration = 9.0f;
    ASSERT_TRUE(Run<ModifyTrapParametersCommand>(false, trap, own));
    const TrapParameters start = ValuesOf(trap);
    ASSERT_EQ(start.m_MagicDamage, 3.5f);
    // Shows that charges were left to the type at the start, so the undo below has to return to -1
    // and not to a number.
    ASSERT_EQ(start.m_Charges, -1);
    // The whole pool of used names, so that a stray extra entry is noticed as well as a missing
    // one.
    const std::vector<std::u16string> names = UsedNames();

    // Charges only: nothing else moves, the name and the pool stay.
    TrapParameters charges;
    charges.m_Charges = 9;
    ASSERT_TRUE(Run<ModifyTrapParametersCommand>(false, trap, charges));
    // The expected values are the starting ones with a single field changed, so any other field
    // the command touched would fail the comparison.
    TrapParameters expected = start;
    expected.m_Charges = 9;
    ExpectSameValues(ValuesOf(trap), expected);
    EXPECT_EQ(UsedNames(), names);
    Doc().Undo();
    ExpectSameValues(ValuesOf(trap), start);

    // Every value and the name: undo gives back the overrides and the values that deferred to the type.
    TrapParameters all;
    all.m_Name = u"Ice Trap";
    all.m_Skill = 11;
    all.m_Intricacy = 12;
    all.m_Charges = 13;
    all.m_AttackDelay = 1400;
    all.m_PhysicalDamage = 1.0f;
    all.m_FireDamage = 2.0f;
    all.m_MagicDamage = 7.0f;
    all.m_PoisonDamage = 4.0f;
    all.m_FreezeUnitsDuration = 5.0f;
    all.m_PlayerID = 2;
    ASSERT_TRUE(Run<ModifyTrapParametersCommand>(false, trap, all));
    ExpectSameValues(ValuesOf(trap), all);
    EXPECT_EQ(FindTrap(trap)->m_PlayerID, 2);
    EXPECT_TRUE(NameInUse(u"Ice Trap"));
    // Renaming must free the old name as well as claim the new one; undo then reverses both, as
    // the comparison with the saved pool shows.
    EXPECT_FALSE(NameInUse(Named(u"Frost Rune ", trap)));
    Doc().Undo();
    ExpectSameValues(ValuesOf(trap), start);
    // The first edit gave no owner, so the trap still had the one every new trap gets, and undo
    // returns to that.
    EXPECT_EQ(FindTrap(trap)->m_PlayerID, Editor_Trap::kNewTrapPlayer);
    EXPECT_EQ(UsedNames(), names);
}

TEST_F(TrapCommands, ModifyTrapEntityParametersLeavesTheRadiusAtTheLargestFloatAndUndoesToTheSnapshots)
{
    const uint32_t trap = CreateTrap();
    const uint32_t guid = CreatePoint(trap, 0, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, V_Vector(4, 4, 2));
    Editor_TrapEntity* pPoint = Point(guid);
    pPoint->SetRadius(6.0f);
    // Saved after the radius is set and before the move, so the snapshot holds radius 6 at (4, 4,
    // 2). This is the state undo returns to.
    pPoint->SaveState();
    const TrapPointState before = StateOf(*pPoint);
    // The point already stands where a drag left it; the command's old state is the snapshot.
    pPoint->SetPosition(V_Vector(9, 9, 2));
    TrapEntityParameters moved;
    pPoint->GetParameters(moved);
    // FLT_MAX tells the command to leave the radius alone. The other fields were just read from
    // the point, so only the angle really changes.
    moved.m_Radius = FLT_MAX;
    moved.m_RotationAngles[2] = 15.0f;
    ASSERT_TRUE(Run<ModifyTrapEntityParametersCommand>(false, guid, moved));
    EXPECT_EQ(pPoint->GetRadius(), 6.0f);
    // A size the mode does not use is not clamped to the least size.
    EXPECT_EQ(pPoint->GetLength(), 0.0f);
    ExpectVector(pPoint->GetPosition(), V_Vector(9, 9, 2));
    // Undo goes to (4, 4, 2) from the snapshot and not to (9, 9, 2), where the point stood when
    // the command ran.
    Doc().Undo();
    ExpectSameState(StateOf(*Point(guid)), before);
    Doc().Redo();
    float x = 0, y = 0, z = 0;
    Point(guid)->GetRotationAngles(x, y, z);
    EXPECT_EQ(z, 15.0f);
}

TEST_F(TrapCommands, CopyInTheTrapsModeKeepsTheCurrentTrapAndNothingElse)
{
    const uint32_t trap = CreateTrap();
    Editor_Object* pRock = PlaceRock(V_Vector(6, 7, kMarkupGround));
    // A selected rock would be the natural thing to copy. In the Traps mode it has to be ignored,
    // hence the empty clipboard below.
    Hub().SelectItem(pRock);
    Doc().m_EditMode = EDITMODE_TRAPS;
    Doc().CopySelection();
    // Creating the trap also made it the current one, and that is the trap Copy remembers, by
    // GUID.
    EXPECT_EQ(Traps().m_CopiedTrapGUID, trap);
    EXPECT_TRUE(Hub().GetClipboardItems().IsEmpty());
}

TEST_F(TrapCommands, APasteLandsRoundTheCursorOnTheGroundWithTheCopiedValuesAndUndoesAsOneStep)
{
    const uint32_t copied = CreateTrap(kFrostRune);
    TrapParameters own;
    own.m_Charges = 5;
    own.m_FireDamage = 99.0f;
    own.m_PlayerID = 3;
    ASSERT_TRUE(Run<ModifyTrapParametersCommand>(false, copied, own));
    // Points from x 4 to 12 above the ground, the last tied to a turned rock.
    const uint32_t left = CreatePoint(copied, 0, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, V_Vector(4, 6, 7));
    Point(left)->SetRadius(3.0f);
    const uint32_t box = CreatePoint(copied, 1, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, V_Vector(8, 6, 7));
    Point(box)->SetLength(9.0f);
    Point(box)->SetRotationAngles(0, 0, 25);
    Editor_Object* pRock = PlaceRock(V_Vector(12, 6, kMarkupGround));
    // Scale is not a value of the point, so the pasted object can only get it from the rock
    // itself.
    pRock->SetScale(V_Vector(2, 2, 2));
    const uint32_t tied = TieObject(copied, TRAP_ENTITY_KIND_EFFECT, pRock->GetGUID());
    // Turning the tied point turns the rock too, so point and rock both stand at 60 degrees when
    // they are copied.
    Point(tied)->SetRotationAngles(0, 0, 60);
    const size_t objects = Hub().m_ObjectManager.GetNumItems();
    const size_t steps = HistorySteps(Doc()).size();

    Doc().m_EditMode = EDITMODE_TRAPS;
    // Copy takes the current trap, so it is named outright here and does not depend on what the
    // steps above left current.
    Traps().m_CurrentTrapGUID = copied;
    Doc().CopySelection();
    // The centre of the copy is x 8: the cursor at x 2 puts the leftmost point past the edge.
    m_RasterView.m_LastPickPoint = V_Vector(2, 9, kMarkupGround);
    // The edit menu's Paste, through the document.
    Doc().PasteSelection();

    // The paste runs many commands, but they hang under one step, so a single undo takes
    // everything back.
    ASSERT_EQ(HistorySteps(Doc()).size(), steps + 1);
    // The order matters: the trap has to exist before its values and points, and the copied rock
    // has to be placed before the point that is tied to it.
    EXPECT_EQ(HistorySteps(Doc()).back(),
              u"Create Trap [Modify Trap Parameters] [Create Trap Entity] [Modify Trap Entity Parameters] "
              u"[Create Trap Entity] [Modify Trap Entity Parameters] [Place Object] [Create Trap Entity] "
              u"[Modify Trap Entity Parameters]");
    const uint32_t pasted = Traps().m_CurrentTrapGUID;
    ASSERT_NE(pasted, copied);
    const Editor_Trap* pPasted = FindTrap(pasted);
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(NameOf(*pPasted), Named(u"Frost Rune ", pasted));
    // The copied trap belongs to player 3, but the owner is not pasted: the new trap starts with
    // the owner of any new trap.
    EXPECT_EQ(pPasted->m_PlayerID, Editor_Trap::kNewTrapPlayer);
    EXPECT_EQ(pPasted->GetCharges(), 5);
    EXPECT_EQ(pPasted->GetFireDamage(), 99.0f);
    // A value left to the type stays that way in the copy; it is not replaced by the type's
    // number.
    EXPECT_EQ(pPasted->GetSkill(), -1);
    ASSERT_EQ(pPasted->GetDisarmPoints().GetSize(), 1u);
    ASSERT_EQ(pPasted->GetTriggerPoints().GetSize(), 1u);
    ASSERT_EQ(pPasted->GetEffectPoints().GetSize(), 1u);

    const Editor_TrapEntity& pastedLeft = *pPasted->GetDisarmPoints().GetHeadNode()->element;
    const Editor_TrapEntity& pastedBox = *pPasted->GetTriggerPoints().GetHeadNode()->element;
    const Editor_TrapEntity& pastedTied = *pPasted->GetEffectPoints().GetHeadNode()->element;
    // The move from centre (8, 6) to cursor (2, 9) is -6 in x and +3 in y. The left point would
    // land at 4 - 6 = -2 and is held at 0, while the others go to 8 - 6 = 2 and 12 - 6 = 6. Each
    // point is held at the edge by itself, so the group may be squeezed together. The height of 7
    // is replaced by the ground's.
    ExpectVector(pastedLeft.GetPosition(), V_Vector(0, 9, kMarkupGround));
    ExpectVector(pastedBox.GetPosition(), V_Vector(2, 9, kMarkupGround));
    ExpectVector(pastedTied.GetPosition(), V_Vector(6, 9, kMarkupGround));
    EXPECT_EQ(pastedLeft.GetRadius(), 3.0f);
    EXPECT_EQ(pastedBox.GetLength(), 9.0f);
    float x = 0, y = 0, z = 0;
    pastedBox.GetRotationAngles(x, y, z);
    EXPECT_NEAR(z, 25.0f, 1e-4f);
    // Each keeps its own name.
    EXPECT_EQ(NameOf(pastedLeft).rfind(NameOf(*pPasted) + u" Disarm Point ", 0), 0u);
    // The tied point's object is a copy of the rock, where the point is, turned as the point.
    const Editor_Object* pCopy = Hub().m_ObjectManager.FindObject(pastedTied.GetEditorObjectGUID());
    ASSERT_NE(pCopy, nullptr);
    // The paste has to tie its point to a new object. Tying it to the original rock would take
    // that rock away from the copied trap.
    EXPECT_NE(pCopy, pRock);
    EXPECT_EQ(pCopy->m_TrapEntityGUID, pastedTied.GetGUID());
    EXPECT_EQ(pCopy->GetTypeIndex(), pRock->GetTypeIndex());
    ExpectVector(pCopy->GetScale(), V_Vector(2, 2, 2));
    ExpectVector(pCopy->GetPosition(), V_Vector(6, 9, kMarkupGround));
    pCopy->GetRotationAngles(x, y, z);
    EXPECT_NEAR(z, 60.0f, 1e-4f);
    // The copied trap is as it was.
    EXPECT_EQ(FindTrap(copied)->GetDisarmPoints().GetSize(), 1u);
    ExpectVector(Point(left)->GetPosition(), V_Vector(4, 6, 7));

    Doc().Undo();
    EXPECT_EQ(FindTrap(pasted), nullptr);
    // The three points of the copied trap remain, and the object count is back where it was, so
    // the pasted rock went with its point.
    EXPECT_EQ(NumPoints(), 3u);
    EXPECT_EQ(Hub().m_ObjectManager.GetNumItems(), objects);
    EXPECT_EQ(pRock->m_TrapEntityGUID, tied);
}

TEST_F(TrapCommands, APasteWithoutACopiedTrapOrWhoseTrapIsGoneDoesNothing)
{
    const uint32_t trap = CreateTrap();
    m_RasterView.m_LastPickPoint = V_Vector(5, 5, kMarkupGround);
    Traps().PasteTraps();
    EXPECT_EQ(Traps().GetTraps().GetSize(), 1u);
    // Set directly in place of a Copy, so that only Paste is under test.
    Traps().m_CopiedTrapGUID = trap;
    // Another mode's Paste leaves the copied trap alone.
    Doc().m_EditMode = EDITMODE_MARKERS;
    Doc().PasteSelection();
    EXPECT_EQ(Traps().GetTraps().GetSize(), 1u);
    // Undoes the creation of the trap, which works only because neither paste added a step. With
    // the trap gone, the remembered GUID must go too, or the next paste would look for a trap that
    // does not exist.
    Doc().Undo();
    EXPECT_EQ(Traps().m_CopiedTrapGUID, V_MAX_ULONG);
    Traps().PasteTraps();
    EXPECT_EQ(Traps().GetTraps().GetSize(), 0u);
    // Back at the head of the history: the last paste recorded nothing, not even an empty step.
    EXPECT_TRUE(Doc().GetCurrentHistoryNode() == Doc().m_History.GetHeadNode());
}
