/*
 * Loads the marker types and holds the level's markers, town grids and trans-level cylinders, with
 * their placement preview, hover, selection and drawing. LoadDatabase has to come before markers
 * can be made: it creates one type manager per type, and a marker is kept by the manager whose
 * index is its type. Placement goes from UpdatePlacementPreview through FindValidPosition to a
 * candidate test, which reports through the best distance in the query. PickItem sets the hovered
 * item or cylinder, and ClickSelect turns that into a selection. Markers and grids share one
 * selection list, while a cylinder is current by its ID alone.
 */
#include "editor/markup/Editor_MarkerManager.h"

#include "editor/database/MedTableLoader.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/markup/DeleteNexusGridCommand.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/placeables/PlaceableGUIDList.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "game/MeshCell.h"
#include "game/WalkableMesh.h"
#include "game/pathing/PassabilityMap.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTCylinder.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Terrain/V_Terrain.h"
#include "mfc/app/CWinApp.h"
#include "v_modelsystem/instance/V_Model.h"

#include <cfloat>
#include <iterator>

namespace
{
constexpr uint32_t kMarkerSelectionBlock = 10;
constexpr uint32_t kCylinderListBlock = 128;
// A property of an unknown data type holds this on markers of type 2.
constexpr uint32_t kMarkerTypeOfUnknownDefault = 2;
constexpr int32_t kMarkerUnknownDefault = 4;
// The object-table rows of the town grid types.
constexpr uint32_t kNormalNexusGridRow = 308;
constexpr uint32_t kExpansionNexusGridRow = 578;
// The Markers mode's sub-mode that places, and the selection kind of markers (town grids use their placeable type).
constexpr uint32_t kPlaceSubMode = 1;
constexpr int32_t kSelectionKindMarkers = -1;
constexpr uint32_t kHoverColor = 0xFF00FF00u;
constexpr uint32_t kCylinderColor = 0xFFFF0000u;
constexpr uint32_t kCurrentCylinderColor = 0xFFFFFF00u;
constexpr uint32_t kCylinderSegments = 8;
constexpr float kPreviewSphereRadius = 1.0f;
constexpr float kPreviewGridAlpha = 0.6f;
// A rubber band takes a marker whose unit sphere meets its frustum.
constexpr float kBandSelectRadius = 1.0f;
// The placement search gives up after this many rings round the cursor's tile.
constexpr uint32_t kMaxPlacementRings = 20;
// How far along the cursor ray a walkable mesh is looked for.
constexpr float kWalkableSearch = 10000.0f;

// What every candidate test asks for first; false (after the assertion) when something is missing.
bool MarkerCandidateHasGround(const Editor_Terrain* pEditorTerrain, const Editor_MarkerManager* pManager,
                              const CMedDoc* pDoc)
{
    // The chain stops at the first thing missing and names it. The null test of the editor terrain
    // has to stand before the call of its GetTerrain.
    const char16_t* missing = nullptr;
    if (pManager == nullptr)
        missing = u"pParam";
    else if (pDoc == nullptr)
        missing = u"pDoc";
    else if (pEditorTerrain == nullptr)
        missing = u"pEditorTerrain";
    else if (pEditorTerrain->GetTerrain() == nullptr)
        missing = u"pActualTerrain";
    if (missing != nullptr)
        V_Assert::RaiseAndBreak(missing, V_THIS_FILE, __LINE__, u"");
    return missing == nullptr;
}

// Drawing and picking both convert through here, so the cylinder on the screen is the one the
// cursor ray is tested against.
V_Cylinder ToEngineCylinder(const TransLevelCylinderStruct& cylinder)
{
    V_Cylinder shape(cylinder.m_Radius, cylinder.m_Height);
    shape.m_Position = cylinder.m_Position;
    shape.m_Orientation = cylinder.m_Rotation;
    shape.m_IsBaseAtPosition = cylinder.m_IsBase != 0;
    return shape;
}

void FillMarkerTypeRow(EditorMarkerTypeData& entry, const MedTableLoader::Row& row)
{
    // The indices follow the order of kColumns in LoadMarkerTypes: 0 is the name, 8 and 9 the
    // water depths, 12 to 14 the colour. A column put in between there shifts every index after it
    // here.
    const V_String* column = row.m_pColumns;
    entry.m_IsValidEntry = true;
    entry.m_EntryID = row.m_ID;
    entry.m_EnumName = row.m_EnumName;
    entry.m_Name = column[0];
    entry.m_ModelID = MedToUnsigned(column[1]);
    entry.m_PropertiesTable = column[2];
    entry.m_IsHiddenInFinalRelease = MedToSignedFlag(column[3]);
    entry.m_IsTiedToGround = MedToSignedFlag(column[4]);
    entry.m_LimitToPassableTerrain = MedToSignedFlag(column[5]);
    entry.m_LimitToLand = MedToSignedFlag(column[6]);
    entry.m_LimitToWater = MedToSignedFlag(column[7]);
    // A type both limited to land and to water keeps both; placement lets water win. The table is the designers':
    // the row is logged, not asserted.
    if (entry.m_LimitToLand && entry.m_LimitToWater)
    {
        V_String message;
        message.Format(u"Marker type %s is limited to land and to water: the water rule applies.\n",
                       row.m_EnumName.GetBuffer());
        V_Trace::WriteString(message, u"FillMarkerTypeRow", u"" __FILE__, __LINE__);
    }
    entry.m_MinWaterDepth = MedToFloat(column[8]);
    entry.m_MaxWaterDepth = MedToFloat(column[9]);
    entry.m_BillboardTexture = MedToSigned(column[10]);
    entry.m_MaxMarkers = MedToSigned(column[11]);
    // The colour is packed as opaque ARGB. Red 255, green 128 and blue 0 give 0xFFFF8000. The
    // masks keep a value above 255 from running into the next channel: 256 becomes 0.
    entry.m_Color = V_Color(0xFF000000u + (MedToUnsigned(column[12]) & 0xFFu) * 0x10000u +
                            (MedToUnsigned(column[13]) & 0xFFu) * 0x100u + (MedToUnsigned(column[14]) & 0xFFu));
}
} // namespace

Editor_MarkerManager::Editor_MarkerManager()
{
    m_SelectedItems.Init(kMarkerSelectionBlock, kMarkerSelectionBlock);
    m_NexusGrids.Init(kMarkerSelectionBlock, kMarkerSelectionBlock);
    m_VisibleNexusGrids.Init(kMarkerSelectionBlock, kMarkerSelectionBlock);
    m_Cylinders.Init(kCylinderListBlock, kCylinderListBlock);
}

Editor_MarkerManager::~Editor_MarkerManager()
{
    // The grids and cylinders belong to this manager through plain pointers, so each is deleted by
    // hand. The marker types, their managers and the ambient life rows are arrays and go as a
    // whole.
    DeleteNexusGrids();
    while (TransLevelCylinderStruct* pCylinder = m_Cylinders.RemoveHead())
        V_DeleteObject(pCylinder);
    delete[] m_pEditorMarkerTypeManager;
    delete[] m_pEditorMarkerTypeData;
    delete[] m_pEditorAmbientLifeData;
}

bool Editor_MarkerManager::LoadDatabase(CMedDoc* pDoc)
{
    V_ASSERT(pDoc);
    if (m_IsInitialised)
        return true;
    // The flag is set before the tables are read, so a later call returns at once and does not
    // read them again.
    m_IsInitialised = true;
    m_pDoc = pDoc;
    m_LastRemovedType = V_MAX_ULONG;
    m_NumEditorMarkerTypeDatas = 0;
    m_NumEditorMarkerTypeManagers = 0;
    m_NumEditorAmbientLifeDatas = 0;
    m_pCurrentMarker = nullptr;
    m_pHoveredItem = nullptr;
    m_SelectionKind = -1;
    m_CurrentMarkerType = V_MAX_ULONG;
    // The order is fixed: the type managers are counted and filled from the marker type rows, so
    // those rows have to be there first. The first step that fails ends the load.
    return LoadMarkerTypes() && CreateTypeManagers() && LoadAmbientLife();
}

bool Editor_MarkerManager::LoadMarkerTypes()
{
    static const MedColumn kColumns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                         {u"Model", u"modelColumnIndex != V_MAX_ULONG"},
                                         {u"PropertiesTable", u"propertiesTableColumnIndex != V_MAX_ULONG"},
                                         {u"HiddenInFinalRelease", u"finalReleaseTableColumnIndex != V_MAX_ULONG"},
                                         {u"TiedToGround", u"tiedToGroundTableColumnIndex != V_MAX_ULONG"},
                                         {u"LimitToPassableTerrain", u"passableTerrainTableColumnIndex != V_MAX_ULONG"},
                                         {u"LimitToLand", u"limitToLandTableColumnIndex != V_MAX_ULONG"},
                                         {u"LimitToWater", u"limitToWaterTableColumnIndex != V_MAX_ULONG"},
                                         {u"MinWaterDepth", u"minWaterDepthTableColumnIndex != V_MAX_ULONG"},
                                         {u"MaxWaterDepth", u"maxWaterDepthTableColumnIndex != V_MAX_ULONG"},
                                         {u"BillboardTexture", u"billboardTextureTableColumnIndex != V_MAX_ULONG"},
                                         {u"MaxMarkers", u"maxMarkersTableColumnIndex != V_MAX_ULONG"},
                                         {u"Color_Red", u"colorRedTableColumnIndex != V_MAX_ULONG"},
                                         {u"Color_Green", u"colorGreenTableColumnIndex != V_MAX_ULONG"},
                                         {u"Color_Blue", u"colorBlueTableColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"TessaranMarkerTypes",
                                   .m_TableAssertion = u"markerTypesTableIndex != V_MAX_ULONG",
                                   .m_pColumns = kColumns,
                                   .m_NumColumns = std::size(kColumns),
                                   .m_ArrayAssertion = u"m_pEditorMarkerTypeData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorMarkerTypeDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   // Without the table or its count there are no types to place markers of.
                                   .m_FailsWithoutCount = true};
    return MedTableLoader::Load(load, m_pEditorMarkerTypeData, m_NumEditorMarkerTypeDatas, FillMarkerTypeRow);
}

bool Editor_MarkerManager::CreateTypeManagers()
{
    delete[] m_pEditorMarkerTypeManager;
    m_pEditorMarkerTypeManager = nullptr;
    m_NumEditorMarkerTypeManagers = GetNumMarkerTypes();
    // A database without marker types, or with a property table that does not load, fails the load after its
    // report rather than going on without them.
    if (m_NumEditorMarkerTypeManagers == 0)
    {
        V_Assert::RaiseAndBreak(u"m_NumEditorMarkerTypeManagers > 0", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_pEditorMarkerTypeManager = new Editor_MarkerTypeManager[m_NumEditorMarkerTypeManagers];
    bool loaded = true;
    // A property table that does not load does not end the loop. The types after it are still
    // loaded and reported, and the result is false if one of them failed.
    for (uint32_t i = 0; i < m_NumEditorMarkerTypeManagers; ++i)
    {
        m_pEditorMarkerTypeManager[i].Initialize(m_pDoc);
        const bool result = m_pEditorMarkerTypeManager[i].LoadProperties(m_pEditorMarkerTypeData[i]);
        if (!result)
            V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
        loaded = loaded && result;
    }
    return loaded;
}

bool Editor_MarkerManager::LoadAmbientLife()
{
    static const MedColumn kColumns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"AmbientLife",
                                   .m_TableAssertion = u"ambientLifeTableIndex != V_MAX_ULONG",
                                   .m_pColumns = kColumns,
                                   .m_NumColumns = std::size(kColumns),
                                   .m_ArrayAssertion = u"m_pEditorAmbientLifeData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorAmbientLifeDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorAmbientLifeData, m_NumEditorAmbientLifeDatas,
                                [](EditorAmbientLifeData& entry, const MedTableLoader::Row& row)
                                {
                                    entry.m_IsValidEntry = true;
                                    entry.m_EnumName = row.m_EnumName;
                                    entry.m_Name = row.m_pColumns[0];
                                });
}

// Empties the level's content but keeps what LoadDatabase read: the types, their managers and the
// ambient life rows stay, and the marker counts go back to zero. The manager can take a new level
// without loading the tables again.
void Editor_MarkerManager::Clear()
{
    for (uint32_t i = 0; i < GetNumMarkerTypes(); ++i)
    {
        if (m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers)
            m_pEditorMarkerTypeManager[i].RemoveAll();
        m_pEditorMarkerTypeData[i].m_MarkerCount = 0;
    }
    m_SelectionKind = -1;
    // The selection holds plain pointers to markers and grids, so it is emptied together with
    // them. The same goes for the hovered item and the current marker below.
    m_SelectedItems.RemoveAll();
    m_CurrentMarkerType = V_MAX_ULONG;
    DeleteNexusGrids();
    m_pHoveredItem = nullptr;
    m_pCurrentMarker = nullptr;
    m_PlaceGrid = false;
    m_PlaceCylinder = false;
    m_PreviewValid = false;
    while (TransLevelCylinderStruct* pCylinder = m_Cylinders.RemoveHead())
        V_DeleteObject(pCylinder);
    m_HoveredCylinderID = V_MAX_ULONG;
    m_CurrentCylinderID = V_MAX_ULONG;
}

// Builds a marker of the type under the given GUID, with its model, a unique name and the default
// values of its properties, and files it with its type. It does not set a position. Null comes
// back when the type is unknown, the document is missing or the model cannot be given.
Editor_Marker* Editor_MarkerManager::CreateMarker(uint32_t markerType, uint32_t guid)
{
    const EditorMarkerTypeData* pMarkerTypeData = GetMarkerTypeData(markerType);
    if (pMarkerTypeData == nullptr || m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pMarkerTypeData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    if (pMarkerTypeData->m_ModelID == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"pMarkerTypeData->m_ModelID != V_INVALID_RESOURCE_ID", V_THIS_FILE, __LINE__, u"");
    Editor_Marker* pMarker = V_NewObject<Editor_Marker>(V_THIS_FILE, __LINE__);
    pMarker->SetGUID(guid);
    pMarker->SetMarkerType(markerType);
    // The model comes before the name and the filing, so on failure deleting the marker is enough:
    // no name has been taken and no list holds it yet.
    if (!Editor_MarkerModel::Give(*m_pDoc, *pMarker, pMarkerTypeData->m_ModelID))
    {
        V_DeleteObject(pMarker);
        return nullptr;
    }
    pMarker->SetName(m_pDoc->MakeUniqueName(pMarkerTypeData->m_Name));
    const bool created = InitMarkerProperties(pMarker, markerType);
    V_ASSERT(created);
    AttachMarker(pMarker);
    return pMarker;
}

// Filing a marker also makes it the current one and raises the count of its type, which
// DeleteMarker lowers again. A marker whose type has no manager is not filed and stays with the
// caller.
void Editor_MarkerManager::AttachMarker(Editor_Marker* pMarker)
{
    V_ASSERT(pMarker);
    if (pMarker == nullptr)
        return;
    const uint32_t markerType = pMarker->GetMarkerType();
    Editor_MarkerTypeManager* pTypeManager = GetMarkerTypeManager(markerType);
    if (pTypeManager == nullptr)
        return;
    pTypeManager->AddItem(pMarker);
    m_pCurrentMarker = pMarker;
    // There are as many type managers as type rows, so the lookup of the manager above has already
    // checked this index too.
    ++m_pEditorMarkerTypeData[markerType].m_MarkerCount;
}

bool Editor_MarkerManager::InitMarkerProperties(Editor_Marker* pMarker, uint32_t markerType)
{
    if (pMarker == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pMarker", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const Editor_MarkerTypeManager* pTypeManager = GetMarkerTypeManager(markerType);
    // A type without properties is no failure: the marker simply carries no values.
    if (pTypeManager == nullptr || pTypeManager->GetNumPropertyDatas() == 0)
        return true;
    const EditorPropertyData* pPropertyData = pTypeManager->GetPropertyData();
    V_ASSERT(pPropertyData);
    const uint32_t count = pTypeManager->GetNumPropertyDatas();
    // One value is made per property, in table order, so value i of the marker belongs to row i of
    // its type's property table. Code that pairs the two by index relies on this.
    EditorMarkerProperty* pValues = pMarker->CreateProperties(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const EditorPropertyData& entry = pPropertyData[i];
        EditorMarkerProperty& value = pValues[i];
        value.m_PropertyID = entry.m_EntryID;
        value.m_PropertyName = entry.m_EnumName;
        // The data type decides which half of the value is filled, and the other half stays at
        // zero. The cast of a default to an integer cuts off a fraction, so 2.7 is stored as 2.
        if (entry.m_DataType == V_String(u"radius") || entry.m_DataType == V_String(u"float"))
            value.m_FloatValue = entry.m_DataDefault;
        else if (entry.m_DataType == V_String(u"long") || entry.m_DataType == V_String(u"bool"))
            value.m_IntValue = static_cast<int32_t>(entry.m_DataDefault);
        else
            value.m_IntValue = markerType == kMarkerTypeOfUnknownDefault ? kMarkerUnknownDefault
                                                                         : static_cast<int32_t>(entry.m_DataDefault);
    }
    return true;
}

// A GUID does not tell the marker's type, so the type managers are asked in turn until one has it.
// An unknown GUID gives null without an assertion, so callers may use this as a test. The cast
// holds because AttachMarker files nothing but markers.
Editor_Marker* Editor_MarkerManager::FindMarker(uint32_t guid) const
{
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        if (Editor_Placeable* pItem = m_pEditorMarkerTypeManager[i].FindItem(guid))
            return static_cast<Editor_Marker*>(pItem);
    return nullptr;
}

// Takes the marker out of its type manager, the selection, the current marker and the hover, and
// hands it to the caller undeleted. Its name stays in use and the count of its type is not
// lowered; DeleteMarker does both around this call. Null means that no type manager had the GUID.
Editor_Marker* Editor_MarkerManager::RemoveMarker(uint32_t guid)
{
    Editor_Marker* pMarker = nullptr;
    for (uint32_t i = 0;
         pMarker == nullptr && m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        pMarker = static_cast<Editor_Marker*>(m_pEditorMarkerTypeManager[i].RemoveItem(guid));
    if (pMarker == nullptr)
        return nullptr;
    // These three hold plain pointers to the marker. The caller may delete it next, so none of
    // them may keep it.
    if (auto* node = m_SelectedItems.FindPtr(pMarker))
        m_SelectedItems.RemoveAt(node);
    if (m_pCurrentMarker == pMarker)
        m_pCurrentMarker = nullptr;
    if (m_pHoveredItem == pMarker)
        m_pHoveredItem = nullptr;
    return pMarker;
}

void Editor_MarkerManager::DeleteMarker(Editor_Marker* pMarker)
{
    V_ASSERT(m_pDoc);
    if (pMarker == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pMarkerToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The name and the type are read from the marker, so both are dealt with before it is removed
    // and deleted.
    ReleaseName(*pMarker);
    const uint32_t markerType = pMarker->GetMarkerType();
    if (GetMarkerTypeData(markerType) != nullptr)
        --m_pEditorMarkerTypeData[markerType].m_MarkerCount;
    RemoveMarker(pMarker->GetGUID());
    V_DeleteObject(pMarker);
}

// A marker of any type blocks the point, not just one of the type being placed. Town grids and
// cylinders are not asked.
bool Editor_MarkerManager::IsPositionOccupied(const V_Vector& point) const
{
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        if (m_pEditorMarkerTypeManager[i].IsMarkerAt(point))
            return true;
    return false;
}

// Finds where the cursor ray meets a walkable mesh. The cursor's ground point chooses the mesh,
// while the ray from the eye chooses the cell and the spot on it, so the result can lie beside the
// ground point when the view is slanted. False means no mesh or no cell was found, and meshPoint
// is then unchanged.
bool Editor_MarkerManager::FindWalkablePoint(const V_Vector& cursorPoint, const V_Vector& eye,
                                             const V_Vector& rayDirection, bool withDungeonRooms,
                                             V_Vector& meshPoint) const
{
    if (m_pDoc == nullptr)
        return false;
    CMedDoc& doc = *m_pDoc;
    // The cursor point is on the ground, under a roof or a bridge: the mesh is looked for from high above it.
    const V_Vector probe(cursorPoint.x, cursorPoint.y, cursorPoint.z + kWalkableSearch);
    // Placed objects come first. Dungeon rooms are asked when no object has a mesh there, the
    // caller wants them and the bottom layer is current.
    const WalkableMesh* pMesh =
        doc.m_EditorObjectManager.m_ObjectManager.GetWalkableMeshAt(probe, doc.m_CurrentTerrainLayer);
    if (pMesh == nullptr && withDungeonRooms && doc.m_CurrentTerrainLayer == V_TERRAIN_LAYER_BOTTOM)
        pMesh = doc.m_EditorObjectManager.m_DungeonManager.GetWalkableMeshAt(probe);
    if (pMesh == nullptr)
        return false;
    V_Vector hit;
    const MeshCell* pCell = pMesh->GetClosestCell(V_Ray(eye, rayDirection), hit, kWalkableSearch);
    if (pCell == nullptr)
        return false;
    // The ray supplies x and y, and the height is read from the cell itself at that spot.
    meshPoint = V_Vector(hit.x, hit.y, pCell->GetHeightAt(hit));
    return true;
}

// Works out where a click would place a marker of the current type. The water rule is tried first,
// then land or passable ground, and a type with none of these limits goes right where the cursor
// points. The result is left in the preview members, which DrawPlacementPreview shows.
void Editor_MarkerManager::UpdatePlacementPreview(const V_Vector& cursorPoint, const V_Vector& eye,
                                                  const V_Vector& rayDirection)
{
    if (m_CurrentMarkerType == V_MAX_ULONG || m_pDoc == nullptr)
        return;
    const EditorMarkerTypeData* pMarkerTypeData = GetMarkerTypeData(m_CurrentMarkerType);
    if (pMarkerTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pMarkerTypeData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_Vector meshPoint;
    const bool onMesh = FindWalkablePoint(cursorPoint, eye, rayDirection, true, meshPoint);
    // The old preview is dropped before the search, so a search that finds nothing leaves no
    // preview. The early returns above come before this and leave the last preview standing.
    m_PreviewValid = false;
    MarkerPlacementQuery query;
    query.m_CursorPoint = cursorPoint;
    query.m_LimitToPassable = pMarkerTypeData->m_LimitToPassableTerrain ? 1 : 0;
    // A new marker may not stand on the spot of another one, unlike the check of a placed marker
    // in CheckMarkerPosition.
    query.m_AllowOccupied = 0;
    if (pMarkerTypeData->m_LimitToWater)
    {
        // A bridge or a roof is no water: the search ignores meshes.
        query.m_MinWaterDepth = pMarkerTypeData->m_MinWaterDepth;
        query.m_MaxWaterDepth = pMarkerTypeData->m_MaxWaterDepth;
        if (FindValidPosition(cursorPoint, TestWaterCandidate, query))
            SetPreview(cursorPoint, query.m_BestPosition);
        return;
    }
    if (pMarkerTypeData->m_LimitToLand || pMarkerTypeData->m_LimitToPassableTerrain)
    {
        // A point on a walkable mesh counts as land and as passable, so it is taken at once and
        // the terrain is not searched.
        if (onMesh)
        {
            SetPreview(cursorPoint, meshPoint);
            return;
        }
        // A type limited both to land and to passable ground uses the land test. The passable rule
        // still holds, because AcceptCandidate reads it from the query for each of the tests.
        const MarkerCandidateTest test =
            pMarkerTypeData->m_LimitToLand ? TestLandCandidate : TestPassableCandidate;
        if (!FindValidPosition(cursorPoint, test, query))
            return;
        V_Vector position = query.m_BestPosition;
        // The land and passable tests fill in x and y of the best position and leave z at zero, so
        // the height has to be read here. The water test sets its own z, the water surface, and
        // skips this step.
        position.z = m_pDoc->m_TerrainManager.GetHeight(m_pDoc->m_CurrentTerrainLayer, position.x, position.y);
        SetPreview(cursorPoint, position);
        return;
    }
    // The preview line runs from the cursor point to the position. On a mesh both are the mesh
    // point, so the line has no length and does not reach down through the roof or bridge.
    if (onMesh)
        SetPreview(meshPoint, meshPoint);
    else
        SetPreview(cursorPoint, cursorPoint);
}

void Editor_MarkerManager::SetPreview(const V_Vector& cursorPoint, const V_Vector& position)
{
    m_PreviewValid = true;
    m_PreviewPosition = position;
    m_PreviewCursorPoint = cursorPoint;
}

// Looks for the best grid point near the cursor by testing square rings round the cursor's tile,
// each one grid step wider than the last. The test writes what it accepts into the query. The
// search ends at the first ring with an accepted point, so the answer is the nearest point of that
// ring. False after the last ring, or when there is no terrain to search.
bool Editor_MarkerManager::FindValidPosition(const V_Vector& cursorPoint, MarkerCandidateTest test,
                                             MarkerPlacementQuery& query)
{
    // AcceptCandidate takes a point when it is nearer than the best so far, so the search starts
    // from the largest float. That value still standing after a ring means nothing was accepted.
    query.m_BestDistance = FLT_MAX;
    query.m_BestPosition = V_Vector();
    if (m_pDoc == nullptr || test == nullptr)
        return false;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
        return false;
    const V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const float r = pActualTerrain->GetGridResolution();
    const float width = pActualTerrain->GetWorldWidth();
    const float depth = pActualTerrain->GetWorldDepth();
    uint32_t column = 0;
    uint32_t row = 0;
    pActualTerrain->GetTileAt(cursorPoint.x, cursorPoint.y, column, row);
    // The first ring is the outline of the tile under the cursor. With a resolution of 1 and the
    // cursor at x = 5.3 the tile is column 5, so x0 is 5 and x1 is 6.
    float x0 = static_cast<float>(column) * r;
    float x1 = static_cast<float>(column + 1) * r;
    float y0 = static_cast<float>(row) * r;
    float y1 = static_cast<float>(row + 1) * r;
    for (uint32_t ring = 0; ring < kMaxPlacementRings; ++ring)
    {
        const int32_t nx = static_cast<int32_t>(x1) - static_cast<int32_t>(x0);
        const int32_t ny = static_cast<int32_t>(y1) - static_cast<int32_t>(y0);
        // The first loop walks the two edges along x and the second the two along y, both ends
        // included. In the example the first ring has nx = 1 and tests x = 5 and 6; the second
        // spans 4 to 7, has nx = 3 and tests four points per edge. Corners are tested by both
        // loops, which changes nothing, as an equal distance does not replace the best.
        for (int32_t i = 0; i <= nx; ++i)
        {
            const float x = x0 + static_cast<float>(i) * r;
            test(pEditorTerrain, V_Vector(x, y0, 0.0f), query, this);
            test(pEditorTerrain, V_Vector(x, y1, 0.0f), query, this);
        }
        for (int32_t j = 0; j <= ny; ++j)
        {
            const float y = y0 + static_cast<float>(j) * r;
            test(pEditorTerrain, V_Vector(x0, y, 0.0f), query, this);
            test(pEditorTerrain, V_Vector(x1, y, 0.0f), query, this);
        }
        if (query.m_BestDistance < FLT_MAX)
            return true;
        // Each side moves outward on its own and stops at the terrain's border. With the cursor
        // near the left border x0 stays at 0 while the other three sides go on, so the ring
        // becomes lopsided instead of leaving the terrain.
        if (x0 >= r)
            x0 -= r;
        if (y0 >= r)
            y0 -= r;
        if (x1 <= width - r)
            x1 += r;
        if (y1 <= depth - r)
            y1 += r;
        // A ring along every border would only test again what the earlier rings tested.
        if (x0 <= 0.0f && y0 <= 0.0f && x1 >= width && y1 >= depth)
            break;
    }
    return false;
}

// The part shared by the candidate tests. The caller says in accepted whether its own rule holds;
// then the point must be nearer than the best so far, free unless occupied spots are allowed, and
// passable if the query asks for it. The query changes only when all of this holds.
bool Editor_MarkerManager::AcceptCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                           MarkerPlacementQuery& query, Editor_MarkerManager* pManager, bool accepted)
{
    if (!accepted)
        return false;
    const float dx = candidate.x - query.m_CursorPoint.x;
    const float dy = candidate.y - query.m_CursorPoint.y;
    // The distance is left squared, since it is only compared. From a cursor at (5.3, 7) the point
    // (5, 7) gives 0.09 and (6, 7) gives 0.49, so the first one wins.
    const float distance = dx * dx + dy * dy;
    // Of two candidates at one distance the first found stays.
    if (!(distance < query.m_BestDistance))
        return false;
    // This walks the markers of the type managers, so it comes after the distance test, which has
    // already turned down most farther points at little cost.
    if (query.m_AllowOccupied == 0 && pManager->IsPositionOccupied(candidate))
        return false;
    if (query.m_LimitToPassable != 0)
    {
        CMedDoc* pDoc = pManager->m_pDoc;
        const PassabilityMap* pPassMap =
            pDoc->m_LevelSystem.GetPassMap(static_cast<uint32_t>(pEditorTerrain->GetTerrainLayer()), 0);
        // Without a passability map the rule cannot be checked, so the candidate is refused rather
        // than let through.
        if (pPassMap == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pPassMap", V_THIS_FILE, __LINE__, u"");
            return false;
        }
        uint32_t column = 0;
        uint32_t row = 0;
        pEditorTerrain->GetTerrain()->GetTileAt(candidate.x, candidate.y, column, row);
        if (!pPassMap->IsPassable(column, row))
            return false;
    }
    // The height is not set here, because it depends on the rule: the water test adds it after
    // this returns true, and the placement preview reads it for the others.
    query.m_BestDistance = distance;
    query.m_BestPosition.x = candidate.x;
    query.m_BestPosition.y = candidate.y;
    return true;
}

void Editor_MarkerManager::TestWaterCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                              MarkerPlacementQuery& query, Editor_MarkerManager* pManager)
{
    if (!MarkerCandidateHasGround(pEditorTerrain, pManager, pManager != nullptr ? pManager->m_pDoc : nullptr))
        return;
    const float depth = Editor_WaterManager::GetWaterDepthAt(pManager->m_pDoc, candidate.x, candidate.y);
    // The lower limit is excluded and the upper one included. With limits 0 and 4 a depth of 0 is
    // refused and a depth of exactly 4 is taken.
    const bool deepEnough = query.m_MinWaterDepth < depth && depth <= query.m_MaxWaterDepth;
    // The marker floats: its height is the ground plus the depth, so ground at 3 under 2 of water
    // gives 5. This is written only for an accepted point, or it would spoil the height of an
    // earlier best.
    if (AcceptCandidate(pEditorTerrain, candidate, query, pManager, deepEnough))
        query.m_BestPosition.z = pEditorTerrain->GetTerrain()->GetHeightAt(candidate.x, candidate.y) + depth;
}

void Editor_MarkerManager::TestLandCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                             MarkerPlacementQuery& query, Editor_MarkerManager* pManager)
{
    if (!MarkerCandidateHasGround(pEditorTerrain, pManager, pManager != nullptr ? pManager->m_pDoc : nullptr))
        return;
    const float depth = Editor_WaterManager::GetWaterDepthAt(pManager->m_pDoc, candidate.x, candidate.y);
    // A depth of zero or less means dry ground, so a point at the very edge of the water still
    // counts as land.
    AcceptCandidate(pEditorTerrain, candidate, query, pManager, depth <= 0.0f);
}

void Editor_MarkerManager::TestPassableCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                                 MarkerPlacementQuery& query, Editor_MarkerManager* pManager)
{
    if (!MarkerCandidateHasGround(pEditorTerrain, pManager, pManager != nullptr ? pManager->m_pDoc : nullptr))
        return;
    // The true means this test has no rule of its own. The passable rule is applied in
    // AcceptCandidate, and only if the query has m_LimitToPassable set.
    AcceptCandidate(pEditorTerrain, candidate, query, pManager, true);
}

// Tells whether a placed marker may stand at the position under the limits of its type. The
// position is run as a single candidate through the same tests as placement, on the marker's own
// terrain rather than the current layer. A type without limits is content everywhere; a marker
// without terrain or type gives false.
bool Editor_MarkerManager::CheckMarkerPosition(const Editor_Marker* pMarker, const V_Vector& position)
{
    if (pMarker == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pMarker", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    Editor_Terrain* pEditorTerrain = pMarker->GetEditorTerrain();
    if (pEditorTerrain == nullptr || pMarker->GetMarkerType() == V_MAX_ULONG)
        return false;
    const EditorMarkerTypeData* pMarkerTypeData = GetMarkerTypeData(pMarker->GetMarkerType());
    if (pMarkerTypeData == nullptr)
        return false;
    MarkerPlacementQuery query;
    query.m_CursorPoint = position;
    // The test is called directly here, without FindValidPosition, which would otherwise set this
    // start value. The cursor and the candidate are one point, so an accepted position leaves a
    // distance of 0 and a refused one leaves FLT_MAX.
    query.m_BestDistance = FLT_MAX;
    query.m_LimitToPassable = pMarkerTypeData->m_LimitToPassableTerrain ? 1 : 0;
    // The marker itself stands there.
    query.m_AllowOccupied = 1;
    query.m_MinWaterDepth = pMarkerTypeData->m_MinWaterDepth;
    query.m_MaxWaterDepth = pMarkerTypeData->m_MaxWaterDepth;
    if (pMarkerTypeData->m_LimitToWater)
        TestWaterCandidate(pEditorTerrain, position, query, this);
    else if (pMarkerTypeData->m_LimitToLand)
        TestLandCandidate(pEditorTerrain, position, query, this);
    else if (!pMarkerTypeData->m_LimitToPassableTerrain)
        return true;
    else
        TestPassableCandidate(pEditorTerrain, position, query, this);
    return query.m_BestDistance < FLT_MAX;
}

// Moves the grids and markers of one layer along with its ground. The delta is subtracted: a grid
// at height 10 with a delta of 4 ends at 6.
void Editor_MarkerManager::ShiftLayerHeight(uint32_t terrainLayer, float delta)
{
    for (auto* node = m_NexusGrids.GetHeadNode(); node; node = node->next)
    {
        Editor_NexusGrid* pGrid = node->element;
        if (pGrid->GetTerrainLayer() != terrainLayer)
            continue;
        V_Vector position = pGrid->GetPosition();
        position.z -= delta;
        pGrid->SetPosition(position);
    }
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        m_pEditorMarkerTypeManager[i].OffsetLayerHeight(terrainLayer, delta);
}

void Editor_MarkerManager::DeleteAllMarkersOfLayer(uint32_t terrainLayer)
{
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        m_pEditorMarkerTypeManager[i].DeleteAllMarkers(terrainLayer);
}

void Editor_MarkerManager::DeleteLayer(uint32_t terrainLayer)
{
    auto* node = m_NexusGrids.GetHeadNode();
    while (node != nullptr)
    {
        // The command below removes the grid and with it this list node, so the next node has to
        // be read first.
        auto* next = node->next;
        if (node->element->GetTerrainLayer() == terrainLayer)
        {
            // Deletion goes through the grid command, which is run and dropped here, so this
            // function keeps nothing for an undo.
            DeleteNexusGridCommand deleteGrid;
            deleteGrid.Init(m_pDoc, node->element);
            deleteGrid.Execute();
        }
        node = next;
    }
    DeleteAllMarkersOfLayer(terrainLayer);
}

void Editor_MarkerManager::DropAllToTerrain()
{
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        m_pEditorMarkerTypeManager[i].DropAllToTerrain();
}

// The row of a type, or null after an assertion when the index is out of range. V_MAX_ULONG, which
// stands for no type, ends there too, so callers that may hold it test for it first.
const EditorMarkerTypeData* Editor_MarkerManager::GetMarkerTypeData(uint32_t markerType) const
{
    if (markerType >= GetNumMarkerTypes())
    {
        V_Assert::RaiseAndBreak(u"markerTypeIndex < m_NumEditorMarkerTypeDatas", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_pEditorMarkerTypeData[markerType];
}

Editor_MarkerTypeManager* Editor_MarkerManager::GetMarkerTypeManager(uint32_t markerType)
{
    if (m_pEditorMarkerTypeManager == nullptr || markerType >= m_NumEditorMarkerTypeManagers)
    {
        V_Assert::RaiseAndBreak(u"markerTypeIndex < m_NumEditorMarkerTypeManagers", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_pEditorMarkerTypeManager[markerType];
}

uint32_t Editor_MarkerManager::GetNumMarkersOfType(uint32_t markerType) const
{
    if (m_pEditorMarkerTypeManager == nullptr || markerType >= m_NumEditorMarkerTypeManagers)
    {
        V_Assert::RaiseAndBreak(u"markerTypeIndex < m_NumEditorMarkerTypeManagers", V_THIS_FILE, __LINE__, u"");
        return 0;
    }
    return m_pEditorMarkerTypeManager[markerType].GetNumItems();
}

const EditorAmbientLifeData* Editor_MarkerManager::GetAmbientLifeData(uint32_t index) const
{
    // An index out of range gives null without an assertion, unlike the lookups of marker types.
    return index < GetNumAmbientLifeDatas() ? &m_pEditorAmbientLifeData[index] : nullptr;
}

// Keeps the list in ascending order of cylinder ID, which FindCylinder relies on to stop early.
// Adding 5 to 1, 4, 7 puts it before 7; an equal ID goes behind the ones already there. From here
// on the list owns the cylinder and deletes it in RemoveCylinder, Clear or the destructor.
void Editor_MarkerManager::AddCylinder(TransLevelCylinderStruct* pCylinder)
{
    auto* node = m_Cylinders.GetHeadNode();
    while (node != nullptr && node->element->m_CylinderID <= pCylinder->m_CylinderID)
        node = node->next;
    if (node != nullptr)
        m_Cylinders.InsertBefore(pCylinder, node);
    else
        m_Cylinders.AddTail(pCylinder);
}

bool Editor_MarkerManager::FindCylinder(const TransLevelCylinderStruct& key,
                                        V_PointerList<TransLevelCylinderStruct>::Node*& hFound) const
{
    // The walk ends at the first larger ID: looking for 5 in 1, 4, 7 stops at 7. A cylinder out of
    // order could therefore be missed, so new ones have to come in through AddCylinder.
    for (auto* node = m_Cylinders.GetHeadNode(); node && node->element->m_CylinderID <= key.m_CylinderID;
         node = node->next)
        if (node->element->m_CylinderID == key.m_CylinderID)
        {
            hFound = node;
            return true;
        }
    hFound = nullptr;
    return false;
}

TransLevelCylinderStruct* Editor_MarkerManager::GetCylinder(uint32_t cylinderID) const
{
    // The search compares IDs alone, so a key with just its ID filled in is enough.
    TransLevelCylinderStruct key;
    key.m_CylinderID = cylinderID;
    V_PointerList<TransLevelCylinderStruct>::Node* node = nullptr;
    return FindCylinder(key, node) ? node->element : nullptr;
}

void Editor_MarkerManager::RemoveCylinder(uint32_t cylinderID)
{
    TransLevelCylinderStruct key;
    key.m_CylinderID = cylinderID;
    V_PointerList<TransLevelCylinderStruct>::Node* node = nullptr;
    if (!FindCylinder(key, node))
    {
        V_Assert::RaiseAndBreak(u"pFoundCylinder", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The pointer is read before the node goes. Taking the node out of the list does not delete
    // the cylinder, so that is a step of its own.
    TransLevelCylinderStruct* pCylinder = node->element;
    m_Cylinders.RemoveAt(node);
    V_DeleteObject(pCylinder);
}

// Empties the lists of what is in view, which AddToVisibleList fills again one item at a time. The
// items themselves are not touched.
void Editor_MarkerManager::ClearVisibleLists()
{
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        m_pEditorMarkerTypeManager[i].ClearVisibleItems();
    m_VisibleNexusGrids.RemoveAll();
}

void Editor_MarkerManager::AddToVisibleList(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
        return;
    // Grids are told apart by their placeable type, and whatever else comes in is taken for a
    // marker. The cast below relies on callers passing nothing but these two.
    if (pItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
    {
        m_VisibleNexusGrids.AddTail(static_cast<Editor_NexusGrid*>(pItem));
        return;
    }
    if (Editor_MarkerTypeManager* pTypeManager =
            GetMarkerTypeManager(static_cast<Editor_Marker*>(pItem)->GetMarkerType()))
        pTypeManager->GetVisibleItems().AddTail(pItem);
}

// Draws the placement preview while the Markers mode is placing, then the markers, the visible
// grids of the current layer and, if switched on, the cylinders.
void Editor_MarkerManager::Draw()
{
    if (m_pDoc == nullptr)
        return;
    CMedDoc& doc = *m_pDoc;
    if (doc.m_EditMode == EDITMODE_MARKERS && doc.m_PlaceSelectMode == kPlaceSubMode)
        DrawPlacementPreview();
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        m_pEditorMarkerTypeManager[i].DrawItems();
    for (auto* node = m_VisibleNexusGrids.GetHeadNode(); node; node = node->next)
        if (node->element->GetTerrainLayer() == doc.m_CurrentTerrainLayer)
            node->element->Draw();
    if (!doc.m_ShowTransLevelCylinders)
        return;
    // Both layers' cylinders, not culled: they join the layers.
    for (auto* node = m_Cylinders.GetHeadNode(); node; node = node->next)
    {
        const TransLevelCylinderStruct& cylinder = *node->element;
        // The hover colour wins over the colour of the current cylinder, so a current one under
        // the cursor shows green and turns back when the cursor leaves.
        V_Color color(kCylinderColor);
        if (cylinder.m_CylinderID == m_HoveredCylinderID)
            color = V_Color(kHoverColor);
        else if (cylinder.m_CylinderID == m_CurrentCylinderID)
            color = V_Color(kCurrentCylinderColor);
        // The state from before is kept and put back after each cylinder, so the wires are unlit
        // and later drawing keeps its lighting.
        const bool lighting = V_Rasterizer::EnableLighting(false);
        V_Rasterizer::SetDefaultMaterial();
        V_RUTCylinder::DrawWire(ToEngineCylinder(cylinder), kCylinderSegments, color);
        V_Rasterizer::EnableLighting(lighting);
    }
}

// Shows one of three previews: the grid if a grid is being placed, else the cylinder, else the
// marker if the last search found a spot. The caller has already checked that there is a document.
void Editor_MarkerManager::DrawPlacementPreview()
{
    CMedDoc& doc = *m_pDoc;
    if (m_PlaceGrid)
    {
        // The grid is drawn see-through where the click would place it.
        if (m_pPlacementGridObject == nullptr)
            return;
        const V_Matrix world(m_pPlacementGridObject->GetPosition(), m_pPlacementGridObject->GetRotation());
        V_Model* pModel = m_pPlacementGridObject->GetModel();
        const V_ModelColorData* pColorData = pModel != nullptr ? pModel->GetColorData(0) : nullptr;
        // The model's own alpha is remembered and put back after the draw, so that the see-through
        // value does not stay on it. A model without colour data gets 1 back.
        const float alpha = pColorData != nullptr ? pColorData->m_Diffuse.a : 1.0f;
        if (pModel != nullptr)
            pModel->SetAlpha(0, kPreviewGridAlpha, true);
        const bool lighting = Editor_MarkerModel::DrawUnlit(doc, pModel, world);
        if (pModel != nullptr)
            pModel->SetAlpha(0, alpha, true);
        V_Rasterizer::EnableLighting(lighting);
        return;
    }
    const bool lighting = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    if (m_PlaceCylinder)
    {
        V_Matrix world;
        world.SetTranslation(m_CylinderPreviewBase);
        V_Rasterizer::SetWorldMatrix(world);
        V_RUTCylinder::DrawWire(kPlacedCylinderRadius, m_CylinderPreviewHeight, kCylinderSegments,
                                V_Color(kHoverColor), true);
    }
    else if (m_PreviewValid)
    {
        // The ends of the line are world points, so it is drawn with a default matrix. The sphere
        // is drawn about the origin and needs the translation to the preview position, so the
        // matrix has to be changed between the two.
        V_Rasterizer::SetWorldMatrix(V_Matrix());
        V_RUTLine::Draw(m_PreviewCursorPoint, m_PreviewPosition, V_Color(kHoverColor));
        V_Matrix world;
        world.SetTranslation(m_PreviewPosition);
        V_Rasterizer::SetWorldMatrix(world);
        V_RUTSphere::DrawWire(kPreviewSphereRadius, V_Color(kHoverColor), 8, 6, 12);
    }
    V_Rasterizer::EnableLighting(lighting);
}

// Keeps a single hovered item while PickItem goes through the candidates. The first one is taken
// whatever its distance and a later one must be nearer, so the first stays on a tie. The loser has
// its highlight switched off either way, whether it is the new candidate or the item hovered until
// now.
void Editor_MarkerManager::OfferHoverCandidate(Editor_Placeable* pItem, float distance, float& best)
{
    if (m_pHoveredItem != nullptr && !(distance < best))
    {
        pItem->SetHighlighted(false);
        return;
    }
    if (m_pHoveredItem != nullptr && m_pHoveredItem != pItem)
        m_pHoveredItem->SetHighlighted(false);
    m_pHoveredItem = pItem;
    pItem->SetHighlighted(true);
    best = distance;
}

// Finds what the cursor points at along the segment from start to end: markers first, then the
// grids of the current layer, then the cylinders. They compete through one best distance, measured
// from the eye to the position of the item and not to the point hit. Afterwards either an item or
// a cylinder is hovered, or nothing, but not both.
void Editor_MarkerManager::PickItem(const V_Vector& start, const V_Vector& end)
{
    m_pHoveredItem = nullptr;
    m_HoveredCylinderID = V_MAX_ULONG;
    const V_Vector eye = Editor_PlaceableManager::GetEyePosition();
    const auto distanceFromEye = [&eye](const V_Vector& point) { return (point - eye).Magnitude(); };
    float best = FLT_MAX;
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        if (Editor_Placeable* pCandidate = m_pEditorMarkerTypeManager[i].PickClosest(start, end))
            OfferHoverCandidate(pCandidate, distanceFromEye(pCandidate->GetPosition()), best);
    const V_Vector along = end - start;
    const float length = along.Magnitude();
    // Grids and cylinders are tested along a direction, which a segment without length does not
    // have; dividing by the length would fail. The markers have been offered by then.
    if (length <= 0.0f)
        return;
    const V_Vector direction = along * (1.0f / length);
    const uint32_t currentLayer = m_pDoc != nullptr ? m_pDoc->m_CurrentTerrainLayer : V_MAX_ULONG;
    for (auto* node = m_NexusGrids.GetHeadNode(); node; node = node->next)
    {
        // A grid of another layer is passed over, while a locked or missed one of this layer also
        // loses its highlight.
        Editor_NexusGrid* pGrid = node->element;
        if (pGrid->GetTerrainLayer() != currentLayer)
            continue;
        // A grid is hit where its object's box is, which the object tests along the direction.
        if (pGrid->IsLocked() || !pGrid->IntersectsSegment(start, direction))
            pGrid->SetHighlighted(false);
        else
            OfferHoverCandidate(pGrid, distanceFromEye(pGrid->GetPosition()), best);
    }
    const V_Ray ray(start, direction);
    for (auto* node = m_Cylinders.GetHeadNode(); node; node = node->next)
    {
        const TransLevelCylinderStruct& cylinder = *node->element;
        // The ray has no end, so a hit farther from the start than the segment is long is thrown
        // out. With a segment of 100, a cylinder hit at 120 does not count.
        V_Vector hit = start;
        if (!V_Intersection::RayIntersectsCylinder(ray, ToEngineCylinder(cylinder), hit) ||
            (hit - start).Magnitude() > length)
            continue;
        const float distance = distanceFromEye(cylinder.m_Position);
        // With nothing hovered yet the cylinder is taken whatever its distance, as
        // OfferHoverCandidate does for items.
        const bool first = m_pHoveredItem == nullptr && m_HoveredCylinderID == V_MAX_ULONG;
        if (!first && !(distance < best))
            continue;
        // A nearer cylinder displaces the hovered item, which loses its highlight. The cylinders
        // come last, so no item can be hovered again after this.
        if (m_pHoveredItem != nullptr)
            m_pHoveredItem->SetHighlighted(false);
        m_pHoveredItem = nullptr;
        m_HoveredCylinderID = cylinder.m_CylinderID;
        best = distance;
    }
}

// Applies a click to what PickItem last found. A plain click replaces the selection, Shift adds to
// it and Ctrl switches the hovered item on or off; both keys together do nothing. True means that
// something was hit.
bool Editor_MarkerManager::ClickSelect(bool shift, bool ctrl)
{
    if (shift && ctrl)
        return false;
    // A plain click empties the selection even when it hits nothing, which is how a click on bare
    // ground deselects.
    if (!shift && !ctrl)
    {
        ClearSelection();
        m_SelectionKind = kSelectionKindMarkers;
    }
    if (m_pHoveredItem == nullptr)
    {
        if (m_HoveredCylinderID == V_MAX_ULONG)
            return false;
        // A cylinder is not part of the selection list. It becomes current by its ID, and the
        // selection is emptied first, even with Shift or Ctrl held.
        ClearSelection();
        m_CurrentCylinderID = m_HoveredCylinderID;
        return true;
    }
    const int32_t kind = m_pHoveredItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID
                             ? static_cast<int32_t>(PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
                             : kSelectionKindMarkers;
    // Markers and grids are not mixed by a click: if the hovered item is of the other kind, the
    // list starts afresh, even with Shift or Ctrl.
    if (m_SelectionKind != kind)
        ClearSelection();
    m_CurrentCylinderID = V_MAX_ULONG;
    m_SelectionKind = kind;
    // This comes after the clearing above, so an item that has just lost its selection is selected
    // again and not taken for a second Ctrl click.
    if (ctrl && m_pHoveredItem->IsSelected())
        DeselectItem(m_pHoveredItem);
    else
        SelectItem(m_pHoveredItem);
    return true;
}

// Selects the markers a rubber band touches. If additive is false, markers outside the band are
// deselected one by one. Grids are not looked at, so selected grids stay in the list. The
// selection kind changes only if at least one marker is inside.
void Editor_MarkerManager::SelectInFrustum(const RECT& rect, bool additive)
{
    V_Frustum frustum;
    V_Rasterizer::GetSelectionFrustum(rect, frustum);
    for (uint32_t i = 0; m_pEditorMarkerTypeManager != nullptr && i < m_NumEditorMarkerTypeManagers; ++i)
        for (auto* node = m_pEditorMarkerTypeManager[i].GetItems().GetHeadNode(); node; node = node->next)
        {
            Editor_Placeable* pMarker = node->element;
            if (frustum.IntersectsSphere(pMarker->GetPosition(), kBandSelectRadius))
            {
                SelectItem(pMarker);
                m_SelectionKind = kSelectionKindMarkers;
            }
            else if (!additive && pMarker->IsSelected())
                DeselectItem(pMarker);
        }
}

// Adds an item to the end of the selection without clearing it first. Items are compared by GUID,
// so selecting one twice keeps a single entry.
void Editor_MarkerManager::SelectItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItem", V_THIS_FILE, __LINE__, u"");
        return;
    }
    for (auto* node = m_SelectedItems.GetHeadNode(); node; node = node->next)
        if (node->element->GetGUID() == pItem->GetGUID())
            return;
    pItem->SetSelected(true);
    m_SelectedItems.AddTail(pItem);
}

void Editor_MarkerManager::DeselectItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItem", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // An item that is not in the list is left alone, its selected flag included, so the flag and
    // the list change together.
    if (auto* node = m_SelectedItems.FindPtr(pItem))
    {
        pItem->SetSelected(false);
        m_SelectedItems.RemoveAt(node);
    }
}

void Editor_MarkerManager::ClearSelection()
{
    // The list is the way to the selected items, so their flags are cleared before it is emptied.
    for (auto* node = m_SelectedItems.GetHeadNode(); node; node = node->next)
        node->element->SetSelected(false);
    m_SelectedItems.RemoveAll();
}

// Builds a town grid with its placed object and files it. The object is made first, because it is
// the part that can fail: a type that is neither normal nor expansion, a missing row or a model
// that does not load gives null before a name is taken.
Editor_NexusGrid* Editor_MarkerManager::CreateNexusGrid(uint32_t guid, uint32_t objectGUID, int32_t gridType)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Object* pNexusGridObject = CreateNexusGridObject(objectGUID, gridType);
    if (pNexusGridObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNexusGridObject", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    auto* pNewNexusGrid = V_NewObject<Editor_NexusGrid>(V_THIS_FILE, __LINE__);
    pNewNexusGrid->SetGUID(guid);
    pNewNexusGrid->SetName(m_pDoc->MakeUniqueName(V_String(u"Nexus Grid")));
    pNewNexusGrid->SetGridObject(pNexusGridObject);
    pNewNexusGrid->SetGridType(gridType);
    AddNexusGrid(pNewNexusGrid);
    return pNewNexusGrid;
}

// Builds the object that stands for a town grid, for a new grid, for a change of type and for the
// placement preview, which passes V_MAX_ULONG as its GUID. The object is not filed in a list here;
// the caller gets it and has to keep or delete it. Null when the type, the row or the model is not
// usable.
Editor_Object* Editor_MarkerManager::CreateNexusGridObject(uint32_t objectGUID, int32_t gridType)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    uint32_t row = V_MAX_ULONG;
    if (gridType == Editor_NexusGrid::GRID_TYPE_NORMAL)
        row = kNormalNexusGridRow;
    else if (gridType == Editor_NexusGrid::GRID_TYPE_EXPANSION)
        row = kExpansionNexusGridRow;
    else
    {
        V_Assert::RaiseAndBreak(u"Invalid nexus grid type", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    CMedDoc& doc = *m_pDoc;
    const EditorObjectData* pObjectData =
        doc.m_EditorObjectManager.GetPlaceableData(row, PLACEABLE_OBJECT_TYPE_OBJECT);
    if (pObjectData == nullptr || !pObjectData->m_IsPresent)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // The first variant of the row's model event, or the row's own model.
    uint32_t modelResourceID = V_MAX_ULONG;
    uint32_t numVariants = 1;
    // A row with a model event takes the event's first model, and the event's count becomes the
    // number of variants. An event with the models 12 and 40 gives model 12 and two variants. An
    // event ID beyond the table, an empty event or a negative first model leaves V_MAX_ULONG,
    // which the test below turns into a failure.
    if (pObjectData->m_ModelEventID != V_MAX_ULONG)
    {
        if (pObjectData->m_ModelEventID < doc.m_NumEditorModelEventDatas)
        {
            const EditorModelEventData& modelEvent = doc.m_pEditorModelEventData[pObjectData->m_ModelEventID];
            numVariants = modelEvent.m_NumModelResources;
            if (modelEvent.m_NumModelResources > 0 && modelEvent.m_ModelResourceIDs[0] >= 0)
                modelResourceID = static_cast<uint32_t>(modelEvent.m_ModelResourceIDs[0]);
        }
    }
    else
        modelResourceID = pObjectData->m_ModelID;
    if (modelResourceID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"pObjectData->m_ModelEventID != V_MAX_ULONG || pObjectData->m_ModelID != V_MAX_ULONG",
                                V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }

    auto* pNewObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pNewObject->SetPlaceableType(PLACEABLE_OBJECT_TYPE_OBJECT);
    pNewObject->SetTypeIndex(row);
    pNewObject->SetDataType(PLACEABLE_OBJECT_TYPE_OBJECT, row);
    pNewObject->SetGUID(objectGUID);
    pNewObject->SetModelID(modelResourceID);
    pNewObject->SetVariant(1);
    pNewObject->SetNumVariants(numVariants);
    // The scale comes from the model's row. A model ID beyond the table keeps the scale the object
    // was created with.
    if (modelResourceID < doc.m_NumEditorModelDatas)
    {
        const EditorModelData& model = doc.m_pEditorModelData[modelResourceID];
        pNewObject->SetSecondScale(V_Vector(model.m_ScaleX, model.m_ScaleY, model.m_ScaleZ));
    }
    auto* pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
    // The model is handed to the object before it is started, and on failure the object alone is
    // deleted here.
    pNewObject->SetModel(pModel);
    if (!Editor_PlaceableObjectsManager::StartModel(*pModel, modelResourceID, doc))
    {
        V_DeleteObject(pNewObject);
        AfxMessageBox(u"Sorry, the model did not load.", MB_OK);
        return nullptr;
    }
    pModel->SetOpacity(0.0f, true);
    if (!doc.m_AnimateWorld)
        pModel->ResetAnimation(true);
    pNewObject->SetTypeData(pObjectData);
    // The row's health, capped at its maximum.
    pNewObject->SetHitpoints(-1);
    return pNewObject;
}

// Changes the type of an existing grid by giving it a new object. The grid itself stays, with its
// GUID and name, so a pointer to it remains good, but a pointer to its old object should not be
// kept across this call.
bool Editor_MarkerManager::RecreateNexusGridObject(uint32_t gridGUID, int32_t gridType)
{
    Editor_NexusGrid* pNexusGrid = FindNexusGrid(gridGUID);
    if (pNexusGrid == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNexusGrid", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    uint32_t objectGUID = V_MAX_ULONG;
    // The new object takes over the GUID of the old one, so that whatever names the object by GUID
    // still finds it. A new GUID is drawn only if the grid has no object.
    if (const Editor_Object* pOld = pNexusGrid->GetGridObject())
        objectGUID = pOld->GetGUID();
    else
    {
        V_Assert::RaiseAndBreak(u"pNexusGridObject", V_THIS_FILE, __LINE__, u"");
        objectGUID = m_pDoc != nullptr ? m_pDoc->TakeNextGUID() : V_MAX_ULONG;
    }
    // The new object is built before the grid gives up the old one, so on failure the grid keeps
    // its object and its type.
    Editor_Object* pNexusGridObject = CreateNexusGridObject(objectGUID, gridType);
    if (pNexusGridObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNexusGridObject", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pNexusGrid->SetGridObject(pNexusGridObject);
    pNexusGrid->SetGridType(gridType);
    // The grid hands its place on to the new object.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    pNexusGrid->GetRotationAngles(x, y, z);
    pNexusGrid->SetPosition(pNexusGrid->GetPosition());
    pNexusGrid->SetRotationAngles(x, y, z);
    pNexusGrid->SetTerrainLayer(pNexusGrid->GetTerrainLayer());
    return true;
}

// The preview object is built for the grid type set at this moment, so a change of m_GridType
// needs another call. If the build fails the pointer is null, and DrawPlacementPreview then draws
// no grid.
void Editor_MarkerManager::RefreshPlacementGrid()
{
    DeletePlacementGridObject();
    m_pPlacementGridObject = CreateNexusGridObject(V_MAX_ULONG, m_GridType);
}

void Editor_MarkerManager::AddNexusGrid(Editor_NexusGrid* pGrid)
{
    if (pGrid == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNexusGrid", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_NexusGrids.InsertSorted(pGrid, true);
    // Without a level the document has no culler yet.
    V_VisibilityCuller* pCuller = m_pDoc != nullptr ? &m_pDoc->m_VisibilityCuller : nullptr;
    // A grid that already has a culler is not added a second time. One added before the culler is
    // ready stays without it here.
    if (pCuller != nullptr && pCuller->IsInitialised() && pGrid->GetCuller() == nullptr)
        pGrid->AddToCuller(pCuller);
}

Editor_NexusGrid* Editor_MarkerManager::FindNexusGrid(uint32_t guid) const
{
    auto* node = FindPlaceableNode(m_NexusGrids, guid);
    return node != nullptr ? node->element : nullptr;
}

// Takes the grid out of every place in this manager that holds its pointer and then deletes it,
// unlike RemoveMarker, which hands its marker back. The caller's own pointers to the grid are dead
// afterwards.
void Editor_MarkerManager::RemoveNexusGrid(uint32_t guid)
{
    Editor_NexusGrid* pFoundElement = FindNexusGrid(guid);
    if (pFoundElement == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pFoundElement", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The name is read from the grid and the culler is left through it, so both steps have to come
    // before the deletion.
    ReleaseName(*pFoundElement);
    m_NexusGrids.RemovePtr(pFoundElement);
    if (auto* node = m_VisibleNexusGrids.FindPtr(pFoundElement))
        m_VisibleNexusGrids.RemoveAt(node);
    if (auto* node = m_SelectedItems.FindPtr(pFoundElement))
        m_SelectedItems.RemoveAt(node);
    pFoundElement->RemoveFromCuller();
    if (m_pHoveredItem == pFoundElement)
        m_pHoveredItem = nullptr;
    V_DeleteObject(pFoundElement);
}

// Deletes the preview object and every grid. The visible list holds the same pointers and is
// emptied too; the selection and the hover are not, so a caller that goes on using them has to
// reset them, as Clear does.
void Editor_MarkerManager::DeleteNexusGrids()
{
    DeletePlacementGridObject();
    while (Editor_NexusGrid* pGrid = m_NexusGrids.RemoveHead())
        V_DeleteObject(pGrid);
    m_VisibleNexusGrids.RemoveAll();
}

void Editor_MarkerManager::DeletePlacementGridObject()
{
    if (m_pPlacementGridObject == nullptr)
        return;
    V_DeleteObject(m_pPlacementGridObject);
    // The null tells the preview drawing and the next call that there is no object any more, so it
    // is not deleted twice.
    m_pPlacementGridObject = nullptr;
}

// Gives the item's name back to the document, so that a later item may use it. It has to run while
// the item still exists, as the name is read from it.
void Editor_MarkerManager::ReleaseName(const Editor_Placeable& item)
{
    if (m_pDoc == nullptr)
        return;
    V_String name;
    item.GetName(name);
    m_pDoc->m_UsedNames.Remove(name);
}
