// Traps: the Traps table as the trap manager reads it, the overrides a trap keeps against its type, the shapes of
// its points, the overlap of trigger areas, and the manager's lists, hover and selection.

#include "MarkupFixture.h"
#include "ExpectVector.h"
#include "MedTestDatabase.h"

#include "editor/markup/Editor_TrapManager.h"

#include "V_Standard/system/V_MemoryManager.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// Cells are matched to columns by position, so the order here and the order in TrapRow must change
// together. The row's ID and enum name are not columns; each TableRow carries them beside its
// cells.
TableFileWriter TrapTable(std::vector<TableRow> rows)
{
    return MakeTable({{u"Name", kText},
                      {u"AllowedDisarmObject", kInt},
                      {u"AllowedTriggerObject", kInt},
                      {u"AllowedEffectObject", kInt},
                      {u"Skill", kInt},
                      {u"Intricacy", kInt},
                      {u"Charges", kInt},
                      {u"AttackDelay", kInt},
                      {u"PhysicalDamage", kReal},
                      {u"FireDamage", kReal},
                      {u"MagicDamage", kReal},
                      {u"PoisonDamage", kReal},
                      {u"FreezeUnitsDuration", kReal}},
                     std::move(rows));
}

// Only the ID, names, skill and fire damage vary. The rest is fixed, and the tests read it back:
// trigger object 12, disarm object -1, charges 3, attack delay 750, freeze duration 2.0. Changing
// a constant here changes what those expectations must say.
TableRow TrapRow(uint32_t id, const char16_t* enumName, const char16_t* name, int32_t skill, float fireDamage)
{
    return {id,
            enumName,
            {T(name), I(-1), I(12), I(-1), I(skill), I(2), I(3), I(750), R(10.0f), R(fireDamage), R(1.5f), R(0.0f),
             R(2.0f)}};
}

// A database holding only the Traps table of the rows, opened for the test's life.
class TrapDatabase
{
public:
    // A constructor has no return value, so the outcome of opening is kept for IsOpen. A test
    // asserts it before it loads anything.
    explicit TrapDatabase(std::vector<TableRow> rows)
    {
        m_IsOpen = OpenDatabase(m_Folder, {{u"Traps", TrapTable(std::move(rows))}});
    }
    // The body of a destructor runs before the members are destroyed, so the database is shut down
    // while m_Folder still exists.
    ~TrapDatabase() { V_ToolResource::Shutdown(); }
    // Shutdown acts on the one shared database, so a copy going out of scope would close it under
    // the original.
    TrapDatabase(const TrapDatabase&) = delete;
    TrapDatabase& operator=(const TrapDatabase&) = delete;
    bool IsOpen() const { return m_IsOpen; }

private:
    Win32TestFolder m_Folder;
    bool m_IsOpen = false;
};

// A point as the managers take them (their Clear deletes what they hold).
template <typename Point> Point* MakePoint(uint32_t guid, int32_t mode, const V_Vector& position)
{
    // Joining the u"" literal to __FILE__ makes the whole file name a char16_t string.
    Point* pPoint = V_NewObject<Point>(u"" __FILE__, __LINE__);
    pPoint->SetGUID(guid);
    // Changing the mode resets the radius and box sizes to that mode's defaults, so callers set
    // their own sizes after this function returns, not before.
    pPoint->SetFunctionMode(mode);
    pPoint->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pPoint->SetPosition(position);
    return pPoint;
}
} // namespace

TEST(TrapTypeTable, RowsAreIndexedByIDAndGapsAnswerZero)
{
    TrapDatabase database({TrapRow(0, u"TRAP_PIT", u"Pit", 2, 0.0f), TrapRow(5, u"TRAP_RUNE", u"Rune", 6, 9.5f)});
    ASSERT_TRUE(database.IsOpen());
    Editor_TrapManager traps;
    ASSERT_TRUE(traps.LoadTraps());
    // The IDs are 0 and 5, and a row is stored at the index of its ID, so the count is the highest
    // ID plus one, 6, and not the 2 rows written.
    ASSERT_EQ(traps.GetNumTrapTypes(), 6u);
    EXPECT_TRUE(traps.GetTrapData(0)->m_IsFilled);
    EXPECT_TRUE(traps.GetTrapData(5)->m_IsFilled);
    EXPECT_EQ(Text(traps.GetTrapData(5)->m_Name), u"Rune");
    EXPECT_EQ(Text(traps.GetTrapData(5)->m_EnumName), u"TRAP_RUNE");
    // Disarm and trigger are neighbouring columns with different values, -1 and 12, so reading one
    // for the other would show here.
    EXPECT_EQ(traps.GetTrapData(5)->m_AllowedTriggerObject, 12);
    EXPECT_EQ(traps.GetTrapData(5)->m_AllowedDisarmObject, -1);
    EXPECT_EQ(traps.GetSkill(5), 6);
    EXPECT_EQ(traps.GetAttackDelay(5), 750);
    EXPECT_EQ(traps.GetFireDamage(5), 9.5f);
    EXPECT_EQ(traps.GetFreezeUnitsDuration(5), 2.0f);
    // IDs 1 to 4 lie inside the table but have no row. Their getters answer 0 without a report,
    // unlike an index past the end.
    for (uint32_t row = 1; row <= 4; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_FALSE(traps.GetTrapData(row)->m_IsFilled);
        EXPECT_EQ(traps.GetSkill(row), 0);
        EXPECT_EQ(traps.GetCharges(row), 0);
        EXPECT_EQ(traps.GetPhysicalDamage(row), 0.0f);
        EXPECT_EQ(traps.GetFreezeUnitsDuration(row), 0.0f);
    }
    // A row past the table answers the sentinels after its report.
    VorneTest::ExpectAssertion(u"trapType < m_TotalEditorTrapDatas");
    // The report is expected twice because the two calls below each go past the end: index 6 is
    // the first one outside a table of 6.
    VorneTest::ExpectAssertion(u"trapType < m_TotalEditorTrapDatas");
    // The integer getters answer -1 and the real ones FLT_MAX. A trap uses the same two values to
    // mark a parameter it does not override.
    EXPECT_EQ(traps.GetIntricacy(6), -1);
    EXPECT_EQ(traps.GetMagicDamage(6), FLT_MAX);
}

TEST(TrapTypeTable, ADatabaseWithoutTheTableLoadsNoTypes)
{
    // TrapDatabase cannot serve here, since it always writes a Traps table. The folder and the
    // shutdown are therefore handled by hand.
    Win32TestFolder folder;
    // The unrelated table gives a database that opens properly, so the load fails on the lookup of
    // Traps and not on the opening.
    ASSERT_TRUE(OpenDatabase(folder, {{u"AmbientLife", MakeTable({{u"Name", kText}}, {})}}));
    // The expectation has to be in place before LoadTraps runs, because the report is raised
    // during that call.
    VorneTest::ExpectAssertion(u"trapsTableIndex != V_MAX_ULONG");
    Editor_TrapManager traps;
    EXPECT_FALSE(traps.LoadTraps());
    EXPECT_EQ(traps.GetNumTrapTypes(), 0u);
    V_ToolResource::Shutdown();
}

TEST(TrapOverrides, AValueEqualToTheTypesDefersToTheTypeSoATableEditReachesTheTrap)
{
    // The first half looks at a trap before any type table is loaded, so what it answers are its
    // own initial values.
    Editor_Trap trap;
    TrapParameters fresh;
    trap.GetParameters(fresh);
    EXPECT_EQ(fresh.m_Skill, -1);
    EXPECT_EQ(fresh.m_Intricacy, -1);
    EXPECT_EQ(fresh.m_Charges, -1);
    EXPECT_EQ(fresh.m_AttackDelay, -1);
    // Zero is a legitimate damage or duration, so the real parameters mark "not set" with FLT_MAX
    // instead.
    for (float value : {fresh.m_PhysicalDamage, fresh.m_FireDamage, fresh.m_MagicDamage, fresh.m_PoisonDamage,
                        fresh.m_FreezeUnitsDuration})
        EXPECT_EQ(value, FLT_MAX);
    EXPECT_EQ(trap.m_PlayerID, 8);
    EXPECT_EQ(trap.GetPlaceableType(), PLACEABLE_OBJECT_TYPE_TRAP);
    // One sum covers the three point lists: it is 0 when none of them holds a point.
    EXPECT_EQ(trap.GetDisarmPoints().GetSize() + trap.GetTriggerPoints().GetSize() + trap.GetEffectPoints().GetSize(),
              0u);

    // Skill 4 and fire damage 0.0 are the type's own; charges 9 and magic damage 3.0 are not.
    auto database = std::make_unique<TrapDatabase>(std::vector<TableRow>{TrapRow(0, u"TRAP_PIT", u"Pit", 4, 0.0f)});
    ASSERT_TRUE(database->IsOpen());
    Editor_TrapManager types;
    ASSERT_TRUE(types.LoadTraps());
    // The setters below compare the given value with that of the trap's type, so the type index
    // has to be set first.
    trap.SetTypeIndex(0);
    trap.SetName(V_String(u"Pit Trap"));
    // The player is set to 3 so that the -1 expected from GetParameters further down cannot be the
    // trap's own value.
    trap.m_PlayerID = 3;
    trap.SetSkill(4, types);
    trap.SetFireDamage(0.0f, types);
    trap.SetCharges(9, types);
    trap.SetMagicDamage(3.0f, types);
    // 4 equals the skill in row 0, so the trap stores -1 instead of 4. Fire damage 0.0 likewise
    // becomes FLT_MAX, while charges 9 differ from the row's 3 and are kept.
    EXPECT_EQ(trap.GetSkill(), -1);
    EXPECT_EQ(trap.GetFireDamage(), FLT_MAX);
    EXPECT_EQ(trap.GetCharges(), 9);
    EXPECT_EQ(trap.GetMagicDamage(), 3.0f);

    TrapParameters parameters;
    // GetParameters hands out the overrides as stored. A deferred value stays -1 or FLT_MAX and is
    // not replaced by the type's number.
    trap.GetParameters(parameters);
    EXPECT_EQ(Text(parameters.m_Name), u"Pit Trap");
    EXPECT_EQ(parameters.m_Skill, -1);
    EXPECT_EQ(parameters.m_FireDamage, FLT_MAX);
    EXPECT_EQ(parameters.m_Charges, 9);
    EXPECT_EQ(parameters.m_MagicDamage, 3.0f);
    EXPECT_EQ(parameters.m_PlayerID, -1) << "the player has no type value and is not handed on";

    // The table's skill changes: the trap that deferred follows, the override it keeps does not move.
    database.reset();
    // The old database must be gone before this line. A plain assignment would build the new one
    // first and then destroy the old one, whose destructor would shut down the database just
    // opened.
    database = std::make_unique<TrapDatabase>(std::vector<TableRow>{TrapRow(0, u"TRAP_PIT", u"Pit", 7, 0.0f)});
    // The same manager loads again, so its row 0 now has skill 7. The trap itself is not touched
    // between the two loads.
    ASSERT_TRUE(types.LoadTraps());
    // This is how a reader resolves a parameter: the trap's own value unless it is -1, otherwise
    // the type's.
    const auto effectiveSkill = [&] { return trap.GetSkill() != -1 ? trap.GetSkill() : types.GetSkill(0); };
    const auto effectiveCharges = [&] { return trap.GetCharges() != -1 ? trap.GetCharges() : types.GetCharges(0); };
    // Had the trap stored the 4 it was given, the answer would still be 4. The charges stay 9
    // although the row says 3.
    EXPECT_EQ(effectiveSkill(), 7);
    EXPECT_EQ(effectiveCharges(), 9);
}

TEST(TrapPoints, SizesHandlesAndBoundsFollowTheMode)
{
    // The points made below are handed to this manager, which holds them from then on, so the test
    // deletes none of them itself.
    Editor_TrapManager owner;
    // Radius and sizes are clamped; the box and its handles follow the length and width.
    auto* pRadius = MakePoint<Editor_TrapTriggerPoint>(1, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, V_Vector());
    owner.AddTriggerPoint(pRadius);
    // 5.0 is the radius a point receives with this mode; its box length stays 0 because the mode
    // has no box.
    EXPECT_EQ(pRadius->GetRadius(), 5.0f);
    EXPECT_EQ(pRadius->GetLength(), 0.0f);
    pRadius->SetRadius(0.5f);
    // A radius of 0.5 is raised to the lower limit of 1.0.
    EXPECT_EQ(pRadius->GetRadius(), 1.0f);
    pRadius->SetRadius(6.0f);
    pRadius->UpdateBounds();
    // The bounds reach half the radius from the centre on each axis: radius 6 gives 3.
    ExpectVector(pRadius->GetBoundsHalfDims(), V_Vector(3.0f, 3.0f, 3.0f));

    auto* pOriented = MakePoint<Editor_TrapEffectPoint>(2, V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION, V_Vector());
    owner.AddEffectPoint(pOriented);
    pOriented->SetRadius(30.0f);
    pOriented->SetPosition(V_Vector(1.0f, 1.0f, 0.0f));
    // The radius of 30 leaves no trace in the bounds: a point with an orientation keeps a fixed
    // half size of 0.5.
    ExpectVector(pOriented->GetBoundsHalfDims(), V_Vector(0.5f, 0.5f, 0.5f));

    auto* pBox = MakePoint<Editor_TrapDisarmPoint>(3, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX,
                                                   V_Vector(10.0f, 20.0f, 3.0f));
    owner.AddDisarmPoint(pBox);
    EXPECT_EQ(pBox->GetRadius(), 0.0f);
    // Box mode starts at 5 by 5 with no radius. Halved, that gives the 2.5 expected below, and the
    // half height is 1.0 whatever the length and width.
    EXPECT_EQ(pBox->GetLength(), 5.0f);
    EXPECT_EQ(pBox->GetWidth(), 5.0f);
    V_BBox box;
    pBox->GetBoundingBox(box);
    ExpectVector(box.m_HalfDims, V_Vector(2.5f, 2.5f, 1.0f));
    ExpectVector(box.m_Centre, V_Vector(10.0f, 20.0f, 3.0f));
    ExpectVector(pBox->GetBoundsHalfDims(), V_Vector(2.5f, 2.5f, 1.0f));
    pBox->SetLength(100.0f);
    // 100 is cut to the upper limit of 40. The length runs along y, so handles 2 and 3 lie 20 to
    // either side of y 20, at 40 and 0.
    EXPECT_EQ(pBox->GetLength(), 40.0f);
    // The handles sit on top of the box: z 3 plus the half height 1 gives 4.
    ExpectVector(pBox->GetHandlePosition(2), V_Vector(10.0f, 40.0f, 4.0f));
    ExpectVector(pBox->GetHandlePosition(3), V_Vector(10.0f, 0.0f, 4.0f));
    pBox->SetWidth(10.0f);
    pBox->SetLength(4.0f);
    EXPECT_FLOAT_EQ(pBox->GetHandleRadius(), 0.5f);
    // The width runs along x. Half of 10 on either side of x 10 puts handle 0 at 5 and handle 1 at
    // 15.
    ExpectVector(pBox->GetHandlePosition(0), V_Vector(5.0f, 20.0f, 4.0f));
    ExpectVector(pBox->GetHandlePosition(1), V_Vector(15.0f, 20.0f, 4.0f));
    // A quarter turn about z puts the width handles on the world y axis through the point.
    pBox->SetRotationAngles(0.0f, 0.0f, 90.0f);
    // Angles are in degrees. Handle 0's offset of (-5, 0) turns into (0, -5), hence y 15, and
    // handle 1 lands opposite at y 25.
    ExpectVector(pBox->GetHandlePosition(0), V_Vector(10.0f, 15.0f, 4.0f));
    ExpectVector(pBox->GetHandlePosition(1), V_Vector(10.0f, 25.0f, 4.0f));
    // Back to a radius point: radius 5, no box sizes.
    pBox->SetFunctionMode(V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS);
    // Switching the mode discards the sizes of the old one, so the width 10 and length 4 set above
    // are gone and the default radius is back.
    EXPECT_EQ(pBox->GetRadius(), 5.0f);
    EXPECT_EQ(pBox->GetLength(), 0.0f);
    EXPECT_EQ(pBox->GetWidth(), 0.0f);

    TrapEntityParameters parameters;
    pRadius->SetName(V_String(u"Edge"));
    pRadius->GetParameters(parameters);
    EXPECT_EQ(Text(parameters.m_Name), u"Edge");
    // The parameters carry the last radius set, 6.0, not the mode's default of 5.0.
    EXPECT_EQ(parameters.m_Radius, 6.0f);
    EXPECT_EQ(parameters.m_RotationAngles[2], 0.0f);
}

TEST(TrapPoints, HandlesAreHoveredByTheRayAndForgottenWhenThePointIsDeselected)
{
    Editor_TrapManager traps;
    auto* pBox = MakePoint<Editor_TrapDisarmPoint>(7, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, V_Vector());
    pBox->SetWidth(10.0f);
    ASSERT_TRUE(traps.AddDisarmPoint(pBox));
    // Straight down onto handle 1 at (5, 0, 1).
    pBox->UpdateHandleHover(V_Vector(5.0f, 0.0f, 50.0f), V_Vector(0.0f, 0.0f, -1.0f));
    // The width of 10 keeps the two width handles 10 apart, so a ray on one cannot touch the
    // other.
    EXPECT_FALSE(pBox->IsHandleHovered(0));
    EXPECT_TRUE(pBox->IsHandleHovered(1));
    // The ray runs down x 5, the very edge of the box, and still counts as a hit on the point.
    EXPECT_TRUE(pBox->IntersectsSegment(V_Vector(5.0f, 0.0f, 50.0f), V_Vector(0.0f, 0.0f, -1.0f)));
    // The grab is set directly, without a mouse drag, so that handle 1 is both hovered and grabbed
    // when the point is deselected.
    pBox->SetHandleGrabbed(1, true);
    traps.SelectItem(pBox);
    EXPECT_TRUE(pBox->IsSelected());
    // Deselecting through the manager clears the point's selected flag and, with it, the state of
    // its handles.
    traps.DeselectItem(pBox);
    EXPECT_FALSE(pBox->IsSelected());
    for (uint32_t handle = 0; handle < Editor_TrapEntity::kNumHandles; ++handle)
    {
        EXPECT_FALSE(pBox->IsHandleHovered(handle)) << handle;
        EXPECT_FALSE(pBox->IsHandleGrabbed(handle)) << handle;
    }
}

TEST(TrapPoints, TriggerAreasOverlapInXAndYOnly)
{
    struct Area
    {
        // The cases write the mode as a plain number: 0 for a circle, 1 for a box, 3 for an
        // oriented point.
        int32_t mode;
        V_Vector position;
        // Sizes must stay within the limits of the setters, for example a radius of at least 1, or
        // a case would test another area than the one written.
        float size; // radius, or the side of a square box
    };
    // For circles the limit is the sum of the radii, touching included. Offsets 3 and 4 give a
    // distance of exactly 5 = 2 + 3 and overlap, while 5.01 does not.
    const struct
    {
        const char* what;
        Area moved, other;
        bool overlaps;
    } cases[] = {
        {"radii 2 and 3 touching", {0, V_Vector(0.0f, 0.0f, 0.0f), 2.0f}, {0, V_Vector(3.0f, 4.0f, 0.0f), 3.0f}, true},
        {"radii 2 and 3 just apart", {0, V_Vector(0.0f, 0.0f, 0.0f), 2.0f}, {0, V_Vector(5.01f, 0.0f, 0.0f), 3.0f},
         false},
        {"height alone never separates", {0, V_Vector(0.0f, 0.0f, 0.0f), 2.0f},
         {0, V_Vector(5.0f, 0.0f, 300.0f), 3.0f}, true},
        {"an oriented point overlaps nothing", {3, V_Vector(0.0f, 0.0f, 0.0f), 2.0f},
         {0, V_Vector(0.0f, 0.0f, 0.0f), 3.0f}, false},
        {"an oriented point blocks nothing", {0, V_Vector(0.0f, 0.0f, 0.0f), 2.0f},
         {3, V_Vector(0.0f, 0.0f, 0.0f), 3.0f}, false},
        {"a box reaching a circle", {1, V_Vector(0.0f, 0.0f, 0.0f), 5.0f}, {0, V_Vector(3.4f, 0.0f, 0.0f), 1.0f}, true},
        {"a box short of a circle", {1, V_Vector(0.0f, 0.0f, 0.0f), 5.0f}, {0, V_Vector(3.6f, 0.0f, 0.0f), 1.0f},
         false},
        {"a circle reaching a box", {0, V_Vector(3.4f, 0.0f, 0.0f), 1.0f}, {1, V_Vector(0.0f, 0.0f, 0.0f), 5.0f}, true},
        {"two boxes side by side", {1, V_Vector(0.0f, 0.0f, 0.0f), 5.0f}, {1, V_Vector(4.9f, 0.0f, 0.0f), 5.0f}, true},
        {"two boxes apart", {1, V_Vector(0.0f, 0.0f, 0.0f), 5.0f}, {1, V_Vector(5.1f, 0.0f, 0.0f), 5.0f}, false},
    };
    // A box of side 5 reaches 2.5 from its centre. With a circle of radius 1 the limit is 3.5, so
    // 3.4 overlaps and 3.6 does not. Two such boxes meet up to 5, hence the cases at 4.9 and 5.1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case keeps earlier points out of the overlap test and lets
        // GUIDs 1 and 2 be used again.
        Editor_TrapManager traps;
        const auto place = [&traps](uint32_t guid, const Area& area)
        {
            auto* pPoint = MakePoint<Editor_TrapTriggerPoint>(guid, area.mode, area.position);
            if (area.mode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX)
            {
                pPoint->SetWidth(area.size);
                pPoint->SetLength(area.size);
            }
            else
                pPoint->SetRadius(area.size);
            EXPECT_TRUE(traps.AddTriggerPoint(pPoint));
            return pPoint;
        };
        const Editor_TrapTriggerPoint* pMoved = place(1, c.moved);
        // The point is already in the manager's list here, so this also shows that it is not
        // compared with itself.
        EXPECT_FALSE(traps.OverlapsOtherTriggerPoint(*pMoved)) << "alone it meets nothing";
        place(2, c.other);
        EXPECT_EQ(traps.OverlapsOtherTriggerPoint(*pMoved), c.overlaps);
    }
}

namespace
{
// The document's trap manager with traps and points on the flat ground; the eye looks straight down.
class TrapManagerTests : public MarkupFixture
{
protected:
    Editor_TrapManager& Traps() { return Doc().m_TrapManager; }

    // The GUID and the name are set before the trap is added, because adding checks the GUID for
    // duplicates and enters the name among the document's used names. The manager then holds the
    // trap until RemoveTrap hands it back.
    Editor_Trap* AddTrap(uint32_t guid, const char16_t* name)
    {
        auto* pTrap = V_NewObject<Editor_Trap>(u"" __FILE__, __LINE__);
        pTrap->SetGUID(guid);
        pTrap->SetTypeIndex(0);
        pTrap->SetName(V_String(name));
        EXPECT_TRUE(Traps().AddTrap(pTrap));
        return pTrap;
    }

    // A point has to be listed twice, by the manager and by its trap. The two member pointers
    // choose the pair of lists, and both must be for the same kind of point, from which Point is
    // deduced.
    template <typename Point>
    Point* AddPoint(Editor_Trap& trap, uint32_t guid, const V_Vector& position,
                    bool (Editor_TrapManager::*add)(Point*), void (Editor_Trap::*join)(Point*))
    {
        Point* pPoint = MakePoint<Point>(guid, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, position);
        // A radius of 1 keeps the bounds at half a unit around the point, so points 6 apart are
        // never under the same vertical ray.
        pPoint->SetRadius(1.0f);
        EXPECT_TRUE((Traps().*add)(pPoint));
        (trap.*join)(pPoint);
        Traps().AddToVisibleList(pPoint);
        return pPoint;
    }

    bool IsNameUsed(const char16_t* name)
    {
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(V_String(name), index);
    }

    // This asks the manager's selection list, while the point's own IsSelected reads its flag; the
    // tests check both. The cast is needed because Traps() is not const and this helper is.
    bool IsSelected(const Editor_Placeable* pItem) const
    {
        return const_cast<TrapManagerTests*>(this)->Traps().GetSelectedItems().FindPtr(pItem) != nullptr;
    }

    static constexpr float kEyeHeight = 50.0f;
    static V_Vector Eye(float x, float y) { return V_Vector(x, y, kEyeHeight); }
    const V_Vector kDown = V_Vector(0.0f, 0.0f, -1.0f);
};
} // namespace

TEST_F(TrapManagerTests, TrapsAreListedOncePerGUIDAndTheirRemovalIsForgotten)
{
    ASSERT_EQ(Traps().GetNumTrapTypes(), 3u) << "the sample data's Traps table";
    Editor_Trap* pPit = AddTrap(30, u"Pit Trap");
    Editor_Trap* pRune = AddTrap(31, u"Rune Trap");
    EXPECT_TRUE(IsNameUsed(u"Pit Trap"));

    // The copy has the GUID of the pit trap. AddTrap must refuse it before entering its name, or a
    // trap that is not listed would block that name.
    auto* pCopy = V_NewObject<Editor_Trap>(u"" __FILE__, __LINE__);
    pCopy->SetGUID(30);
    pCopy->SetName(V_String(u"Impostor"));
    EXPECT_FALSE(Traps().AddTrap(pCopy));
    EXPECT_FALSE(IsNameUsed(u"Impostor"));
    EXPECT_EQ(Traps().GetTraps().GetSize(), 2u);
    // A refused trap is not taken over by the manager, so it remains the test's to delete.
    V_DeleteObject(pCopy);

    // Removing another trap leaves the current and the copied one.
    Traps().m_CurrentTrapGUID = 30;
    Traps().m_CopiedTrapGUID = 30;
    Traps().SelectItem(pRune);
    // RemoveTrap unlists the trap and returns it without deleting it, so the caller has to do
    // that.
    Editor_Trap* pRemoved = Traps().RemoveTrap(31);
    ASSERT_EQ(pRemoved, pRune);
    EXPECT_FALSE(IsSelected(pRune));
    EXPECT_FALSE(IsNameUsed(u"Rune Trap"));
    EXPECT_EQ(Traps().m_CurrentTrapGUID, 30u);
    EXPECT_EQ(Traps().m_CopiedTrapGUID, 30u);
    V_DeleteObject(pRemoved);
    EXPECT_EQ(Traps().RemoveTrap(31), nullptr);

    ASSERT_EQ(Traps().RemoveTrap(30), pPit);
    // Now the removed trap is the one both GUIDs refer to, and they go back to V_MAX_ULONG,
    // meaning none.
    EXPECT_EQ(Traps().m_CurrentTrapGUID, V_MAX_ULONG);
    EXPECT_EQ(Traps().m_CopiedTrapGUID, V_MAX_ULONG);
    V_DeleteObject(pPit);
}

TEST_F(TrapManagerTests, RemovedPointsAndClearedTrapsLeaveNoReferenceBehind)
{
    Editor_Trap* pTrap = AddTrap(40, u"Pit Trap");
    auto* pLever = AddPoint(*pTrap, 41, V_Vector(0.0f, 0.0f, kMarkupGround), &Editor_TrapManager::AddDisarmPoint,
                            &Editor_Trap::AddDisarmPoint);
    auto* pEdge = AddPoint(*pTrap, 42, V_Vector(6.0f, 0.0f, kMarkupGround), &Editor_TrapManager::AddTriggerPoint,
                           &Editor_Trap::AddTriggerPoint);
    EXPECT_FALSE(Traps().AddDisarmPoint(pLever)) << "a GUID is listed once";
    EXPECT_EQ(Traps().FindOwnerTrap(*pEdge), pTrap);
    EXPECT_EQ(Traps().FindEntityForObject(42), pEdge);
    // The centre starts at 9 on each axis, so a call that left it untouched could not pass. The
    // expected x of 3 is midway between the points at 0 and 6.
    V_Vector centre(9.0f, 9.0f, 9.0f);
    Traps().GetTrapCenter(40, centre);
    ExpectVector(centre, V_Vector(3.0f, 0.0f, 0.0f));

    Traps().UpdateHover(Eye(0.0f, 0.0f), kDown);
    ASSERT_EQ(Traps().GetHoveredEntity(), pLever);
    Traps().SelectItem(pLever);
    Editor_TrapDisarmPoint* pRemoved = Traps().RemoveDisarmPoint(41);
    // The point is unlisted but not yet deleted, so the checks below may still read it.
    ASSERT_EQ(pRemoved, pLever);
    EXPECT_EQ(Traps().GetHoveredEntity(), nullptr);
    EXPECT_FALSE(IsSelected(pLever));
    EXPECT_FALSE(pLever->IsSelected());
    // The trap's own list is the caller's to mend.
    EXPECT_NE(pTrap->FindDisarmPoint(41), nullptr);
    // This has to come before the delete, or the trap's list would keep a pointer to freed memory.
    pTrap->RemoveDisarmPoint(41);
    V_DeleteObject(pRemoved);
    // Hovering again finds nothing removed.
    Traps().UpdateHover(Eye(0.0f, 0.0f), kDown);
    EXPECT_EQ(Traps().GetHoveredEntity(), nullptr);

    // The edge point is now hovered and selected and its trap is current and copied, so RemoveAll
    // has one of each reference to drop.
    Traps().UpdateHover(Eye(6.0f, 0.0f), kDown);
    Traps().SelectItem(pEdge);
    Traps().m_CurrentTrapGUID = 40;
    Traps().m_CopiedTrapGUID = 40;
    Traps().RemoveAll();
    // pTrap and pEdge must not be used from here on, since the clear deleted what they point to.
    EXPECT_EQ(Traps().GetHoveredEntity(), nullptr);
    EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 0u);
    EXPECT_EQ(Traps().m_CurrentTrapGUID, V_MAX_ULONG);
    EXPECT_EQ(Traps().m_CopiedTrapGUID, V_MAX_ULONG);
    EXPECT_EQ(Traps().GetTraps().GetSize(), 0u);
    EXPECT_EQ(Traps().GetTriggerPoints().GetSize(), 0u);
    // A press after the clear meets nothing that was deleted.
    EXPECT_FALSE(Traps().SelectByRay(false, Eye(6.0f, 0.0f), kDown, false));
    EXPECT_EQ(Traps().GetNumTrapTypes(), 3u) << "the rows stay for the next level";
}

TEST_F(TrapManagerTests, HoverPrefersDisarmThenTriggerThenEffectAndSkipsLockedPoints)
{
    Editor_Trap* pTrap = AddTrap(50, u"Pit Trap");
    const V_Vector spot(0.0f, 0.0f, kMarkupGround);
    // Effect, trigger and disarm points at one spot, added in that order; a farther one beside them.
    auto* pEffect =
        AddPoint(*pTrap, 51, spot, &Editor_TrapManager::AddEffectPoint, &Editor_Trap::AddEffectPoint);
    auto* pTrigger =
        AddPoint(*pTrap, 52, spot, &Editor_TrapManager::AddTriggerPoint, &Editor_Trap::AddTriggerPoint);
    auto* pDisarm =
        AddPoint(*pTrap, 53, spot, &Editor_TrapManager::AddDisarmPoint, &Editor_Trap::AddDisarmPoint);
    Traps().UpdateHover(Eye(0.0f, 0.0f), kDown);
    // The three points are equally far from the eye, so the kind decides. Disarm wins although it
    // was added last, which rules out the order of adding.
    EXPECT_EQ(Traps().GetHoveredEntity(), pDisarm);
    EXPECT_TRUE(pDisarm->IsHighlighted());
    EXPECT_FALSE(pTrigger->IsHighlighted());
    EXPECT_FALSE(pEffect->IsHighlighted());

    pDisarm->SetLocked(true);
    Traps().UpdateHover(Eye(0.0f, 0.0f), kDown);
    EXPECT_EQ(Traps().GetHoveredEntity(), pTrigger);
    EXPECT_FALSE(pDisarm->IsHighlighted()) << "a locked point is never highlighted";

    // Nearer wins over the kind's order.
    pEffect->SetPosition(V_Vector(0.0f, 0.0f, kMarkupGround + 10.0f));
    Traps().UpdateHover(Eye(0.0f, 0.0f), kDown);
    // Raised by 10, the effect point is closer to the eye at height 50, so it beats the trigger
    // point, which comes before it at equal distance.
    EXPECT_EQ(Traps().GetHoveredEntity(), pEffect);
    EXPECT_FALSE(pTrigger->IsHighlighted());

    // Points of the other layer are not hovered.
    pEffect->SetTerrainLayer(V_TERRAIN_LAYER_BOTTOM);
    Traps().UpdateHover(Eye(0.0f, 0.0f), kDown);
    // The effect point is on the bottom layer and the disarm point is still locked, which leaves
    // the trigger point.
    EXPECT_EQ(Traps().GetHoveredEntity(), pTrigger);
}

TEST_F(TrapManagerTests, ClicksSelectReplaceAddAndToggle)
{
    Editor_Trap* pTrap = AddTrap(60, u"Pit Trap");
    auto* pLever = AddPoint(*pTrap, 61, V_Vector(0.0f, 0.0f, kMarkupGround), &Editor_TrapManager::AddDisarmPoint,
                            &Editor_Trap::AddDisarmPoint);
    auto* pEdge = AddPoint(*pTrap, 62, V_Vector(6.0f, 0.0f, kMarkupGround), &Editor_TrapManager::AddTriggerPoint,
                           &Editor_Trap::AddTriggerPoint);
    // Hover is updated before the press with the same ray, because a plain click treats a selected
    // point under the cursor differently from an unselected one. SelectByRay takes ctrl last,
    // after the ray.
    const auto click = [&](float x, bool shift, bool ctrl)
    {
        Traps().UpdateHover(Eye(x, 0.0f), kDown);
        return Traps().SelectByRay(shift, Eye(x, 0.0f), kDown, ctrl);
    };

    // A locked point is not hovered, yet a click selects it.
    pLever->SetLocked(true);
    // The result tells whether the ray hit a point. Here it did, although hover skips the locked
    // point.
    EXPECT_TRUE(click(0.0f, false, false));
    EXPECT_EQ(Traps().GetHoveredEntity(), nullptr);
    EXPECT_TRUE(IsSelected(pLever));
    pLever->SetLocked(false);

    // Shift adds; a plain click on the selected point under the cursor keeps both.
    EXPECT_TRUE(click(6.0f, true, false));
    EXPECT_TRUE(IsSelected(pLever) && IsSelected(pEdge));
    EXPECT_TRUE(click(6.0f, false, false));
    EXPECT_TRUE(IsSelected(pLever) && IsSelected(pEdge));

    // Ctrl toggles the point hit.
    EXPECT_TRUE(click(6.0f, false, true));
    EXPECT_TRUE(IsSelected(pLever));
    EXPECT_FALSE(IsSelected(pEdge));

    // A plain click on the unselected point selects it alone.
    EXPECT_TRUE(click(6.0f, false, false));
    // The edge point had just been toggled off, so this click counts as one on an unselected point
    // and drops the lever.
    EXPECT_FALSE(IsSelected(pLever));
    EXPECT_TRUE(IsSelected(pEdge));

    // A plain click on empty ground clears the selection.
    EXPECT_FALSE(click(20.0f, false, false));
    // The false result above means nothing was hit, yet the click still changed the selection.
    EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 0u);
    EXPECT_FALSE(pEdge->IsSelected());
}
