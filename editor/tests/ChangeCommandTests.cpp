// The commands that record a Properties-bar edit of a unit, building, object, effect or decal: renames in the pool
// of names, player counts and team colours, the impassable footprint, the engine values, and the engine handles a
// delete and its undo renew underneath them.

#include "HintLog.h"
#include "ObjectCommandFixture.h"

#include "editor/objects/DeleteDecalCmd.h"
#include "editor/objects/DeleteEffectCmd.h"
#include "editor/objects/DeleteObjectCmd.h"
#include "editor/objects/ItemChange.h"
#include "editor/objects/PlaceDecalCmd.h"
#include "editor/objects/PlaceEffectCmd.h"

#include "game/GameConstants.h"
#include "v_modelsystem/instance/V_Model.h"

#include <functional>

using namespace MedTest;

namespace
{
class ChangeCommands : public ObjectCommandFixture
{
protected:
    void SetUp() override
    {
        ObjectCommandFixture::SetUp();
        m_Hints.m_pDoc = &Doc();
        Doc().AddView(&m_Hints);
    }

    void TearDown() override
    {
        if (m_Doc)
            m_Doc->RemoveView(&m_Hints);
        ObjectCommandFixture::TearDown();
    }

    // The Properties bar's way: a copy of the item before the edit, the edit made on the live item, and the command
    // of its kind built from the two, run and recorded. Null when its Execute failed.
    template <typename Item> UndoableCmd* RunChange(Item* pItem, const std::function<void(Item&)>& edit)
    {
        Editor_Placeable* pBefore = ItemChange::CopyOf(*pItem);
        edit(*pItem);
        UndoableCmd* pCmd = ItemChange::MakeCommand(Doc(), *pBefore, *pItem);
        V_DeleteObject(pBefore);
        m_Hints.m_Hints.clear();
        return Doc().ExecuteCommand(pCmd, false) ? pCmd : nullptr;
    }

    template <typename Item> Item* Find(uint32_t guid) { return dynamic_cast<Item*>(Hub().FindItem(guid)); }

    Editor_Decal* PlaceDecal(const V_Vector& at)
    {
        PlaceDecalCmd* pCmd = Run<PlaceDecalCmd>(at, kScorchDecalRow);
        return pCmd != nullptr ? Find<Editor_Decal>(pCmd->GetGUID()) : nullptr;
    }

    Editor_Effect* PlaceEffect(const V_Vector& at)
    {
        PlaceEffectCmd* pCmd = Run<PlaceEffectCmd>(at, kCampfireEffectRow);
        return pCmd != nullptr ? Find<Editor_Effect>(pCmd->GetGUID()) : nullptr;
    }

    static V_Color TintOf(const Editor_Object& object) { return object.GetModel()->GetColorData(0)->m_TintColor; }

    HintLog m_Hints;
};

std::function<void(Editor_Placeable&)> Rename(const char16_t* name)
{
    return [name](Editor_Placeable& item) { item.SetName(V_String(name)); };
}
} // namespace

// A name that differs only in letter case is another name: the pool gives up the old one and takes the new one, the
// object panel hears of it (18 for units, buildings and objects, 35 for effects and decals), and an object becomes
// mission-specific. Undo gives the old name back to item and pool, but leaves the object mission-specific.
TEST_F(ChangeCommands, RenameInOtherLetterCaseIsARename)
{
    Editor_Object* pRock = PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, V_Vector(4.5f, 4.5f, 2));
    Editor_Effect* pFire = PlaceEffect(V_Vector(8, 8, kMarkupGround));
    Editor_Decal* pScorch = PlaceDecal(V_Vector(12, 12, kMarkupGround));
    ASSERT_NE(pRock, nullptr);
    ASSERT_NE(pFire, nullptr);
    ASSERT_NE(pScorch, nullptr);
    ASSERT_FALSE(pRock->m_MissionSpecific);
    const struct
    {
        const char* what;
        Editor_Placeable* pItem;
        std::function<UndoableCmd*(const char16_t*)> rename;
        uintptr_t code;
    } cases[] = {
        {"object", pRock,
         [&](const char16_t* name) { return RunChange<Editor_Object>(pRock, Rename(name)); },
         PLACEABLE_CODE_OBJECT_RENAMED},
        {"effect", pFire,
         [&](const char16_t* name) { return RunChange<Editor_Effect>(pFire, Rename(name)); },
         PLACEABLE_CODE_ITEM_RENAMED},
        {"decal", pScorch,
         [&](const char16_t* name) { return RunChange<Editor_Decal>(pScorch, Rename(name)); },
         PLACEABLE_CODE_ITEM_RENAMED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t guid = c.pItem->GetGUID();
        const std::u16string oldName = NameOf(*c.pItem);
        std::u16string newName = oldName;
        for (char16_t& ch : newName)
            if (ch >= u'a' && ch <= u'z')
                ch = static_cast<char16_t>(ch - u'a' + u'A');
        ASSERT_NE(newName, oldName);
        const size_t poolSize = UsedNames().size();

        ASSERT_NE(c.rename(newName.c_str()), nullptr);
        EXPECT_EQ(NameOf(*Hub().FindItem(guid)), newName);
        EXPECT_TRUE(NameInUse(newName));
        EXPECT_FALSE(NameInUse(oldName));
        EXPECT_EQ(UsedNames().size(), poolSize);
        EXPECT_EQ(m_Hints.Codes(), std::vector<uintptr_t>{c.code});

        m_Hints.m_Hints.clear();
        Doc().Undo();
        EXPECT_EQ(NameOf(*Hub().FindItem(guid)), oldName);
        EXPECT_TRUE(NameInUse(oldName));
        EXPECT_FALSE(NameInUse(newName));
        EXPECT_EQ(UsedNames().size(), poolSize);
        EXPECT_EQ(m_Hints.Codes(), std::vector<uintptr_t>{c.code});

        Doc().Redo();
        EXPECT_EQ(NameOf(*Hub().FindItem(guid)), newName);
        EXPECT_TRUE(NameInUse(newName));
        Doc().Undo();
    }
    EXPECT_TRUE(pRock->m_MissionSpecific) << "undoing the rename does not take the mark back";
}

// Changing only the player of a unit or building moves it between the players' counts and puts on the new player's
// team colour; the name pool and the object panel are left alone. An object has neither count nor team colour.
// Undo moves both back.
TEST_F(ChangeCommands, PlayerChangeMovesCountAndTeamColourOnly)
{
    ASSERT_GE(Doc().m_NumEditorTeamColorDatas, 3u);
    Doc().m_Players[1].m_Color = 1;
    Doc().m_Players[3].m_Color = 2;
    const struct
    {
        const char* what;
        uint32_t kind;
        uint32_t row;
        bool counted;
    } cases[] = {
        {"unit", PLACEABLE_OBJECT_TYPE_UNIT, 0, true},
        {"building", PLACEABLE_OBJECT_TYPE_BUILDING, 0, true},
        {"object", PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, false},
    };
    float x = 0.5f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        x += 5.0f;
        Editor_Object* pItem = PlaceThroughCommand(c.kind, c.row, V_Vector(x, 6.5f, kMarkupGround), 1);
        ASSERT_NE(pItem, nullptr);
        const uint32_t guid = pItem->GetGUID();
        const auto count = [&](int32_t player)
        { return c.counted ? Hub().GetObjectTypeManager(c.kind)->GetPlayerCount(player) : 0u; };
        const uint32_t firstCount = count(1);
        const uint32_t thirdCount = count(3);
        const V_Color tintBefore = TintOf(*pItem);
        const std::vector<std::u16string> names = UsedNames();

        ASSERT_NE((RunChange<Editor_Object>(pItem, [](Editor_Object& o) { o.SetPlayer(3); })),
                  nullptr);
        pItem = Find<Editor_Object>(guid);
        EXPECT_EQ(pItem->GetPlayer(), 3);
        if (c.counted)
        {
            EXPECT_EQ(count(1), firstCount - 1);
            EXPECT_EQ(count(3), thirdCount + 1);
            EXPECT_EQ(TintOf(*pItem).GetPacked(), GetTeamColor(2).GetPacked());
        }
        else
            EXPECT_EQ(TintOf(*pItem).GetPacked(), tintBefore.GetPacked());
        EXPECT_EQ(UsedNames(), names);
        EXPECT_TRUE(m_Hints.Codes().empty());
        EXPECT_FALSE(pItem->m_MissionSpecific);

        Doc().Undo();
        EXPECT_EQ(pItem->GetPlayer(), 1);
        EXPECT_EQ(count(1), firstCount);
        EXPECT_EQ(count(3), thirdCount);
        EXPECT_EQ(TintOf(*pItem).GetPacked(), tintBefore.GetPacked());
    }
}

// The footprint of an impassable building goes where the change puts it and comes back with the undo: the tiles it
// left are passable again, and only the tiles it stands on are impassable.
TEST_F(ChangeCommands, UndoMovesTheImpassableFootprintBack)
{
    const V_Vector from(4.5f, 4.5f, kMarkupGround);
    const V_Vector to(11.5f, 10.5f, kMarkupGround);
    Editor_Object* pKeep = PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_BUILDING, 0, from);
    ASSERT_NE(pKeep, nullptr);
    ASSERT_TRUE(IsImpassable(V_TERRAIN_LAYER_TOP, from));
    ASSERT_FALSE(IsImpassable(V_TERRAIN_LAYER_TOP, to));

    ASSERT_NE((RunChange<Editor_Object>(pKeep, [&](Editor_Object& o) { o.SetPosition(to); })),
              nullptr);
    EXPECT_FALSE(IsImpassable(V_TERRAIN_LAYER_TOP, from));
    EXPECT_TRUE(IsImpassable(V_TERRAIN_LAYER_TOP, to));

    for (int cycle = 0; cycle < 2; ++cycle)
    {
        SCOPED_TRACE(cycle);
        Doc().Undo();
        EXPECT_TRUE(IsImpassable(V_TERRAIN_LAYER_TOP, from));
        EXPECT_FALSE(IsImpassable(V_TERRAIN_LAYER_TOP, to));
        Doc().Redo();
        EXPECT_FALSE(IsImpassable(V_TERRAIN_LAYER_TOP, from));
        EXPECT_TRUE(IsImpassable(V_TERRAIN_LAYER_TOP, to));
    }
}

// Opacity and priority reach the engine on every run: an effect keeps an opacity above 1 but its engine effect gets
// 1; a decal's engine decal takes its priority.
TEST_F(ChangeCommands, EngineValuesFollowUndoAndRedo)
{
    Editor_Effect* pFire = PlaceEffect(V_Vector(8, 8, kMarkupGround));
    Editor_Decal* pScorch = PlaceDecal(V_Vector(12, 12, kMarkupGround));
    ASSERT_NE(pFire, nullptr);
    ASSERT_NE(pScorch, nullptr);
    pFire->SetOpacity(0.5f);
    pScorch->SetPriority(20);

    ASSERT_NE((RunChange<Editor_Effect>(pFire, [](Editor_Effect& e) { e.SetOpacity(1.5f); })),
              nullptr);
    ASSERT_NE((RunChange<Editor_Decal>(pScorch, [](Editor_Decal& d) { d.SetPriority(90); })),
              nullptr);
    const auto expect = [&](float opacity, float engineOpacity, uint8_t priority)
    {
        EXPECT_EQ(pFire->GetOpacity(), opacity);
        ASSERT_NE(pFire->GetActualEffect(), nullptr);
        EXPECT_EQ(pFire->GetActualEffect()->m_Opacity, engineOpacity);
        EXPECT_EQ(pScorch->GetPriority(), priority);
        ASSERT_NE(pScorch->GetActualDecal(), nullptr);
        EXPECT_EQ(pScorch->GetActualDecal()->m_Priority, priority);
    };
    expect(1.5f, 1.0f, 90);
    Doc().Undo();
    Doc().Undo();
    expect(0.5f, 0.5f, 20);
    Doc().Redo();
    Doc().Redo();
    expect(1.5f, 1.0f, 90);
}

// A delete and its undo give the item a new engine handle, and the old one goes back to its pool, where another
// user may take it. Undoing and redoing a change made before the delete leaves the item its new handle.
TEST_F(ChangeCommands, UndoAfterDeleteAndUndoKeepsTheNewEngineHandles)
{
    Editor_Object* pKeep = PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_BUILDING, 0, V_Vector(4.5f, 4.5f, 2));
    Editor_Effect* pFire = PlaceEffect(V_Vector(8, 8, kMarkupGround));
    Editor_Decal* pScorch = PlaceDecal(V_Vector(12, 12, kMarkupGround));
    ASSERT_NE(pKeep, nullptr);
    ASSERT_NE(pFire, nullptr);
    ASSERT_NE(pScorch, nullptr);
    ASSERT_NE(pKeep->GetObjectDecal(), nullptr);
    // The items are found by GUID once deleted: the pointers above go with them.
    const uint32_t keep = pKeep->GetGUID(), fire = pFire->GetGUID(), scorch = pScorch->GetGUID();
    const struct
    {
        const char* what;
        std::function<bool()> change;
        std::function<bool()> remove;
        // The handle the live item of the GUID holds.
        std::function<const void*()> handle;
        // Takes a handle from the item's pool, and gives it back.
        std::function<const void*()> take;
        std::function<void(const void*)> giveBack;
    } cases[] = {
        {"building",
         [&] { return RunChange<Editor_Object>(pKeep, Rename(u"Gate Keep")) != nullptr; },
         [&] { return RunDelete<DeleteObjectCmd>(pKeep) != nullptr; },
         [&]() -> const void* { return Find<Editor_Object>(keep)->GetObjectDecal(); },
         [&]() -> const void* { return Doc().m_ObjectDecalManager.CreateDecal(0); },
         [&](const void* h) { Doc().m_ObjectDecalManager.RemoveDecal(static_cast<HVDECAL>(const_cast<void*>(h))); }},
        {"effect",
         [&] { return RunChange<Editor_Effect>(pFire, Rename(u"Camp Fire")) != nullptr; },
         [&] { return RunDelete<DeleteEffectCmd>(pFire) != nullptr; },
         [&]() -> const void* { return Find<Editor_Effect>(fire)->GetEngineEffect(); },
         [&]() -> const void* { return Hub().m_EffectManager.CreateEngineEffect(kCampfireEffectRow); },
         [&](const void* h)
         { Doc().m_EffectManager.RemoveEffect(static_cast<V_EffectManager::EffectNode>(const_cast<void*>(h))); }},
        {"decal",
         [&] { return RunChange<Editor_Decal>(pScorch, Rename(u"Camp Scorch")) != nullptr; },
         [&] { return RunDelete<DeleteDecalCmd>(pScorch) != nullptr; },
         [&]() -> const void* { return Find<Editor_Decal>(scorch)->GetEngineDecal(); },
         [&]() -> const void* { return Doc().m_DecalManager.CreateDecal(0); },
         [&](const void* h) { Doc().m_DecalManager.RemoveDecal(static_cast<HVDECAL>(const_cast<void*>(h))); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const EnginePoolCounts pools = PoolCounts();
        ASSERT_TRUE(c.change());
        ASSERT_TRUE(c.remove());
        // Whoever takes a handle now is handed the one the deleted item gave back.
        const void* pTaken = c.take();
        ASSERT_NE(pTaken, nullptr);
        Doc().Undo();
        const void* pRenewed = c.handle();
        ASSERT_NE(pRenewed, nullptr);
        ASSERT_NE(pRenewed, pTaken);

        Doc().Undo();
        EXPECT_EQ(c.handle(), pRenewed);
        Doc().Redo();
        EXPECT_EQ(c.handle(), pRenewed);
        c.giveBack(pTaken);
        EXPECT_TRUE(PoolCounts() == pools);
    }
}
