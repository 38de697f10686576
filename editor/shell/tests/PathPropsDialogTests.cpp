// The path and node property dialogs: slider positions and values, the node dialogs' sliders, Defaults and roll on
// paths of one and of two nodes, and the path dialogs' velocity basis, name check, total time and Default Velocity.

#include "EditorShellFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/paths/CameraPathNodePropsDlg.h"
#include "editor/paths/CameraPathPropsDlg.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_UnitMovementPath.h"
#include "editor/paths/UnitMovementPathNodePropsDlg.h"
#include "editor/paths/UnitMovementPathPropsDlg.h"
#include "editor/resources/PathResources.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <memory>
#include <vector>

using MfcTest::Pump;
using ShellDialog::DialogText;
using ShellDialog::Press;

namespace
{
// A camera path of the given number of nodes; the nodes are the test's to free.
struct TestCameraPath
{
    // Nodes stand 10 apart along x: for two nodes the eyes are at (0, 0, 5) and (10, 0, 5), and
    // the targets at (0, 10, 0) and (10, 10, 0).
    explicit TestCameraPath(int numNodes)
    {
        for (int i = 0; i < numNodes; ++i)
        {
            m_Nodes.push_back(std::make_unique<Editor_CameraPathNode>());
            m_Nodes.back()->m_Eye = V_Vector(10.0f * static_cast<float>(i), 0, 5);
            m_Nodes.back()->m_Target = V_Vector(10.0f * static_cast<float>(i), 10, 0);
            m_Nodes.back()->m_ScriptName = V_String(i == 0 ? u"CPNode 0" : u"CPNode 1");
            // The path's list gets a plain pointer; m_Nodes keeps the ownership.
            m_Path.m_NodeList.AddTail(m_Nodes.back().get());
        }
        m_Path.m_ScriptName = V_String(u"Camera Path 0");
        // The splines are built from the node list, so this waits until all nodes are in. The
        // dirty flag is cleared last, so that a set flag in a test comes from the test's own edit.
        m_Path.RebuildSplines(true);
        m_Path.m_IsDirty = false;
    }
    // Members are destroyed in reverse order, the nodes before the path. Emptying the list first
    // keeps the path from being destroyed while it still points at freed nodes.
    ~TestCameraPath() { m_Path.m_NodeList.RemoveAll(); }

    Editor_CameraPath m_Path;
    std::vector<std::unique_ptr<Editor_CameraPathNode>> m_Nodes;
};

// The unit movement counterpart of TestCameraPath, with the same ownership: the path borrows the
// nodes, m_Nodes frees them, and the list must be emptied first. Its nodes have one position each
// instead of an eye and a target.
struct TestUnitPath
{
    explicit TestUnitPath(int numNodes)
    {
        for (int i = 0; i < numNodes; ++i)
        {
            m_Nodes.push_back(std::make_unique<Editor_UnitMovementPathNode>());
            m_Nodes.back()->m_Position = V_Vector(10.0f * static_cast<float>(i), 0, 0);
            m_Path.m_NodeList.AddTail(m_Nodes.back().get());
        }
        m_Path.RebuildSplines(true);
        m_Path.m_IsDirty = false;
    }
    ~TestUnitPath() { m_Path.m_NodeList.RemoveAll(); }

    Editor_UnitMovementPath m_Path;
    std::vector<std::unique_ptr<Editor_UnitMovementPathNode>> m_Nodes;
};

// Runs the two node dialogs as tool windows without starting the editor. A test attaches a dialog
// to a path and one of its nodes, then moves sliders or types a roll through the helpers, which
// send the messages the controls would send, and reads the result from the node, the path's dirty
// flag and the controls.
class NodePropsDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        // No editor is started here to register the resources, so it is done before the dialogs
        // are created.
        RegisterEditorResources();
        ASSERT_TRUE(m_Camera.CreateToolWindow());
        ASSERT_TRUE(m_Unit.CreateToolWindow());
        m_Camera.ShowWindow(SW_SHOW);
        Pump();
    }

    void TearDown() override
    {
        m_Camera.DestroyWindow();
        m_Unit.DestroyWindow();
        Pump();
    }

    // A slider moved to a position by the user: the position, then its scroll message to the dialog.
    static void Slide(CPathNodePropsDlg& dialog, UINT id, int position)
    {
        auto* pSlider = static_cast<CSliderCtrl*>(dialog.GetDlgItem(static_cast<int>(id)));
        ASSERT_NE(pSlider, nullptr);
        pSlider->SetPos(position);
        // SetPos moves the thumb without telling the parent. The dialog learns of the move from
        // this message, which names the slider by its window handle.
        dialog.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                           reinterpret_cast<LPARAM>(pSlider->m_hWnd));
    }

    static int SliderPos(CPathNodePropsDlg& dialog, UINT id)
    {
        return static_cast<CSliderCtrl*>(dialog.GetDlgItem(static_cast<int>(id)))->GetPos();
    }

    // Roll typed into its edit and the edit left.
    static void TypeRoll(CPathNodePropsDlg& dialog, const char16_t* text)
    {
        dialog.SetDlgItemText(IDC_NODEPROPS_ROLL, text);
        // Setting the text alone is not the end of an edit; the roll is taken when the edit
        // reports that it has lost the focus.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NODEPROPS_ROLL, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_NODEPROPS_ROLL)->m_hWnd));
    }

    CCameraPathNodePropsDlg m_Camera;
    CUnitMovementPathNodePropsDlg m_Unit;
};
} // namespace

// The scale is upside down: position 0 is 1, the middle 50 is 0 and position 100 is -1, so value =
// (50 - position) / 50. Position 25 gives 25 / 50 = 0.5, and 51 gives -1 / 50 = -0.02.
TEST(PathNodeSliders, PositionsAndValuesAreEachOthersInverse)
{
    struct Case
    {
        int position;
        float value;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{50, 0.0f}, Case{100, -1.0f}, Case{25, 0.5f}, Case{51, -0.02f}})
    {
        EXPECT_NEAR(CPathNodePropsDlg::GetSliderValue(c.position), c.value, 1e-6f) << c.position;
        EXPECT_EQ(CPathNodePropsDlg::GetSliderPosition(c.value), c.position) << c.value;
    }
    // The round trip is tried at each whole position, because a value such as -0.02 has no exact
    // float and a conversion that cut off instead of rounding could land one position away.
    for (int position = 0; position <= 100; ++position)
        EXPECT_EQ(CPathNodePropsDlg::GetSliderPosition(CPathNodePropsDlg::GetSliderValue(position)), position);
    // 3 is taken as 1, the top position 0, and -7 as -1, the bottom position 100.
    EXPECT_EQ(CPathNodePropsDlg::GetSliderPosition(3.0f), 0) << "kept within [-1, 1]";
    EXPECT_EQ(CPathNodePropsDlg::GetSliderPosition(-7.0f), 100);
}

TEST_F(NodePropsDialogTest, SlidersShapeTheNodeOfAPathOfTwoNodesAndNotOfOne)
{
    TestCameraPath single(1);
    m_Camera.Attach(&single.m_Path, single.m_Nodes[0].get());
    EXPECT_EQ(VorneTest::ToUtf8(DialogText(&m_Camera, IDC_NODEPROPS_NAME).GetString()), "CPNode 0");
    // The path has a single node, so the slider's move must reach neither the node nor the dirty
    // flag.
    Slide(m_Camera, IDC_NODEPROPS_EYETENSION, 25);
    EXPECT_EQ(single.m_Nodes[0]->m_EyeTension, 0.0f);
    EXPECT_FALSE(single.m_Path.m_IsDirty);
    // The refresh sets the sliders from the node again; its tension is still 0, which is position
    // 50.
    m_Camera.UpdateControls();
    EXPECT_EQ(SliderPos(m_Camera, IDC_NODEPROPS_EYETENSION), 50) << "snaps back at the refresh";

    TestCameraPath pair(2);
    // Set before Attach, which fills the sliders from the node: 50 + 0.3 * 50 = 65.
    pair.m_Nodes[1]->m_TargetBias = -0.3f;
    m_Camera.Attach(&pair.m_Path, pair.m_Nodes[1].get());
    EXPECT_EQ(SliderPos(m_Camera, IDC_NODEPROPS_TARGETBIAS), 65);
    struct Case
    {
        UINT slider;
        int position;
        // A pointer to member lets one loop check a different field of the node for each slider.
        float Editor_CameraPathNode::*field;
        float value;
    };
    const Case cases[] = {
        {IDC_NODEPROPS_EYETENSION, 0, &Editor_CameraPathNode::m_EyeTension, 1.0f},
        {IDC_NODEPROPS_EYECONTINUITY, 25, &Editor_CameraPathNode::m_EyeContinuity, 0.5f},
        {IDC_NODEPROPS_EYEBIAS, 51, &Editor_CameraPathNode::m_EyeBias, -0.02f},
        {IDC_NODEPROPS_TARGETTENSION, 100, &Editor_CameraPathNode::m_TargetTension, -1.0f},
        {IDC_NODEPROPS_TARGETCONTINUITY, 40, &Editor_CameraPathNode::m_TargetContinuity, 0.2f},
        {IDC_NODEPROPS_TARGETBIAS, 50, &Editor_CameraPathNode::m_TargetBias, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slider);
        // Cleared on each pass, so that every slider has to mark the path by itself.
        pair.m_Path.m_IsDirty = false;
        Slide(m_Camera, c.slider, c.position);
        EXPECT_NEAR((*pair.m_Nodes[1]).*c.field, c.value, 1e-6f);
        EXPECT_TRUE(pair.m_Path.m_IsDirty);
        EXPECT_EQ(pair.m_Nodes[0]->m_EyeTension, 0.0f) << "the other node stays";
    }

    // Defaults: the group's sliders to the middle and its values to 0, the other group as it was.
    m_Camera.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NODEPROPS_EYEDEFAULTS, BN_CLICKED));
    for (UINT id : {IDC_NODEPROPS_EYETENSION, IDC_NODEPROPS_EYECONTINUITY, IDC_NODEPROPS_EYEBIAS})
        EXPECT_EQ(SliderPos(m_Camera, id), 50);
    EXPECT_EQ(pair.m_Nodes[1]->m_EyeTension, 0.0f);
    EXPECT_EQ(pair.m_Nodes[1]->m_EyeContinuity, 0.0f);
    EXPECT_EQ(pair.m_Nodes[1]->m_EyeBias, 0.0f);
    // Still the -1 that the table's slide to 100 gave it: the eye group's Defaults must not touch
    // the target group.
    EXPECT_NEAR(pair.m_Nodes[1]->m_TargetTension, -1.0f, 1e-6f);
    m_Camera.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NODEPROPS_TARGETDEFAULTS, BN_CLICKED));
    EXPECT_EQ(pair.m_Nodes[1]->m_TargetTension, 0.0f);
    EXPECT_EQ(SliderPos(m_Camera, IDC_NODEPROPS_TARGETTENSION), 50);
    // The dialog belongs to the fixture and outlives this test's paths, so it lets go of the pair
    // before that is destroyed.
    m_Camera.Detach();
}

// Both dialogs have the roll edit, but only the camera node takes the value. The unit dialog keeps
// the 15 to itself and leaves its node and path alone.
TEST_F(NodePropsDialogTest, ARollOfFifteenGoesToACameraNodeAndMarksItsPathButNotToAUnitNode)
{
    TestCameraPath camera(2);
    m_Camera.Attach(&camera.m_Path, camera.m_Nodes[0].get());
    TypeRoll(m_Camera, u"15");
    EXPECT_EQ(camera.m_Nodes[0]->m_Roll, 15.0f);
    EXPECT_TRUE(camera.m_Path.m_IsDirty);
    EXPECT_EQ(VorneTest::ToUtf8(DialogText(&m_Camera, IDC_NODEPROPS_ROLL).GetString()), "15");
    TypeRoll(m_Camera, u"");
    EXPECT_EQ(camera.m_Nodes[0]->m_Roll, 0.0f) << "empty reads 0";
    // The other direction, from value to edit: the text is as short as the number allows, "2.5"
    // and above "15", without trailing zeros.
    m_Camera.SetRoll(2.5f);
    EXPECT_EQ(VorneTest::ToUtf8(DialogText(&m_Camera, IDC_NODEPROPS_ROLL).GetString()), "2.5");

    TestUnitPath unit(2);
    // A tension other than 0 lets the checks below tell a node left alone from one reset, and
    // gives Defaults something to clear.
    unit.m_Nodes[0]->m_Tension = 0.5f;
    m_Unit.Attach(&unit.m_Path, unit.m_Nodes[0].get());
    const Editor_UnitMovementPathNode before = *unit.m_Nodes[0];
    TypeRoll(m_Unit, u"15");
    EXPECT_EQ(m_Unit.m_Roll, 15.0f);
    EXPECT_EQ(unit.m_Nodes[0]->m_Tension, before.m_Tension);
    EXPECT_FALSE(unit.m_Path.m_IsDirty);
    // Its three sliders do shape the node.
    Slide(m_Unit, IDC_NODEPROPS_EYEBIAS, 75);
    // Position 75 is (50 - 75) / 50 = -0.5.
    EXPECT_NEAR(unit.m_Nodes[0]->m_Bias, -0.5f, 1e-6f);
    EXPECT_TRUE(unit.m_Path.m_IsDirty);
    m_Unit.OnDefaults();
    EXPECT_EQ(unit.m_Nodes[0]->m_Tension, 0.0f);
    EXPECT_EQ(unit.m_Nodes[0]->m_Bias, 0.0f);

    // Detached, Defaults changes only the dialog.
    m_Unit.Detach();
    // Moves the tension off the middle first; it was already at 50 after the earlier Defaults, so
    // the check below would otherwise prove nothing.
    m_Unit.SetTension(1.0f);
    m_Unit.OnDefaults();
    EXPECT_EQ(m_Unit.m_Positions[0], 50);
}

// The checks on the open dialog run inside the callback, while DoModal is waiting; what OK leaves
// behind in the dialog and the name pool is checked after it returns.
TEST_F(EditorShellTest, PathDialogsKeepOneVelocityBasisAndRefuseANameInUse)
{
    ASSERT_TRUE(StartEditor());
    TestCameraPath camera(2);
    V_Pool<V_String> names(8, 8);
    names.Add(V_String(u"Taken"), false);

    CCameraPathPropsDlg dialog;
    // The dialog's fields are its input and are filled before DoModal, since the controls are
    // already set from them when the callback runs.
    dialog.m_pCamPath = &camera.m_Path;
    dialog.m_ScriptName = u"Camera Path 0";
    dialog.m_TotalTime = 4000;
    dialog.m_pNamePool = &names;
    dialog.m_VelocityBasedOnEye = 1;
    dialog.m_VelocityBasedOnTarget = 0;
    dialog.m_EyeColor = V_Color(1, 0, 0, 1);
    dialog.m_TargetColor = V_Color(0, 0, 1, 1);
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            auto checked = [&](UINT id) { return wnd->IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; };
            EXPECT_TRUE(checked(IDC_PATHPROPS_EYEBASED));
            EXPECT_FALSE(checked(IDC_PATHPROPS_TARGETBASED));
            struct Click
            {
                UINT box;
                bool eye, target;
            };
            // The clicks build on each other: turning target on turns eye off, turning target off
            // brings eye back, and turning eye off brings target back. One basis is in force after
            // each click, never both or none.
            for (const Click& click :
                 {Click{IDC_PATHPROPS_TARGETBASED, false, true}, Click{IDC_PATHPROPS_TARGETBASED, true, false},
                  Click{IDC_PATHPROPS_EYEBASED, false, true}})
            {
                // The box is turned over by hand before Press, so that the dialog's handler finds
                // it in its new state, as after a mouse click.
                wnd->CheckDlgButton(static_cast<int>(click.box),
                                    wnd->IsDlgButtonChecked(static_cast<int>(click.box)) == BST_CHECKED ? BST_UNCHECKED
                                                                                                        : BST_CHECKED);
                Press(wnd, static_cast<int>(click.box));
                EXPECT_EQ(checked(IDC_PATHPROPS_EYEBASED), click.eye);
                EXPECT_EQ(checked(IDC_PATHPROPS_TARGETBASED), click.target);
                EXPECT_EQ(dialog.m_VelocityBasedOnEye != 0, click.eye);
                EXPECT_EQ(dialog.m_VelocityBasedOnTarget != 0, click.target);
            }
            // A name in use keeps the dialog open.
            VorneTest::ExpectBox(u"ZYNEditor", u"Taken is already being used, please enter another.", IDOK);
            // The message box comes up during the Press below, so its answer has to be queued
            // before.
            wnd->SetDlgItemText(IDC_PATHPROPS_NAME, u"Taken");
            Press(wnd, IDOK);
            EXPECT_TRUE(wnd->IsWindowVisible());
            // Its own name passes (the panel took it out of the pool); a time of 0 is 1 ms.
            wnd->SetDlgItemText(IDC_PATHPROPS_NAME, u"Camera Path 0");
            wnd->SetDlgItemText(IDC_PATHPROPS_TOTALTIME, u"0");
            Pump();
            MfcTest::SaveScreen("camera_path_props");
            Press(wnd, IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // An expected box that never appeared would still be listed here, so this proves that the name
    // in use was really refused.
    EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());
    EXPECT_EQ(dialog.m_TotalTime, 1);
    uint32_t index = 0;
    EXPECT_TRUE(names.Find(V_String(u"Camera Path 0"), index)) << "the accepted name joins the pool";
    // The dialog drops the pool when it is accepted; the pool itself belongs to the test and is
    // used again below.
    EXPECT_EQ(dialog.m_pNamePool, nullptr);
    EXPECT_EQ(dialog.m_EyeColorSwatch.GetColor().GetRed(), 255);

    // Opened without a name: no check at all, even for a name in use.
    CUnitMovementPathPropsDlg unitDialog;
    TestUnitPath unit(2);
    // m_ScriptName is left unset, which is what turns the name check off. The pool still holds
    // "Taken" and no message box is queued, so the name must go through without a question.
    unitDialog.m_pCamPath = &unit.m_Path;
    unitDialog.m_pNamePool = &names;
    unitDialog.m_TotalTime = 2000;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            wnd->SetDlgItemText(IDC_PATHPROPS_NAME, u"Taken");
            Press(wnd, IDOK);
        });
    EXPECT_EQ(unitDialog.DoModal(), IDOK);
    EXPECT_EQ(VorneTest::ToUtf8(unitDialog.m_ScriptName.GetString()), "Taken");
}

// Default Velocity acts on the path itself at once, not only on the dialog's control, so Cancel
// does not bring the former curve back.
TEST_F(EditorShellTest, DefaultVelocityStaysOnThePathAfterCancel)
{
    ASSERT_TRUE(StartEditor());
    TestCameraPath camera(2);
    // A reference to the path's own spline, so the checks after the dialog closes see what the
    // dialog did to the path.
    V_VectorSpline& velocity = camera.m_Path.m_VelocitySpline;
    velocity.Reset();
    // Three points, because the default curve has two: the count alone tells which of them is in
    // place.
    for (const V_Vector& point : {V_Vector(0, 0, 0), V_Vector(0.5f, 0.1f, 0), V_Vector(1, 1, 0)})
        velocity.AddControlPoint(point);
    velocity.ComputeTangents(true);

    CCameraPathPropsDlg dialog;
    dialog.m_pCamPath = &camera.m_Path;
    dialog.m_ScriptName = u"Camera Path 0";
    dialog.m_TotalTime = 3000;
    // The control works on a spline of its own, so the path's and the control's point counts are
    // checked separately.
    dialog.m_VelocityCtrl.m_VelocitySpline = velocity;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            EXPECT_EQ(dialog.m_VelocityCtrl.m_pPathSpline, &camera.m_Path.m_EyeSpline);
            EXPECT_EQ(dialog.m_VelocityCtrl.m_VelocitySpline.GetNumControlPoints(), 3u);
            Press(wnd, IDC_PATHPROPS_DEFAULTVELOCITY);
            EXPECT_EQ(dialog.m_VelocityCtrl.m_VelocitySpline.GetNumControlPoints(), 2u);
            Press(wnd, IDCANCEL);
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Asserted rather than expected, because the next line reads the point at index 1. That point
    // is the curve's end, with y at 1.
    ASSERT_EQ(velocity.GetNumControlPoints(), 2u);
    EXPECT_EQ(velocity.GetControlPointData(velocity.GetControlPoint(1))->m_Position.y, 1.0f);
}
