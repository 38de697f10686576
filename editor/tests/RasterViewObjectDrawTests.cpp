// Placed units, buildings and objects and the placement preview as the 3D view draws them, read back from its
// frames: placed through the Objects mode's clicks, undone, and the preview following the cursor.

#include "HistorySteps.h"
#include "ObjectCommandFixture.h"
#include "PlacedItemsFixture.h"
#include "RasterViewObjectsFixture.h"

#include "editor/objects/RV_Objects.h"

#include "V_Terrain/V_Terrain.h"
#include "v_modelsystem/instance/V_Model.h"

#include <cstdlib>
#include <vector>

using namespace MedTest;

namespace
{
class RasterViewObjectDraw : public RasterViewObjectsFixture
{
protected:
    void StartObjects(uint32_t subMode)
    {
        StartLevelInMode(EDITMODE_OBJECTS, subMode);
        GivePlacedItemsTypeRows(Hub());
        // Close enough that the banner's box covers many pixels.
        LookAt(V_Vector(32.0f, 22.0f, 10.0f), V_Vector(32.0f, 32.0f, 0.0f));
        Frame();
    }

    void ChooseType(uint32_t kind, uint32_t row)
    {
        Hub().m_CurrentType = kind;
        Hub().m_CurrentTypeIndex = row;
        ASSERT_TRUE(Hub().SetTempObject(kind, row, 1));
    }

    // How far apart two pixels' colours lie, the largest channel difference.
    static uint32_t ColourDistance(DWORD a, DWORD b)
    {
        uint32_t most = 0;
        for (uint32_t shift : {0u, 8u, 16u})
            most = std::max(most, static_cast<uint32_t>(std::abs(static_cast<int32_t>((a >> shift) & 0xFF) -
                                                                   static_cast<int32_t>((b >> shift) & 0xFF))));
        return most;
    }

    static DWORD At(const std::vector<DWORD>& frame, const CPoint& point)
    {
        return frame[static_cast<size_t>(point.y) * kViewWidth + static_cast<size_t>(point.x)];
    }
};
} // namespace

// A unit, a building and an object placed by clicks show where they stand; undoing the last takes it off the
// screen again, and the ground shows there as before.
TEST_F(RasterViewObjectDraw, PlacedItemsShowUntilUndone)
{
    StartObjects(PLACEABLE_PLACE_SUBMODE);
    Doc().m_Players[0].m_Color = 0;
    struct Case
    {
        uint32_t kind;
        uint32_t row;
        float x;
    };
    const Case cases[] = {
        {PLACEABLE_OBJECT_TYPE_UNIT, 0, 28.0f},
        {PLACEABLE_OBJECT_TYPE_BUILDING, 0, 32.0f},
        {PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 36.0f},
    };
    // The preview is off the screen while the bare ground is read.
    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    const std::vector<DWORD> bare = DrawFrame("placed-items-bare");
    for (const Case& c : cases)
    {
        ChooseType(c.kind, c.row);
        Click(OnGround(c.x, 32));
    }
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    ASSERT_EQ(Hub().GetNumPlacedObjects(), 3u);
    const std::vector<DWORD> placed = DrawFrame("placed-items");
    for (const Case& c : cases)
    {
        const CPoint middle = ScreenOf(OnGround(c.x, 32) + V_Vector(0, 0, 0.25f));
        EXPECT_GT(ColourDistance(At(placed, middle), At(bare, middle)), 40u) << "kind " << c.kind;
    }
    Doc().Undo();
    EXPECT_EQ(Hub().GetNumPlacedObjects(), 2u);
    const std::vector<DWORD> undone = DrawFrame("placed-items-undone");
    const CPoint last = ScreenOf(OnGround(36, 32) + V_Vector(0, 0, 0.25f));
    EXPECT_LT(ColourDistance(At(undone, last), At(bare, last)), 8u);
}

// While a type is chosen in the place sub-mode the preview stands translucent where the cursor meets the ground and
// goes along with it; in the select sub-mode it is not drawn.
TEST_F(RasterViewObjectDraw, ThePreviewFollowsTheCursorInThePlaceSubMode)
{
    StartObjects(PLACEABLE_PLACE_SUBMODE);
    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    const V_Vector left = OnGround(29, 32);
    const V_Vector right = OnGround(35, 32);
    const CPoint leftPoint = ScreenOf(left + V_Vector(0, 0, 0.25f));
    const CPoint rightPoint = ScreenOf(right + V_Vector(0, 0, 0.25f));
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    const std::vector<DWORD> bare = DrawFrame("preview-bare");

    Tick(ScreenOf(left), false);
    EXPECT_NEAR(Hub().GetTempObject()->GetPosition().x, 29.0f, 0.5f);
    const std::vector<DWORD> atLeft = DrawFrame("preview-left");
    EXPECT_GT(ColourDistance(At(atLeft, leftPoint), At(bare, leftPoint)), 20u);
    EXPECT_LT(ColourDistance(At(atLeft, rightPoint), At(bare, rightPoint)), 8u);

    Tick(ScreenOf(right), false);
    const std::vector<DWORD> atRight = DrawFrame("preview-right");
    EXPECT_LT(ColourDistance(At(atRight, leftPoint), At(bare, leftPoint)), 8u);
    EXPECT_GT(ColourDistance(At(atRight, rightPoint), At(bare, rightPoint)), 20u);

    Doc().m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
    const std::vector<DWORD> selecting = DrawFrame("preview-select-mode");
    EXPECT_LT(ColourDistance(At(selecting, rightPoint), At(bare, rightPoint)), 8u);
}

// A locked object with Show Locked Items shows green with the ground through it: the two halves of its top, over a
// light and a dark square, differ as the squares do. With the switch off it shows in its own tint again, opaque.
TEST_F(RasterViewObjectDraw, ALockedObjectShowsGreenAndTranslucentWithShowLockedItems)
{
    StartObjects(PLACEABLE_PLACE_SUBMODE);
    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    const std::vector<DWORD> bare = DrawFrame("locked-bare");
    Click(OnGround(32, 32));
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    ASSERT_EQ(Hub().m_ObjectManager.GetNumItems(), 1u);
    auto* pObject = static_cast<Editor_Object*>(Hub().m_ObjectManager.GetItems().GetHeadNode()->element);
    pObject->SetLocked(true);
    pObject->SetTint(V_Color(1.0f, 0.0f, 0.0f, 1.0f));

    // Either side of the line between two squares, on the top of the object.
    const CPoint left = ScreenOf(OnGround(31.75f, 32) + V_Vector(0, 0, 0.25f));
    const CPoint right = ScreenOf(OnGround(32.25f, 32) + V_Vector(0, 0, 0.25f));
    ASSERT_GT(ColourDistance(At(bare, left), At(bare, right)), 20u) << "the squares differ";
    const auto channel = [](DWORD pixel, uint32_t shift) { return static_cast<int32_t>((pixel >> shift) & 0xFF); };
    for (const bool showLocked : {false, true})
    {
        SCOPED_TRACE(showLocked ? "locked-shown" : "locked-switch-off");
        Doc().m_ShowLockedItems = showLocked;
        const std::vector<DWORD> frame = DrawFrame(showLocked ? "locked-shown" : "locked-switch-off");
        for (const CPoint& point : {left, right})
        {
            const DWORD pixel = At(frame, point);
            if (showLocked)
            {
                EXPECT_GT(channel(pixel, 8), channel(pixel, 16) + 40) << std::hex << pixel;
                EXPECT_GT(channel(pixel, 8), channel(pixel, 0) + 40) << std::hex << pixel;
                EXPECT_LT(channel(pixel, 16), 80) << "no trace of the red tint";
                EXPECT_GT(ColourDistance(pixel, At(bare, point)), 20u) << "not the bare ground";
            }
            else
                EXPECT_GT(channel(pixel, 16), channel(pixel, 8) + 100) << std::hex << pixel;
        }
        if (showLocked)
            EXPECT_GT(ColourDistance(At(frame, left), At(frame, right)), 10u) << "the ground shows through";
        else
            EXPECT_LT(ColourDistance(At(frame, left), At(frame, right)), 4u) << "opaque";
    }
}
