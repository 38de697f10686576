// The join object dialog on the running editor: which joints and types it offers for the selection, three types
// added at a doorway joint as three history steps, a joint off the map refused, and "Exit" selecting the parent.

#include "EditorShellFixture.h"
#include "PostObjects.h"

#include "editor/objects/JoinObjectDialog.h"
#include "editor/resources/ControlDialogResources.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using MfcTest::Pump;
using MfcTest::SaveScreen;

namespace
{
// The tests' Objects rows: a room whose model has three doorway joints, a banner without joints, and three
// joinable types.
constexpr uint32_t kRoomRow = 0;
constexpr uint32_t kBannerRow = 1;
const char16_t* const kJoinableNames[] = {u"Lamp", u"Chain", u"Hook"};
// The room model's west doorway stands 2 units west of its origin.
constexpr float kWestDoorwayOffset = 2.0f;

EditorObjectData Row(const char16_t* name, uint32_t modelID, bool joinable)
{
    EditorObjectData row;
    row.m_Name = name;
    row.m_EnumName = u"OBJECT_JOIN_TEST";
    row.m_IsPresent = true;
    row.m_ModelID = modelID;
    row.m_IsJoinable = joinable;
    return row;
}

std::set<std::u16string> Texts(const CListBox& list)
{
    std::set<std::u16string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CString text;
        list.GetText(i, text);
        texts.insert(text.GetString());
    }
    return texts;
}

class JoinObjectDialogTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        m_pDoc->m_MaxHistorySize = 100000;
        std::vector<EditorObjectData> rows = {Row(u"Crypt Room", SampleModelArchives::kDungeonRoomModelID, false),
                                              Row(u"Banner", SampleModelArchives::kBannerModelID, false)};
        for (const char16_t* name : kJoinableNames)
            rows.push_back(Row(name, SampleModelArchives::kBannerModelID, true));
        Hub().m_ObjectManager.SetTypeData(rows);
    }

    Editor_PlaceableObjectsManager& Hub() { return m_pDoc->m_EditorObjectManager; }

    Editor_Object* Place(uint32_t row, float x, float y)
    {
        Editor_Object* pObject = Hub().BuildRowObject(row, m_pDoc->TakeNextGUID(), 0, V_TERRAIN_LAYER_TOP);
        EXPECT_NE(pObject, nullptr);
        if (pObject == nullptr)
            return nullptr;
        pObject->SetPosition(V_Vector(x, y, m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y)));
        Hub().AddObject(pObject);
        return pObject;
    }

    void Select(const std::vector<Editor_Placeable*>& items)
    {
        Hub().ClearSelection();
        for (Editor_Placeable* pItem : items)
            Hub().SelectItem(pItem);
    }

    // The dialog run modally as the objects panel runs it; the action works it while it shows.
    void RunDialog(const std::function<void(CJoinObjectDialog&)>& action)
    {
        CJoinObjectDialog dialog(m_pDoc, g_pMainFrame);
        AfxRunWhenModal(
            [&](CWnd*)
            {
                Pump();
                action(dialog);
                if (dialog.GetSafeHwnd() != nullptr)
                    dialog.EndDialog(IDCANCEL);
            });
        dialog.DoModal();
    }

    // Chooses the joint list's entry, with the notification the dialog acts on.
    static void ChooseJoint(CJoinObjectDialog& dialog, const char16_t* joint)
    {
        const int index = dialog.m_JointList.FindStringExact(-1, joint);
        ASSERT_GE(index, 0) << VorneTest::ToUtf8(joint);
        dialog.m_JointList.SetCurSel(index);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOINTLIST, LBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(dialog.m_JointList.m_hWnd));
    }

    static void ChooseAllTypes(CJoinObjectDialog& dialog)
    {
        for (int i = 0; i < dialog.m_ObjectList.GetCount(); ++i)
            dialog.m_ObjectList.SetSel(i, TRUE);
    }

    std::vector<std::u16string> HistoryLabels() const
    {
        std::vector<std::u16string> labels;
        const auto* node = m_pDoc->m_History.GetHeadNode();
        for (node = node != nullptr ? node->next : nullptr; node != nullptr; node = node->next)
            labels.emplace_back(node->element->m_Name.GetBuffer());
        return labels;
    }

    CMedDoc* m_pDoc = nullptr;
};
} // namespace

// Unless one object is selected the lists stay empty; an object's model without connection joints offers only its
// origin; a room's doorway joints (bit 27, a connector of the JointFlags table) are offered with the origin.
TEST_F(JoinObjectDialogTest, TheJointsOfferedFollowTheSelection)
{
    Editor_Object* pRoom = Place(kRoomRow, 30.0f, 30.0f);
    Editor_Object* pBanner = Place(kBannerRow, 20.0f, 20.0f);
    Editor_Object* pUnit = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_UNIT, 40.0f, 20.0f);
    const std::set<std::u16string> none;
    const std::set<std::u16string> types(std::begin(kJoinableNames), std::end(kJoinableNames));
    const struct
    {
        const char* what;
        std::vector<Editor_Placeable*> selection;
        std::set<std::u16string> joints;
        std::set<std::u16string> types;
    } cases[] = {
        {"two items", {pRoom, pBanner}, none, none},
        {"a unit", {pUnit}, none, none},
        {"a model without connection joints", {pBanner}, {u"Origin"}, types},
        {"a room", {pRoom}, {u"Origin", u"east", u"west", u"north"}, types},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(c.selection);
        RunDialog(
            [&](CJoinObjectDialog& dialog)
            {
                EXPECT_EQ(Texts(dialog.m_JointList), c.joints);
                EXPECT_EQ(Texts(dialog.m_ObjectList), c.types);
                EXPECT_TRUE(Texts(dialog.m_AttachedList).empty());
                if (!c.joints.empty())
                    EXPECT_FALSE(dialog.m_ObjectList.IsWindowEnabled()) << "until a joint is chosen";
            });
    }
}

// Three types added at the east doorway are three Join Object steps, listed as attached there; the west doorway of a
// room at the map's edge lies off the map: the message, and no new line once the list is refilled. "Exit" leaves
// only the parent selected.
TEST_F(JoinObjectDialogTest, AddingJoinsEachTypeAsItsOwnStepAndExitSelectsTheParent)
{
    Editor_Object* pRoom = Place(kRoomRow, 1.0f, 30.0f);
    ASSERT_LT(pRoom->GetPosition().x - kWestDoorwayOffset, 0.0f);
    Select({pRoom});
    VorneTest::ExpectBox(u"Error", u"This object cannot be placed because it would extend outside of the map "
                                       u"boundaries",
                         IDOK);
    RunDialog(
        [&](CJoinObjectDialog& dialog)
        {
            ChooseJoint(dialog, u"east");
            EXPECT_TRUE(dialog.m_ObjectList.IsWindowEnabled());
            ChooseAllTypes(dialog);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOINADD, BN_CLICKED), 0);
            EXPECT_EQ(HistoryLabels(), (std::vector<std::u16string>{u"Join Object", u"Join Object", u"Join Object"}));
            EXPECT_EQ(Texts(dialog.m_AttachedList),
                      (std::set<std::u16string>{u"Lamp 0", u"Chain 0", u"Hook 0"}));
            Pump();
            SaveScreen("editor-join-object");

            // The origin has none of them.
            ChooseJoint(dialog, u"Origin");
            EXPECT_TRUE(Texts(dialog.m_AttachedList).empty());

            ChooseJoint(dialog, u"west");
            dialog.m_ObjectList.SetSel(-1, FALSE);
            dialog.m_ObjectList.SetSel(dialog.m_ObjectList.FindStringExact(-1, u"Lamp"), TRUE);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOINADD, BN_CLICKED), 0);
            EXPECT_EQ(HistoryLabels().size(), 3u) << "nothing recorded";
            EXPECT_TRUE(Texts(dialog.m_AttachedList).empty());

            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());
    ASSERT_EQ(Hub().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Hub().GetSelectedItems().GetHeadNode()->element, pRoom);
    size_t atEast = 0;
    for (auto* node = pRoom->GetJoins().GetHeadNode(); node != nullptr; node = node->next)
        atEast += node->element.m_JointIndex == 1 ? 1 : 0;
    EXPECT_EQ(atEast, 3u);
}
