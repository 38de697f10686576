// The terrain panel's texture slots: the part of the set's atlas a slot shows, on the screen as in its texture
// coordinates, an unbound slot that draws nothing, and a click that chooses the texture brush.

#include "EditorShellFixture.h"

#include "editor/resources/TerrainResources.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/TerrainPanel.h"
#include "editor/terrain/TileControl.h"

#include "V_Rasterizer/textures/V_Texture.h"

#include <cstdlib>
#include <string>

namespace
{
TEST(TileControlRules, ASlotShowsTheTopLeftQuarterOfItsAtlasCell)
{
    const struct
    {
        int32_t cell;
        float left, right, top, bottom;
    } cases[] = {
        {0, 0.0f, 0.0625f, 0.0f, 0.0625f},
        {5, 0.25f, 0.3125f, 0.25f, 0.3125f},
        {6, 0.5f, 0.5625f, 0.25f, 0.3125f},
        {15, 0.75f, 0.8125f, 0.75f, 0.8125f},
    };
    for (const auto& c : cases)
    {
        const TileCoordinates tile = CTileControl::GetTileCoordinates(c.cell);
        EXPECT_FLOAT_EQ(tile.m_Left, c.left) << c.cell;
        EXPECT_FLOAT_EQ(tile.m_Right, c.right) << c.cell;
        EXPECT_FLOAT_EQ(tile.m_Top, c.top) << c.cell;
        EXPECT_FLOAT_EQ(tile.m_Bottom, c.bottom) << c.cell;
    }
}

class TileControlTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
        MfcTest::Pump();
        m_pPanel = dynamic_cast<CTerrainPanel*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
        m_pTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
        ASSERT_NE(m_pTerrain, nullptr);
    }

    void TearDown() override
    {
        for (CTileControl& slot : m_Slots)
            if (slot.GetSafeHwnd() != nullptr)
                slot.DestroyWindow();
        EditorNewLevelTest::TearDown();
    }

    // A slot of the panel's kind, placed where nothing covers it and painted.
    CTileControl& ShowSlot(size_t index, int32_t cell)
    {
        CTileControl& slot = m_Slots[index];
        const int left = 10 + static_cast<int>(index) * 80;
        EXPECT_TRUE(slot.Create(u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(left, 10, left + 64, 74), m_pPanel,
                                static_cast<UINT>(3900 + index)));
        slot.SetTile(m_pDoc, cell);
        slot.RedrawWindow();
        MfcTest::Pump(10);
        return slot;
    }

    CPoint OnScreen(CWnd& window, CPoint point)
    {
        window.ClientToScreen(&point);
        return point;
    }

    CMedDoc* m_pDoc = nullptr;
    CTerrainPanel* m_pPanel = nullptr;
    Editor_Terrain* m_pTerrain = nullptr;
    CTileControl m_Slots[2];
};

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(static_cast<int>(GetRValue(a)) - static_cast<int>(GetRValue(b))) <= 4 &&
           std::abs(static_cast<int>(GetGValue(a)) - static_cast<int>(GetGValue(b))) <= 4 &&
           std::abs(static_cast<int>(GetBValue(a)) - static_cast<int>(GetBValue(b))) <= 4;
}
} // namespace

// Read back from the display, cell 5's slot shows that region of the base texture, texel for texel; a slot bound to
// -1 draws nothing and has no name.
TEST_F(TileControlTest, ASlotDrawsItsRegionOfTheBaseTextureAndAnUnboundOneNothing)
{
    TerrainSetTile& entry = m_pTerrain->GetTerrainSet()->m_Tiles[5];
    const TerrainSetTile kept = entry;
    entry.m_IsUsed = true;
    entry.m_Name = V_String(u"Textures\\Terrain\\Blue Slate.TGA");
    CTileControl& slot = ShowSlot(0, 5);
    entry = kept;
    EXPECT_EQ(std::u16string(slot.m_TileName.GetBuffer()), u"blue slate");
    EXPECT_NE(slot.m_hSwapChain, V_INVALID_HANDLE) << "a slot from a template gets its swap chain as it paints";
    MfcTest::SaveScreen("tile-control-cell-5");

    V_Texture* pTexture = V_TextureManager::GetTexture(m_pTerrain->GetBaseTexture());
    ASSERT_NE(pTexture, nullptr);
    ASSERT_TRUE(pTexture->GetFormat() == D3DFMT_X8R8G8B8 || pTexture->GetFormat() == D3DFMT_A8R8G8B8);
    V_LockedTexture locked;
    ASSERT_TRUE(pTexture->Lock(locked, true, 0));
    const TileCoordinates tile = CTileControl::GetTileCoordinates(5);
    CRect client;
    slot.GetClientRect(&client);
    int matched = 0;
    // A 4 x 4 grid of points, each in the middle of the texels it shows, so filtering cannot blend in a neighbour.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const float fx = (column + 0.5f) / 4.0f;
            const float fy = (row + 0.5f) / 4.0f;
            const auto tx = static_cast<uint32_t>((tile.m_Left + fx * (tile.m_Right - tile.m_Left)) * locked.m_Width);
            const auto ty = static_cast<uint32_t>((tile.m_Top + fy * (tile.m_Bottom - tile.m_Top)) * locked.m_Height);
            const uint32_t texel =
                static_cast<const uint32_t*>(locked.m_pPixels)[ty * static_cast<uint32_t>(locked.m_Pitch) / 4 + tx];
            const COLORREF want = RGB((texel >> 16) & 0xFF, (texel >> 8) & 0xFF, texel & 0xFF);
            const CPoint at = OnScreen(slot, CPoint(static_cast<int>(fx * static_cast<float>(client.Width())),
                                                    static_cast<int>(fy * static_cast<float>(client.Height()))));
            const COLORREF shown = MfcTest::ScreenPixel(at.x, at.y);
            EXPECT_TRUE(Near(shown, want)) << "point " << column << ", " << row << ": shown " << std::hex << shown
                                           << ", texel " << want;
            matched += Near(shown, want) ? 1 : 0;
        }
    pTexture->Unlock();
    EXPECT_EQ(matched, 16);

    CTileControl& unbound = ShowSlot(1, -1);
    EXPECT_TRUE(unbound.m_TileName.IsEmpty());
    CRect inside;
    unbound.GetClientRect(&inside);
    const CPoint centre = OnScreen(unbound, inside.CenterPoint());
    EXPECT_NE(MfcTest::ScreenPixel(centre.x, centre.y), RGB(255, 255, 255)) << "a drawn slot is cleared white first";
}

// A click on a slot takes the paint-textures tool, its button and the slot's texture, and the brush's footprint
// goes back to the terrain vertices.
TEST_F(TileControlTest, AClickChoosesTheTextureBrushOnTheTerrainVertices)
{
    m_pDoc->m_TerrainTool = TERRAINTOOL_RAISE;
    m_pDoc->m_BrushFootprintMode = 1;
    m_pDoc->m_CurrentTexture = 0;
    CTileControl& second = m_pPanel->m_TextureSlots[1];
    ASSERT_EQ(second.m_CellIndex, 1);
    second.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    second.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    MfcTest::Pump();
    EXPECT_EQ(m_pDoc->m_TerrainTool, static_cast<uint32_t>(TERRAINTOOL_TEXTURE));
    EXPECT_EQ(m_pPanel->IsDlgButtonChecked(static_cast<int>(IDC_PAINTTEXTURES)), BST_CHECKED);
    EXPECT_EQ(m_pDoc->m_BrushFootprintMode, 0u);
    EXPECT_EQ(m_pDoc->m_CurrentTexture, 1u);
}
