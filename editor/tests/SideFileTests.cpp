/*
 * Takes the markers, camera paths, sounds and camera boundaries of a level out to side files and
 * back in through the document's own export and import. The fixture answers the file dialog with a
 * path the test has chosen and records each request, while message boxes are announced before the
 * call that raises them. A round trip places items, chooses a file, exports, announces the answer,
 * imports and compares. Other tests write the file themselves, from hand-filled records or cut
 * bytes. They check that damaged records are skipped, that broken files change nothing, and that
 * failed exports keep the old file.
 */
#include "FileSystemFaults.h"
#include "MarkupFixture.h"
#include "Win32TestFolder.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/MedSideFile.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_CameraPathNode.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/dialogs/CFileDialog.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// vector and no error, so a missing file shows up as a difference in content.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cuts an existing file to nothing first, so afterwards it holds exactly the given bytes, also
// when they are fewer than before. An empty vector leaves an empty file, which one of the damage
// cases relies on.
void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A multiset, since two items of one name must count as two entries, while the order in which the
// pool holds them should not matter to a comparison.
std::multiset<std::u16string> PoolNames(V_Pool<V_String>& pool)
{
    std::multiset<std::u16string> names;
    for (uint32_t i = 0; i < pool.GetSize(); ++i)
        names.insert(Text(pool[i]));
    return names;
}

// Stands in for the user at the file dialog and the message boxes. A test names the file with
// Choose, announces the boxes it expects and then calls the document's export or import. The
// chosen path stays until it is replaced, so an export followed directly by an import works on the
// same file.
class SideFiles : public MarkupFixture
{
protected:
    void SetUp() override
    {
        MarkupFixture::SetUp();
        // Replacing the markers deletes them through their commands, which the 3D view's document runs.
        GiveRasterView();
        AfxSetFileDialogAnswer(
            [this](const AfxFileDialogRequest& request, std::string& nativePath)
            {
                // Recorded before the answer is worked out, so a cancelled dialog leaves its
                // request here too.
                m_Asked.push_back(request);
                nativePath = m_Chosen;
                // False is the answer of a cancelled dialog, and that is what the tests get as
                // long as no file has been chosen.
                return !m_Chosen.empty();
            });
    }

    void TearDown() override
    {
        // The installed answer captures this and lives outside the fixture. It has to go before
        // the fixture does, or a dialog opened later would call into a destroyed object.
        AfxSetFileDialogAnswer(nullptr);
        MarkupFixture::TearDown();
    }

    // The file the next dialogs choose.
    void Choose(const char16_t* name) { m_Chosen = Win32ToNativePath(m_Folder.Path(name)); }

    // The wording is taken from MedSideFile and not spelled out, so a test pins the kind, the two
    // buttons and the answer. Call it before the import, which asks while it runs. Yes removes the
    // items of that kind already in the level, no keeps them beside the imported ones.
    void ExpectQuestion(MedSideFileKind kind, int answer)
    {
        VorneTest::ExpectBox(u"ZYNEditor", MedSideFile::Question(kind), answer, MB_YESNO);
    }

    std::multiset<std::u16string> MarkerNames()
    {
        V_Pool<V_String> pool(4, 4);
        Doc().CollectMarkerNames(pool);
        return PoolNames(pool);
    }

    // The manager is asked for its count one type at a time, so the total is summed here; a marker
    // left behind shows up whatever its type.
    uint32_t NumMarkers()
    {
        uint32_t count = 0;
        for (uint32_t type = 0; type < Doc().m_MarkerManager.GetNumMarkerTypes(); ++type)
            count += Doc().m_MarkerManager.GetNumMarkersOfType(type);
        return count;
    }

    // The GUID is the test's own choice, so a marker can be looked up by a known number later. The
    // check is an EXPECT because ASSERT returns without a value, which does not compile in a
    // function that returns a pointer; the callers assert on the result instead.
    Editor_Marker* PlaceMarker(uint32_t type, uint32_t guid, const V_Vector& position)
    {
        Editor_Marker* pMarker = Doc().m_MarkerManager.CreateMarker(type, guid);
        EXPECT_NE(pMarker, nullptr);
        if (pMarker)
        {
            pMarker->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
            pMarker->SetPosition(position);
        }
        return pMarker;
    }

    // A marker file written from records made by hand: one waypoint per name ID, and the table's names.
    void WriteMarkerFile(const std::vector<uint32_t>& nameIDs, const std::vector<const char16_t*>& names)
    {
        Level storage;
        // A raw pointer carries no length, so m_NumMarkers has to be set to the same size as the
        // array.
        storage.m_pMarkerDataVersion2 =
            V_NewArray<MarkerData>(static_cast<uint32_t>(nameIDs.size()), V_THIS_FILE, __LINE__);
        storage.m_NumMarkers = static_cast<uint32_t>(nameIDs.size());
        for (size_t i = 0; i < nameIDs.size(); ++i)
        {
            MarkerData& record = storage.m_pMarkerDataVersion2[i];
            record.m_TypeIndex = 1;
            record.m_NameID = nameIDs[i];
            record.m_TerrainLayer = V_TERRAIN_LAYER_TOP;
            // All records share one GUID. That does not matter to the tests, as the import gives
            // each marker a new one.
            record.m_GUID = 7;
            record.m_Position = V_Vector(static_cast<float>(i), 1.0f, kMarkupGround);
        }
        V_Pool<V_String> pool(4, 4);
        for (const char16_t* name : names)
            pool.Add(PathText(name), false);
        // The records refer to the names by m_NameID alone, and nothing here compares those IDs
        // with the size of the table. That lets a test write IDs which point past its end.
        V_StringTable table;
        table = pool;
        // A failed ASSERT leaves this helper only, not the test that called it. As Choose comes
        // last, the test would then go on with the file chosen before.
        ASSERT_TRUE(storage.SetStringBuffer(table));
        V_File file;
        ASSERT_TRUE(file.OpenForWrite(m_Folder.Path(u"hand.vmk").c_str()));
        ASSERT_TRUE(MedSideFile::Write(file, SIDE_FILE_MARKERS, storage));
        ASSERT_TRUE(file.Close());
        Choose(u"hand.vmk");
    }

    // A side file of the kind written from storage the function fills by hand, and chosen for the next import.
    void WriteSideFile(MedSideFileKind kind, const char16_t* name, const std::function<void(Level&)>& fill)
    {
        // A level of its own, so filling it leaves the open document's storage alone. The function
        // has to allocate the arrays and set their counts to match. The string table is written
        // empty, so name IDs in these records resolve to nothing.
        Level storage;
        fill(storage);
        V_StringTable table;
        ASSERT_TRUE(storage.SetStringBuffer(table));
        V_File file;
        ASSERT_TRUE(file.OpenForWrite(m_Folder.Path(name).c_str()));
        ASSERT_TRUE(MedSideFile::Write(file, kind, storage));
        ASSERT_TRUE(file.Close());
        Choose(name);
    }

    Win32TestFolder m_Folder;
    // The path in native form; empty means that the dialog is cancelled.
    std::string m_Chosen;
    // In the order the dialogs were opened: in a round trip index 0 is the export and index 1 the
    // import.
    std::vector<AfxFileDialogRequest> m_Asked;
};
} // namespace

TEST(SideFileNames, TheLevelsNameWithTheKindsExtensionIsProposed)
{
    // The extension is replaced from the last '.' on, provided that it comes after the last folder
    // separator. So arena.v2.hvm loses .hvm alone and becomes arena.v2.vsd, while a name without
    // an extension has the new one added at its end.
    const struct
    {
        const char16_t* level;
        MedSideFileKind kind;
        const char16_t* proposed;
    } cases[] = {
        {u"C:\\maps\\arena.hvm", SIDE_FILE_MARKERS, u"C:\\maps\\arena.vmk"},
        {u"C:\\maps\\arena.hvm", SIDE_FILE_CAMERA_PATHS, u"C:\\maps\\arena.vcp"},
        {u"C:\\maps\\arena.hvm", SIDE_FILE_SOUNDS, u"C:\\maps\\arena.vsd"},
        {u"C:\\maps\\arena.hvm", SIDE_FILE_CAMERA_BOUNDARIES, u"C:\\maps\\arena.vcb"},
        // A level never opened or saved.
        {u"", SIDE_FILE_MARKERS, u".vmk"},
        // The only '.' lies in a folder's name.
        {u"C:\\maps.old\\arena", SIDE_FILE_MARKERS, u"C:\\maps.old\\arena.vmk"},
        {u"C:\\maps\\arena.v2.hvm", SIDE_FILE_SOUNDS, u"C:\\maps\\arena.v2.vsd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(MedSideFile::ProposeName(PathText(c.level), c.kind)), c.proposed) << VorneTest::ToUtf8(c.level);
}

TEST_F(SideFiles, MarkersComeBackWithNewGUIDsAndTheirValuesAndYesRemovesTheOldOnesOutsideTheHistory)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();
    doc.m_FilePath = PathText(m_Folder.Path(u"arena.hvm"));
    // Placed 1.5 above the flat ground, which must come back as a height offset of 1.5 after the
    // import.
    Editor_Marker* pWaypoint = PlaceMarker(1, 10, V_Vector(3.0f, 4.0f, kMarkupGround + 1.5f));
    ASSERT_NE(pWaypoint, nullptr);
    pWaypoint->GetProperties()[0].m_FloatValue = 7.25f;
    pWaypoint->GetProperties()[1].m_IntValue = 3;
    ASSERT_NE(PlaceMarker(0, 12, V_Vector(9.0f, 9.0f, kMarkupGround)), nullptr);
    const std::multiset<std::u16string> namesBefore = MarkerNames();
    // Far above the GUIDs 10 and 12 in use, so imported markers cannot be mistaken for placed
    // ones. The counter is raised before a number is handed out: two imported markers get 501 and
    // 502, not 500.
    doc.m_NextGUID = 500;
    const uint32_t historyBefore = doc.m_History.GetSize();

    Choose(u"arena.vmk");
    doc.ExportMarkers();
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_FALSE(m_Asked[0].open);
    // The proposal follows the level's path set above: arena.hvm gives arena.vmk in the same
    // folder.
    EXPECT_EQ(m_Asked[0].fileName, m_Folder.Path(u"arena.vmk"));
    EXPECT_EQ(m_Asked[0].defaultExtension, u".vmk");
    EXPECT_EQ(m_Asked[0].filter, u"ZYN Marker Files(*.vmk)|*.vmk|All Files (*.*)|*.*||");
    // OFN_OVERWRITEPROMPT makes the dialog ask before an existing file is chosen for replacement.
    // The tests of failed exports further down announce that question.
    EXPECT_EQ(m_Asked[0].flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    ASSERT_TRUE(std::filesystem::exists(m_Chosen));

    ExpectQuestion(SIDE_FILE_MARKERS, IDYES);
    doc.ImportMarkers();
    ASSERT_EQ(m_Asked.size(), 2u);
    EXPECT_TRUE(m_Asked[1].open);

    // None of the earlier markers is left; the imported ones are the same markers under new GUIDs.
    EXPECT_EQ(doc.m_MarkerManager.FindMarker(10), nullptr);
    EXPECT_EQ(doc.m_MarkerManager.FindMarker(12), nullptr);
    EXPECT_EQ(NumMarkers(), 2u);
    EXPECT_EQ(doc.m_MarkerManager.GetNumMarkersOfType(0), 1u);
    EXPECT_EQ(doc.m_MarkerManager.GetNumMarkersOfType(1), 1u);
    EXPECT_EQ(MarkerNames().size(), namesBefore.size());
    // The order in which the two markers are imported is left open, so the waypoint may be 501 or
    // 502; its type tells which.
    const Editor_Marker* pBack = doc.m_MarkerManager.FindMarker(501);
    if (pBack == nullptr || pBack->GetMarkerType() != 1)
        pBack = doc.m_MarkerManager.FindMarker(502);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetMarkerType(), 1u);
    EXPECT_EQ(pBack->GetPosition().x, 3.0f);
    EXPECT_EQ(pBack->GetHeightOffset(), 1.5f);
    ASSERT_EQ(pBack->GetNumProperties(), 2u);
    EXPECT_EQ(pBack->GetProperties()[0].m_FloatValue, 7.25f);
    EXPECT_EQ(pBack->GetProperties()[1].m_IntValue, 3);
    // A completed import leaves no marker records in the level's storage. A refused one leaves the
    // storage untouched, as a later test checks.
    EXPECT_EQ(doc.m_LevelSystem.m_pMarkerDataVersion2, nullptr);

    // Neither direction is an edit of the level.
    EXPECT_EQ(doc.m_History.GetSize(), historyBefore);
    EXPECT_FALSE(doc.IsModified());
}

// The answer no keeps the placed sound, so the import meets a name that is already in use and has
// to find another for the copy.
TEST_F(SideFiles, SoundsImportedBesideTheOldOnesOnNoTakeNewerGUIDsAndDoubleAClashingName)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();
    auto* pPath = static_cast<Editor_Sound*>(doc.m_SoundManager.CreateItem(1, 20));
    ASSERT_NE(pPath, nullptr);
    pPath->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pPath->AddNode(V_Vector(8.0f, 5.0f, 4.5f), 22);
    pPath->AddNode(V_Vector(5.0f, 5.0f, 4.0f), 21);
    pPath->SetHeightOffset(2.0f);
    pPath->SetVolume(0.7f);
    pPath->SetMinimumRange(12.0f);
    pPath->SetMaximumRange(30.0f);
    V_String pathName;
    pPath->GetName(pathName);
    // The next number handed out is 101, and the imported sound is expected to take it ahead of
    // anything given to its nodes.
    doc.m_NextGUID = 100;

    Choose(u"tones.vsd");
    doc.ExportSounds();
    ExpectQuestion(SIDE_FILE_SOUNDS, IDNO);
    doc.ImportSounds();

    ASSERT_EQ(doc.m_SoundManager.GetNumItems(), 2u);
    EXPECT_EQ(doc.m_SoundManager.FindItem(20), pPath);
    auto* pCopy = static_cast<Editor_Sound*>(doc.m_SoundManager.FindItem(101));
    ASSERT_NE(pCopy, nullptr);
    // A clash is settled by appending the name to itself, so a single clash gives the stored name
    // twice in a row.
    V_String doubled = pathName;
    doubled.Append(pathName);
    EXPECT_EQ(NameOf(*pCopy), Text(doubled));
    EXPECT_EQ(pCopy->GetSoundEventIndex(), 1u);
    EXPECT_EQ(pCopy->GetVolume(), 0.7f);
    EXPECT_EQ(pCopy->GetMinimumRange(), 12.0f);
    EXPECT_EQ(pCopy->GetMaximumRange(), 30.0f);
    EXPECT_EQ(pCopy->GetHeightOffset(), 2.0f);
    EXPECT_EQ(pCopy->GetNumNodes(), 2u);
    EXPECT_EQ(pCopy->GetPosition().x, 5.0f);
}

namespace
{
// A command of the history that tells when the history lets it go.
class DeletionWatchCmd : public UndoableCmd
{
public:
    explicit DeletionWatchCmd(bool& isDeleted) : m_IsDeleted(isDeleted) {}
    ~DeletionWatchCmd() override { m_IsDeleted = true; }
    bool Execute() override { return true; }
    bool UnExecute() override { return true; }

private:
    // Written from the destructor, so the variable has to outlive the command for as long as a
    // history may hold it.
    bool& m_IsDeleted;
};
} // namespace

// Imports one file twice. The first import goes into an emptied level and must bring the stored
// names back unchanged. The second, answered with yes over the items of the first, must free those
// names before it uses them again, and must empty the history.
TEST_F(SideFiles, CameraPathsAndPointsImportedIntoAnEmptyLevelGetTheirNamesBack)
{
    CMedDoc& doc = Doc();
    Editor_CameraPathManager& manager = doc.m_CameraPathManager;
    Editor_CameraPath* pPath = V_NewObject<Editor_CameraPath>(V_THIS_FILE, __LINE__);
    pPath->m_ScriptName = PathText(u"Flyover");
    pPath->m_ID = 11;
    ASSERT_TRUE(manager.AddPath(pPath));
    const V_Vector eyes[] = {V_Vector(0, 0, 20), V_Vector(10, 5, 25), V_Vector(20, 0, 10)};
    const char16_t* nodeNames[] = {u"Rise", u"Crest", u"Fall"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        Editor_CameraPathNode* pNode = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
        pNode->m_ScriptName = PathText(nodeNames[i]);
        pNode->m_Eye = eyes[i];
        pNode->m_Target = V_Vector(eyes[i].x, 10.0f, 0.0f);
        pNode->m_ID = static_cast<int32_t>(20 + i);
        // Each node goes into two lists. AddNode makes it known to the manager, while the path's
        // own m_NodeList gives the order along the path, and that order is what the names are
        // compared in after the import.
        ASSERT_TRUE(manager.AddNode(pNode));
        pPath->m_NodeList.AddTail(pNode);
    }
    pPath->SetTotalTime(6000);
    // Comes last, once the path has its nodes and its total time.
    pPath->RebuildSplines(true);
    Editor_CameraPoint* pPoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pPoint->SetName(PathText(u"Overlook"));
    pPoint->SetPosition(V_Vector(4.0f, 5.0f, 6.0f));
    pPoint->SetVector(V_Vector(0.0f, 1.0f, 0.0f));
    doc.m_CameraWaypoints.AddTail(pPoint);

    Choose(u"tour.vcp");
    doc.ExportCameraPaths();
    // Another level: nothing placed, no name in use.
    doc.RemoveSideFileItems(SIDE_FILE_CAMERA_PATHS);
    // With nothing placed the answer makes no difference to the result, but the import is expected
    // to ask all the same.
    ExpectQuestion(SIDE_FILE_CAMERA_PATHS, IDNO);
    doc.ImportCameraPaths();

    ASSERT_EQ(manager.GetPathList().GetSize(), 1u);
    Editor_CameraPath* pBack = manager.GetPathList().GetHeadNode()->element;
    EXPECT_EQ(Text(pBack->m_ScriptName), u"Flyover");
    EXPECT_EQ(pBack->m_TotalTime, 6000u);
    std::vector<std::u16string> names;
    for (auto* hNode = pBack->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        names.push_back(Text(hNode->element->m_ScriptName));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Rise", u"Crest", u"Fall"}));
    // The eye of the second node, which was given as (10, 5, 25).
    EXPECT_EQ(pBack->m_NodeList.GetHeadNode()->next->element->m_Eye.z, 25.0f);
    ASSERT_EQ(doc.m_CameraWaypoints.GetSize(), 1u);
    V_String pointName;
    doc.m_CameraWaypoints.GetHeadNode()->element->GetName(pointName);
    EXPECT_EQ(Text(pointName), u"Overlook");
    EXPECT_EQ(doc.m_CameraWaypoints.GetHeadNode()->element->GetPosition().y, 5.0f);

    // Yes leaves neither the paths nor the points from before, nor the history whose commands name them.
    bool isCommandDeleted = false;
    // Stands in for a command that refers to a path or node. If the history outlived the removal
    // of the old items, such a command would be left with items that are gone; the flag tells
    // whether it was dropped.
    doc.AddCommand(V_NewObject<DeletionWatchCmd>(V_THIS_FILE, __LINE__, isCommandDeleted), false);
    ExpectQuestion(SIDE_FILE_CAMERA_PATHS, IDYES);
    doc.ImportCameraPaths();
    EXPECT_EQ(manager.GetPathList().GetSize(), 1u);
    EXPECT_EQ(manager.GetNodeList().GetSize(), 3u);
    EXPECT_EQ(doc.m_CameraWaypoints.GetSize(), 1u);
    EXPECT_TRUE(isCommandDeleted);
    // An emptied history still counts one entry, so 1 and not 0 is expected here.
    EXPECT_EQ(doc.m_History.GetSize(), 1u);
    // The names of what went are free again: the imported items take their stored names, not doubled ones.
    pBack = manager.GetPathList().GetHeadNode()->element;
    EXPECT_EQ(Text(pBack->m_ScriptName), u"Flyover");
    names.clear();
    for (auto* hNode = pBack->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        names.push_back(Text(hNode->element->m_ScriptName));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Rise", u"Crest", u"Fall"}));
    doc.m_CameraWaypoints.GetHeadNode()->element->GetName(pointName);
    EXPECT_EQ(Text(pointName), u"Overlook");
}

TEST_F(SideFiles, CameraBoundariesComeBackWithTheirRectanglesAndTheActiveOneOfEachLayer)
{
    CMedDoc& doc = Doc();
    Editor_CameraBoundaryManager& manager = doc.m_CameraBoundaryManager;
    manager.OnOpen(&doc);
    Editor_CameraBoundary* pNorth = manager.AddBoundary(PathText(u"North"), V_TERRAIN_LAYER_TOP);
    Editor_CameraBoundary* pCave = manager.AddBoundary(PathText(u"Cave"), V_TERRAIN_LAYER_BOTTOM);
    Editor_CameraBoundary* pSouth = manager.AddBoundary(PathText(u"South"), V_TERRAIN_LAYER_TOP);
    ASSERT_TRUE(pNorth && pCave && pSouth);
    // Four different values, so edges that change places on the way through the file are noticed.
    const float rect[CAMERA_BOUNDARY_EDGES] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::copy(std::begin(rect), std::end(rect), pSouth->m_CameraRect);
    // South was added to the same layer after North, so an import that just activated the last
    // boundary of each layer would give South and fail. Cave is alone on the bottom layer and is
    // expected to be active there without being set here.
    manager.SetActiveBoundary(pNorth);

    Choose(u"bounds.vcb");
    doc.ExportCameraBoundaries();
    ExpectQuestion(SIDE_FILE_CAMERA_BOUNDARIES, IDYES);
    doc.ImportCameraBoundaries();

    EXPECT_EQ(manager.GetBoundaries().GetSize(), 3u);
    Editor_CameraBoundary* pTop = manager.GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    Editor_CameraBoundary* pBottom = manager.GetActiveBoundary(V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pTop, nullptr);
    ASSERT_NE(pBottom, nullptr);
    // Yes removed the earlier ones, so the names are free again.
    EXPECT_EQ(Text(pTop->GetName()), u"North");
    EXPECT_EQ(Text(pBottom->GetName()), u"Cave");
    const Editor_CameraBoundary* pSouthBack = nullptr;
    // Found by name, as its place in the list is not part of what is checked.
    for (auto* hNode = manager.GetBoundaries().GetHeadNode(); hNode; hNode = hNode->next)
        if (Text(hNode->element->GetName()) == u"South")
            pSouthBack = hNode->element;
    ASSERT_NE(pSouthBack, nullptr);
    EXPECT_EQ(pSouthBack->m_TerrainLayer, V_TERRAIN_LAYER_TOP);
    EXPECT_TRUE(std::equal(std::begin(rect), std::end(rect), pSouthBack->m_CameraRect));
    EXPECT_EQ(doc.m_LevelSystem.m_pCameraBoundaryData, nullptr);
}

TEST_F(SideFiles, NamesThatResolveToNothingOrClashGiveEveryItemANameOfItsOwn)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();

    // Three markers whose name IDs lie past an empty table.
    WriteMarkerFile({0, 5, V_MAX_ULONG}, {});
    ExpectQuestion(SIDE_FILE_MARKERS, IDNO);
    doc.ImportMarkers();
    // A name that cannot be resolved is replaced by the word Marker and a number that counts up,
    // so the three records end with 0, 1 and 2.
    EXPECT_EQ(MarkerNames(), (std::multiset<std::u16string>{u"Marker 0", u"Marker 1", u"Marker 2"}));

    // Three of one name beside a fourth already placed.
    doc.RemoveSideFileItems(SIDE_FILE_MARKERS);
    doc.m_UsedNames.Resize(100, 10);
    Editor_Marker* pPlaced = PlaceMarker(1, 40, V_Vector(1.0f, 1.0f, kMarkupGround));
    ASSERT_NE(pPlaced, nullptr);
    V_String placedName;
    pPlaced->GetName(placedName);
    // The name is exchanged in two places, on the marker and among the document's used names. If
    // the used names lacked Gate, the import would see no clash and give the first marker that
    // same name.
    doc.m_UsedNames.Remove(placedName);
    pPlaced->SetName(PathText(u"Gate"));
    doc.m_UsedNames.Add(PathText(u"Gate"), false);
    // All three records point to entry 0. Each appends Gate until the result is free: the first
    // finds Gate taken and becomes GateGate, the second finds both taken and becomes GateGateGate,
    // and the third ends with Gate four times.
    WriteMarkerFile({0, 0, 0}, {u"Gate"});
    ExpectQuestion(SIDE_FILE_MARKERS, IDNO);
    doc.ImportMarkers();
    EXPECT_EQ(MarkerNames(),
              (std::multiset<std::u16string>{u"Gate", u"GateGate", u"GateGateGate", u"GateGateGateGate"}));
}

// Damaged records (a type the tables lack, a layer the map cannot have, a position that is no number, a sound without
// nodes or of a volume or ranges no sound has) are skipped without a report, and one message says how many; the
// whole records come in.
TEST_F(SideFiles, DamagedRecordsAreSkippedAndOneMessageCountsThem)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();
    const float nan = std::nanf("");
    WriteSideFile(SIDE_FILE_MARKERS, u"damaged.vmk",
                  [&](Level& storage)
                  {
                      // The first row is whole and the other four break one field each: type 7, a
                      // layer of V_MAX_ULONG, the layer total used as a layer, and an x that is
                      // not a number. Hence the 4 in the message and the single marker left.
                      const struct
                      {
                          uint32_t type, layer;
                          float x;
                      } markers[] = {{1, V_TERRAIN_LAYER_TOP, 3.0f},
                                     {7, V_TERRAIN_LAYER_TOP, 4.0f},
                                     {1, V_MAX_ULONG, 5.0f},
                                     {1, V_TERRAIN_LAYER_TOTAL, 6.0f},
                                     {1, V_TERRAIN_LAYER_TOP, nan}};
                      // Has to be set before the array is made, as the array takes its size from
                      // it.
                      storage.m_NumMarkers = std::size(markers);
                      storage.m_pMarkerDataVersion2 =
                          V_NewArray<MarkerData>(storage.m_NumMarkers, V_THIS_FILE, __LINE__);
                      for (uint32_t i = 0; i < storage.m_NumMarkers; ++i)
                      {
                          MarkerData& record = storage.m_pMarkerDataVersion2[i];
                          record.m_TypeIndex = markers[i].type;
                          record.m_TerrainLayer = markers[i].layer;
                          record.m_Position = V_Vector(markers[i].x, 1.0f, kMarkupGround);
                      }
                  });
    // Two boxes belong to this import: the question, and the message with the number of skipped
    // records. The message is expected once, however many records are damaged.
    ExpectQuestion(SIDE_FILE_MARKERS, IDNO);
    VorneTest::ExpectBox(u"ZYNEditor", u"damaged.vmk: 4 of the markers could not be imported", IDOK,
                         MB_ICONEXCLAMATION);
    doc.ImportMarkers();
    EXPECT_EQ(NumMarkers(), 1u);

    // Again one whole record and four damaged ones. The first has volume 0.5 and ranges 4 and 9;
    // the second has a layer that does not exist, the third no nodes, the fourth volume 3 and the
    // fifth an inner range of 12 beyond an outer one of 5.
    WriteSideFile(SIDE_FILE_SOUNDS, u"damaged.vsd",
                  [&](Level& storage)
                  {
                      // The last two fade from more than the whole volume, or out of an inner range past the
                      // outer one.
                      const struct
                      {
                          uint32_t layer, nodes;
                          float volume, inner, outer;
                      } sounds[] = {{V_TERRAIN_LAYER_TOP, 1, 0.5f, 4.0f, 9.0f},
                                    {V_MAX_ULONG, 1, 0.5f, 4.0f, 9.0f},
                                    {V_TERRAIN_LAYER_TOP, 0, 0.5f, 4.0f, 9.0f},
                                    {V_TERRAIN_LAYER_TOP, 1, 3.0f, 4.0f, 9.0f},
                                    {V_TERRAIN_LAYER_TOP, 1, 0.5f, 12.0f, 5.0f}};
                      storage.m_NumSounds = std::size(sounds);
                      storage.m_pSoundData = V_NewArray<SoundData>(storage.m_NumSounds, V_THIS_FILE, __LINE__);
                      for (uint32_t i = 0; i < storage.m_NumSounds; ++i)
                      {
                          SoundData& record = storage.m_pSoundData[i];
                          record.m_SoundEventIndex = 1;
                          record.m_TerrainLayer = sounds[i].layer;
                          record.m_Volume = sounds[i].volume;
                          record.m_SoundValue1 = sounds[i].inner;
                          record.m_SoundValue2 = sounds[i].outer;
                          record.m_NumSoundNodes = sounds[i].nodes;
                          // A record without nodes gets no array, as there would be no first node
                          // to write to. No row has more than one node, so setting index 0 fills
                          // them all.
                          if (sounds[i].nodes > 0)
                          {
                              record.m_pSoundNodes = V_NewArray<SoundNodeData>(sounds[i].nodes, V_THIS_FILE, __LINE__);
                              record.m_pSoundNodes[0].m_Position = V_Vector(2.0f, 2.0f, kMarkupGround);
                          }
                      }
                  });
    ExpectQuestion(SIDE_FILE_SOUNDS, IDNO);
    VorneTest::ExpectBox(u"ZYNEditor", u"damaged.vsd: 4 of the sounds could not be imported", IDOK, MB_ICONEXCLAMATION);
    doc.ImportSounds();
    EXPECT_EQ(doc.m_SoundManager.GetNumItems(), 1u);
}

TEST_F(SideFiles, AFailedExportLeavesNoFileAndKeepsTheOneItWasToReplace)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();
    // Forty markers need far more than the 64 bytes allowed below, so the export is sure to fail
    // while writing. The remainder keeps x between 0 and 15, and some markers share a position.
    for (uint32_t i = 0; i < 40; ++i)
        ASSERT_NE(PlaceMarker(1, 100 + i, V_Vector(static_cast<float>(i % 16), 2.0f, kMarkupGround)), nullptr);

    Choose(u"full.vmk");
    {
        const VorneTest::ScopedFileSizeLimit fullDisk(64);
        VorneTest::ExpectBox(u"ZYNEditor", u"could not be written; nothing was exported.", IDOK, MB_ICONEXCLAMATION);
        doc.ExportMarkers();
    }
    // Nothing existed under this name before, so a file found here could only be a partial export.
    EXPECT_FALSE(std::filesystem::exists(m_Chosen));

    // The same failure over an existing file. The dialog asks about replacing it first, and even
    // after yes the old 32 bytes must survive. That holds only if the new content does not touch
    // the old file until it is complete.
    const std::vector<char> old(32, 'x');
    WriteBytes(m_Chosen, old);
    {
        const VorneTest::ScopedFileSizeLimit fullDisk(64);
        VorneTest::ExpectBox(u"ZYNEditor", u"Do you want to replace it?", IDYES);
        VorneTest::ExpectBox(u"ZYNEditor", u"could not be written; nothing was exported.", IDOK, MB_ICONEXCLAMATION);
        doc.ExportMarkers();
    }
    EXPECT_EQ(ReadBytes(m_Chosen), old);
}

TEST_F(SideFiles, AFileThatIsNotWholeIsRefusedBeforeAnythingChanges)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();
    ASSERT_NE(PlaceMarker(1, 10, V_Vector(3.0f, 4.0f, kMarkupGround)), nullptr);
    Choose(u"whole.vmk");
    doc.ExportMarkers();
    const std::vector<char> whole = ReadBytes(m_Chosen);
    // Makes the cuts below real ones: with more than 16 bytes, 6 bytes and half the size both end
    // before the file does, and the size less 2 cannot wrap around.
    ASSERT_GT(whole.size(), 16u);
    // What the export left in the level's storage stays until the next save.
    const MarkerData* pExported = doc.m_LevelSystem.m_pMarkerDataVersion2;

    const struct
    {
        const char* what;
        // How many bytes stay from the start of the good file; extra then says how many zero bytes
        // follow them.
        size_t keep;
        size_t extra;
    } cases[] = {
        {"empty", 0, 0},
        {"inside the section head", 6, 0},
        {"inside the marker record", whole.size() / 2, 0},
        {"without the string table's bytes", whole.size() - 2, 0},
        {"with a byte after the string table", whole.size(), 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
        bytes.insert(bytes.end(), c.extra, '\0');
        WriteBytes(m_Chosen, bytes);
        // No yes or no question is announced here. The file is judged as a whole before the import
        // asks what to do with the markers already placed, so marker 10 stays.
        VorneTest::ExpectBox(u"ZYNEditor", u"is not a file of markers or is damaged; nothing was imported.", IDOK,
                             MB_ICONEXCLAMATION);
        doc.ImportMarkers();
        EXPECT_EQ(NumMarkers(), 1u);
        EXPECT_NE(doc.m_MarkerManager.FindMarker(10), nullptr);
        // The same pointer as after the export: the records were not replaced by those of a file
        // that turned out to be damaged.
        EXPECT_EQ(doc.m_LevelSystem.m_pMarkerDataVersion2, pExported);
    }

    // A file that cannot be opened ends the import with a word of why nothing changed.
    std::filesystem::create_directory(m_Folder.Native() + "/folder.vmk");
    // One name does not exist, the other belongs to a directory, which is there but cannot be read
    // as a file. Both end in the same message.
    for (const char16_t* name : {u"missing.vmk", u"folder.vmk"})
    {
        SCOPED_TRACE(VorneTest::ToUtf8(name));
        Choose(name);
        VorneTest::ExpectBox(u"ZYNEditor", Win32ToDisplayPath(m_Folder.Path(name)) + u" could not be read; nothing was imported.", IDOK,
                             MB_ICONEXCLAMATION);
        doc.ImportMarkers();
        EXPECT_EQ(NumMarkers(), 1u);
    }
}

// An export to a file that cannot be written says that nothing was exported, and leaves what is there as it was.
TEST_F(SideFiles, AnExportThatCannotWriteItsFileSaysNothingWasExported)
{
    GiveFlatGround();
    ASSERT_NE(PlaceMarker(1, 10, V_Vector(3.0f, 4.0f, kMarkupGround)), nullptr);
    const std::string native = m_Folder.Native();
    const std::vector<char> old(8, 'o');
    WriteBytes(native + "/locked.vmk", old);
    // A read-only file stands for an immutable one and for a read-only mount: the file layer refuses them alike.
    std::filesystem::permissions(native + "/locked.vmk", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(native + "/folder.vmk");
    WriteBytes(native + "/plain", old);
    const struct
    {
        const char16_t* name;
        // Whether something already stands under the name, which makes the dialog ask about
        // replacing it. Since plain is an ordinary file, nothing can exist beneath it: there is no
        // question, and the write fails because a file cannot serve as a folder.
        bool exists;
    } cases[] = {{u"locked.vmk", true}, {u"folder.vmk", true}, {u"plain\\inside.vmk", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.name));
        Choose(c.name);
        if (c.exists)
            VorneTest::ExpectBox(u"ZYNEditor", u"Do you want to replace it?", IDYES);
        VorneTest::ExpectBox(u"ZYNEditor", Win32ToDisplayPath(m_Folder.Path(c.name)) + u" could not be written; nothing was exported.",
                             IDOK, MB_ICONEXCLAMATION);
        Doc().ExportMarkers();
    }
    EXPECT_EQ(ReadBytes(native + "/locked.vmk"), old);
    EXPECT_EQ(ReadBytes(native + "/plain"), old);
    EXPECT_TRUE(std::filesystem::is_empty(native + "/folder.vmk"));
    // Besides the unchanged contents, the folder may hold just the three entries made above. A
    // helper file left behind by a failed export would appear as a fourth.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(native))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"folder.vmk", "locked.vmk", "plain"}));
}
