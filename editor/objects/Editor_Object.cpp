/*
 * Keeps a placed object in step with what represents it elsewhere: its engine model, ground decal,
 * walkable mesh and tied trap entity. The setters pass position, rotation and scale on to those
 * parts, finding the decal and the entity through the active document on each call. Box queries,
 * the hover pick and the culling bounds read the box layers of the current model's data. Joined
 * objects are reached by recursion over stored GUIDs, with m_Visited as the shared mark that ends
 * it. The object owns its models and walkable mesh, but Reset only drops the decal handle, so
 * ReleaseDecal has to run before it.
 */
#include "editor/objects/Editor_Object.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/Editor_WalkableMeshManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/GameConstants.h"
#include "game/Level.h"
#include "v_decal/V_DecalManager.h"

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "game/WalkableMesh.h"
#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_BBoxLayerSet.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The box layers of a model's data the object reads.
constexpr uint32_t kObjectCollisionBoxLayer = 2;
constexpr uint32_t kObjectVisibilityBoxLayer = 5;
constexpr uint32_t kObjectFootprintBoxLayer = 6;
constexpr float kObjectRadiansToDegrees = 57.29578f;
constexpr uint32_t kObjectJoinBlockSize = 8;

// The box layer read for the one asked: models with fewer box layers, or none in the asked one, fall back to layer
// 0; -1 when that has none either.
uint32_t BoxLayerOf(const V_BBoxLayerSet& layers, uint32_t layer)
{
    // A model with 3 layers asked for layer 6 reads layer 0 instead. One with no layers at all
    // gives V_MAX_ULONG, which callers must test for before using the result as an index.
    if (layer >= layers.GetLayerCount() || layers.GetBoxCount(layer) == 0)
        layer = 0;
    return layer < layers.GetLayerCount() && layers.GetBoxCount(layer) != 0 ? layer : V_MAX_ULONG;
}

// Takes the pointer by reference and nulls it, so a second call through the same pointer does
// nothing.
void DestroyObjectModel(V_Model*& pModel)
{
    if (pModel == nullptr)
        return;
    pModel->Destroy();
    pModel->SetDefaults();
    V_DeleteObject(pModel);
    pModel = nullptr;
}
} // namespace

// False means only that Init failed. A class index that is missing or out of range asserts but
// still returns true: the model is built and merely starts without its default animation.
bool Editor_PlaceableObjectsManager::StartModel(V_Model& model, uint32_t modelResourceID, CMedDoc& doc)
{
    if (!model.Init(modelResourceID, &doc.m_ModelMgr, 0, false, nullptr, nullptr, 0, 0, 0))
        return false;
    const uint32_t modelClassID = model.GetModelData()->GetModelClassIndex();
    if (modelClassID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"modelClassID < V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        return true;
    }
    if (modelClassID >= doc.m_NumEditorModelClassDatas)
    {
        V_Assert::RaiseAndBreak(u"modelClassID < pDoc->m_NumEditorModelClassDatas", V_THIS_FILE, __LINE__, u"");
        return true;
    }
    PlayModelState(model, doc.m_pEditorModelClassData[modelClassID].m_DefaultAnimationState, GetTickCount());
    return true;
}

void Editor_PlaceableObjectsManager::PlayModelState(V_Model& model, uint32_t state, uint32_t time)
{
    // A definition without the state keeps its model still rather than asserting for every placed copy.
    if (model.GetModelData() == nullptr || model.GetModelData()->GetAnimationState(state) == nullptr)
        return;
    model.SetAnimationState(static_cast<int32_t>(state), 0, time, false, false, false, false);
}

Editor_Object::Editor_Object()
{
    m_TintColor = V_COLOR_WHITE;
    m_Joins.Init(kObjectJoinBlockSize, kObjectJoinBlockSize);
}

Editor_Object::~Editor_Object()
{
    // Reset clears the join list and so needs it intact; the list's storage is freed only
    // afterwards.
    Editor_Object::Reset();
    m_Joins.Destroy();
}

void Editor_Object::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_EditorObjectManager.AddToVisibleList(this);
}

void Editor_Object::DestroyModels()
{
    DestroyObjectModel(m_pModel);
    DestroyObjectModel(m_pRoofModel);
    DestroyObjectModel(m_pWallModel);
    // This is only the address of the model that the cached footprint reach was measured on. It
    // must go with the model, because a later model could be given the same address and would then
    // take over the old reach.
    m_pReachModel = nullptr;
}

bool Editor_Object::ReplaceModel(uint32_t modelResourceID, CMedDoc& doc)
{
    // The new model is built beside the old one, so a resource that does not load leaves the object as it was and
    // no unbuilt model is ever drawn.
    V_Model* pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
    if (!Editor_PlaceableObjectsManager::StartModel(*pModel, modelResourceID, doc))
    {
        DestroyObjectModel(pModel);
        return false;
    }
    // The old model is deleted here, so a pointer taken from m_pModel before a successful call is
    // dead after it.
    DestroyObjectModel(m_pModel);
    m_pModel = pModel;
    m_pReachModel = nullptr;
    // The new model has not been given the object's scale yet.
    ApplyModelScale();
    return true;
}

bool Editor_Object::RecreateModel(uint32_t modelResourceID, CMedDoc* pDoc)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return ReplaceModel(modelResourceID, *pDoc);
}

void Editor_Object::DestroyComplete()
{
    Editor_Object::Reset();
    // The join storage goes as the destructor frees it, and comes back empty for the owner's further use.
    m_Joins.Destroy();
    m_Joins.Init(kObjectJoinBlockSize, kObjectJoinBlockSize);
}

void Editor_Object::Reset()
{
    Editor_Placeable::Reset();
    Editor_LitPlaceable::Reset();
    DestroyModels();
    m_pTypeData = nullptr;
    m_IsColliding = false;
    m_Visited = false;
    m_Joins.Clear();
    FreeWalkableMesh();
    // Only the handle is dropped. CopyFrom gives a copy the same handle as its source, so
    // returning the decal here would let a discarded copy take it away from the live object.
    m_hObjectDecal = nullptr;
    m_ImpassableBits.clear();
    m_ImpassableTiles = ImpassableTiles::None;
    m_ResourceQuantity = 0;
    m_ScaleLocked = false;
    m_UnitObjectDrop = -1;
    m_UnitOverrideParameters = -1;
    m_MissionSpecific = false;
}

Editor_Object* Editor_Object::CopyFrom(const Editor_Object& source)
{
    // An object that shows a model already is a live one: it keeps its model unless the resource differs, and its
    // walkable meshes, which the level lists, stay as they are.
    const bool isLive = m_pModel != nullptr;
    // Read before the copying below overwrites it, since the choice to rebuild the model compares
    // the old ID with the new one.
    const uint32_t heldResourceID = m_ModelResourceID;
    CopyPlaceableData(source, *this);
    // The lock and the model's default scale are properties a snapshot restores.
    m_IsLocked = source.m_IsLocked;
    m_SecondScale = source.m_SecondScale;
    m_SavedPosition2 = source.m_SavedPosition2;

    m_PlayerID = source.m_PlayerID;
    m_FireDamage = source.m_FireDamage;
    m_Hitpoints = source.m_Hitpoints;
    m_HasHealth = source.m_HasHealth;
    m_pTypeData = source.m_pTypeData;
    m_DataPlaceableType = source.m_DataPlaceableType;
    m_DataIndex = source.m_DataIndex;
    m_ModelResourceID = source.m_ModelResourceID;
    m_ModelVariantID = source.m_ModelVariantID;
    m_NumModelVariants = source.m_NumModelVariants;
    m_IsColliding = source.m_IsColliding;
    m_IsJoined = source.m_IsJoined;
    m_Visited = source.m_Visited;
    m_PositionLocked = source.m_PositionLocked;
    m_IsMaster = source.m_IsMaster;
    m_GroupMasterGUID = source.m_GroupMasterGUID;
    // Joins name their partners by GUID, so the copied list holds no pointer into another object.
    m_Joins.CopyFrom(source.m_Joins);
    m_ScaleLocked = source.m_ScaleLocked;
    m_ResourceQuantity = source.m_ResourceQuantity;
    m_TintColor = source.m_TintColor;
    // Source and copy now refer to one and the same decal; no second one is created.
    m_hObjectDecal = source.m_hObjectDecal;
    m_HasBaseScale = source.m_HasBaseScale;
    for (uint32_t i = 0; i < 3; ++i)
        m_ObjectValues[i] = source.m_ObjectValues[i];

    CMedDoc* pDoc = GetActiveDocument();
    bool hasNewModel = false;
    // A live object with an unchanged resource ID keeps its model, while one with a different ID,
    // or an object that had no model, gets a new one. Without an active document none is built.
    if (m_ModelResourceID == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"m_ModelResourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    else if (pDoc != nullptr && (!isLive || heldResourceID != m_ModelResourceID))
    {
        hasNewModel = ReplaceModel(m_ModelResourceID, *pDoc);
        if (!hasNewModel)
            V_Assert::RaiseAndBreak(u"modelLoaded", V_THIS_FILE, __LINE__, u"");
    }
    // Needed for a model that was kept, since the copied scales may differ from the ones it shows.
    // ReplaceModel has already done this for a new one.
    ApplyModelScale();
    // A restored object (an undone delete) has a model of its own again, which has yet to show the clouds.
    if (hasNewModel)
        ApplyTypeCloudMapping(*pDoc);

    // The mesh is built anew for this object and the pointer is not copied: each object deletes
    // the mesh it holds, so a shared one would be deleted twice.
    if (source.m_pWalkableMesh != nullptr && !isLive)
    {
        // An object without a model was never given to the level's walkable surfaces: what it holds is its own.
        FreeWalkableMesh();
        if (pDoc != nullptr)
            m_pWalkableMesh = pDoc->m_WalkableMeshManager.CreateWalkableMeshes(*this);
        if (m_pWalkableMesh == nullptr)
            V_Assert::RaiseAndBreak(u"m_pWalkableMesh", V_THIS_FILE, __LINE__, u"");
    }

    m_JumpLinkTargetGUID = source.m_JumpLinkTargetGUID;
    m_TrapEntityGUID = source.m_TrapEntityGUID;
    m_UnitObjectDrop = source.m_UnitObjectDrop;
    m_UnitOverrideParameters = source.m_UnitOverrideParameters;
    m_MissionSpecific = source.m_MissionSpecific;
    m_UnitAttentionGetter = source.m_UnitAttentionGetter;
    m_ImpassableBits = source.m_ImpassableBits;
    m_ImpassableTiles = source.m_ImpassableTiles;
    return this;
}

// Takes degrees. The tied trap entity gets all three angles as they are, while the decal gets only
// the turn about z, in radians: z = 90 becomes about -1.571.
void Editor_Object::SetRotation(float x, float y, float z)
{
    CMedDoc* pDoc = GetActiveDocument();
    SetRotationAngles(x, y, z);
    // The ground decal turns the other way round: its texture is projected from above.
    if (pDoc != nullptr)
        if (V_Decal* pDecal = FindObjectDecal(*pDoc))
            pDecal->SetRotation(-z * PLACEABLE_DEGREES_TO_RADIANS);
    if (Editor_TrapEntity* pEntity = FindTiedTrapEntity())
        pEntity->SetRotationFromObject(x, y, z);
}

// V_MAX_ULONG marks an object with no tied entity. The GUID is looked up on each call, so no
// pointer is kept that could outlive the entity.
Editor_TrapEntity* Editor_Object::FindTiedTrapEntity() const
{
    if (m_TrapEntityGUID == V_MAX_ULONG)
        return nullptr;
    CMedDoc* pDoc = FindActiveDocument();
    return pDoc != nullptr ? pDoc->m_TrapManager.FindEntityForObject(m_TrapEntityGUID) : nullptr;
}

// Having no handle is ordinary and gives null quietly. A handle that the manager finds no decal
// for asserts, because the two are meant to exist together.
V_Decal* Editor_Object::FindObjectDecal(CMedDoc& doc) const
{
    if (m_hObjectDecal == nullptr)
        return nullptr;
    V_Decal* pDecal = doc.m_ObjectDecalManager.GetDecal(m_hObjectDecal);
    if (pDecal == nullptr)
        V_Assert::RaiseAndBreak(u"pDecal", V_THIS_FILE, __LINE__, u"");
    return pDecal;
}

// The position comes as an argument because SetPosition calls this before the base class has
// stored the new one in m_Position.
void Editor_Object::MoveObjectDecal(const V_Vector& position)
{
    if (m_hObjectDecal == nullptr)
        return;
    if (CMedDoc* pDoc = GetActiveDocument())
        if (V_Decal* pDecal = FindObjectDecal(*pDoc))
            pDecal->SetPosition(position);
}

void Editor_Object::SetTint(const V_Color& color)
{
    m_TintColor = color;
    if (m_pModel != nullptr)
        m_pModel->SetColor(0, V_ColorFloat(color), true);
}

// Turns the GUID kept in a join into the object. VisitGroup passes over a null result, so a join
// that finds no partner does not stop the walk.
Editor_Object* Editor_Object::FindGroupMember(uint32_t guid)
{
    if (guid == V_MAX_ULONG)
        return nullptr;
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return nullptr;
    return static_cast<Editor_Object*>(pDoc->m_EditorObjectManager.m_ObjectManager.FindItem(guid));
}

// Runs the operation on each direct partner; callers pass their own method, so the calls spread
// through the group depth first. With A joined to B and B to C, A marks itself and calls B, B
// marks itself and calls C, and C's call back to B finds the mark and gets false. False tells the
// caller to leave this object alone. An object without joins gives true at once and is not marked.
template <typename Operation> bool Editor_Object::VisitGroup(Operation&& operation)
{
    if (!m_IsJoined)
        return true;
    // The marks stop a cycle of joins; the hub clears them every input tick.
    if (m_Visited)
        return false;
    m_Visited = true;
    for (auto* node = m_Joins.GetHeadNode(); node; node = node->next)
        if (Editor_Object* pMember = FindGroupMember(node->element.m_GUID))
            operation(*pMember);
    return true;
}

void Editor_Object::Translate(const V_Vector& delta)
{
    if (!VisitGroup([&](Editor_Object& member) { member.Translate(delta); }))
        return;
    Editor_Placeable::Translate(delta);
    // The base class has already added the delta to m_Position, so the decal is set to the
    // object's new place.
    MoveObjectDecal(m_Position);
    m_Visited = false;
}

// The mark set by VisitGroup stays on after this call, so a joined object takes no further lock
// change until the marks are cleared. The same holds for SetGroupMaster.
void Editor_Object::SetPositionLocked(bool locked)
{
    if (VisitGroup([&](Editor_Object& member) { member.SetPositionLocked(locked); }))
        m_PositionLocked = locked;
}

// With a real GUID every member reached stores it, and only the one whose own GUID matches is
// flagged as master: for 7, object 7 is flagged and object 9 is not. V_MAX_ULONG undoes this,
// leaving each member with its own GUID and no flag. The joins themselves are not touched.
void Editor_Object::SetGroupMaster(uint32_t masterGUID)
{
    if (!VisitGroup([&](Editor_Object& member) { member.SetGroupMaster(masterGUID); }))
        return;
    if (masterGUID == V_MAX_ULONG)
    {
        m_GroupMasterGUID = m_GUID;
        m_IsMaster = false;
        return;
    }
    m_GroupMasterGUID = masterGUID;
    m_IsMaster = masterGUID == m_GUID;
}

// Removes this object's side of the join only; the partner's list still names this object until
// RemoveJoin is called there too. The walk goes on after a match, so duplicate joins to the same
// GUID all go.
void Editor_Object::RemoveJoin(uint32_t guid)
{
    auto* node = m_Joins.GetHeadNode();
    while (node != nullptr)
    {
        // Taken before Remove, after which the node can no longer be followed.
        auto* next = node->next;
        if (node->element.m_GUID == guid)
            m_Joins.Remove(node);
        node = next;
    }
    // VisitGroup and RotateByAngles read the flag and not the list, so it has to fall with the
    // last join.
    if (m_Joins.GetSize() == 0)
        m_IsJoined = false;
}

void Editor_Object::AddJoin(const Editor_ObjectJoin& join)
{
    m_Joins.AddTail(join);
    m_IsJoined = true;
}

// pitchDelta and headingDelta are changes in degrees, while yAngle is the new angle itself and
// goes straight through to SetRotationAngles. Partners are not turned from here. A joined object
// marks itself and ignores further calls until the mark is cleared.
void Editor_Object::RotateByAngles(float pitchDelta, float yAngle, float headingDelta, bool)
{
    if (m_IsJoined && m_Visited)
        return;
    if (m_IsJoined)
        m_Visited = true;
    // The two changes are combined into one turn and applied to the current rotation as
    // quaternions. Pitch and heading are then read back from the result in radians, hence the
    // conversion to degrees at the end.
    V_Quat turn(0.0f, 0.0f, 1.0f, headingDelta * PLACEABLE_DEGREES_TO_RADIANS);
    V_Quat::Multiply(V_Quat(1.0f, 0.0f, 0.0f, pitchDelta * PLACEABLE_DEGREES_TO_RADIANS), turn, turn);
    V_Quat rotation;
    V_Quat::Multiply(turn, m_Rotation, rotation);
    float heading = 0.0f;
    float pitch = 0.0f;
    rotation.GetHeadingAndPitch(heading, pitch);
    SetRotationAngles(pitch * kObjectRadiansToDegrees, yAngle, heading * kObjectRadiansToDegrees);
}

void Editor_Object::SetPosition(const V_Vector& position)
{
    MoveObjectDecal(position);
    Editor_Placeable::SetPosition(position);
    // The point's own setter would move the object again.
    if (Editor_TrapEntity* pEntity = FindTiedTrapEntity())
        pEntity->SetPositionFromObject(position);
}

// Multiplies the object's own scale by the model's default scale, axis by axis: (2, 2, 1) with
// (0.5, 1, 3) gives (1, 2, 3). A 0 in either one makes that axis flat.
V_Vector Editor_Object::GetTotalScale() const
{
    return V_Vector(m_Scale.x * m_SecondScale.x, m_Scale.y * m_SecondScale.y, m_Scale.z * m_SecondScale.z, 0.0f);
}

// An object without type data, or a type without a render state, is ordinary and gives null
// quietly; a missing document or table, or an index past its end, asserts. The three tests below
// read null as no blending, no alpha test and z writes left on. The result points into the
// document's table and is not the caller's to free.
const EditorRenderStateData* Editor_Object::FindRenderState() const
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    if (pDoc->m_pEditorRenderStateData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pRenderStateData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    if (m_pTypeData == nullptr || m_pTypeData->m_RenderState == V_MAX_ULONG)
        return nullptr;
    if (m_pTypeData->m_RenderState >= pDoc->m_NumEditorRenderStateDatas)
    {
        V_Assert::RaiseAndBreak(u"renderState < pDoc->m_NumEditorRenderStateDatas", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &pDoc->m_pEditorRenderStateData[m_pTypeData->m_RenderState];
}

bool Editor_Object::UsesAlphaBlend() const
{
    const EditorRenderStateData* pState = FindRenderState();
    return pState != nullptr && pState->m_EnableAlphaBlend;
}

bool Editor_Object::UsesAlphaTest() const
{
    const EditorRenderStateData* pState = FindRenderState();
    return pState != nullptr && pState->m_AlphaTestCompareValue > 0.01f;
}

bool Editor_Object::HasNoZWrites() const
{
    const EditorRenderStateData* pState = FindRenderState();
    return pState != nullptr && !pState->m_EnableZWrites;
}

void Editor_Object::DrawModel(uint32_t time)
{
    if (m_pModel == nullptr)
        return;
    // The matrix holds rotation and translation only, because ApplyModelScale has already put the
    // scale on the model. Update has to come before Draw so that the model is drawn at this place
    // and time.
    V_Matrix world;
    world.SetRotationAndTranslation(m_Rotation, m_Position);
    m_pModel->Update(time, world);
    m_pModel->Draw();
}

void Editor_Object::ApplyModelScale()
{
    if (m_pModel == nullptr)
        return;
    const V_Vector scale = GetTotalScale();
    const V_Vector& current = m_pModel->GetScale();
    // Spares the engine a call when no axis has changed. The comparison is exact on purpose: the
    // model is given these very values.
    if (scale.x != current.x || scale.y != current.y || scale.z != current.z)
        m_pModel->SetScale(scale, true);
}

// The model gets the total scale, but the decal gets the object's own scale without the model's
// default. m_Scale is read back only after the base class has stored the new value.
void Editor_Object::SetScale(const V_Vector& scale)
{
    Editor_Placeable::SetScale(scale);
    ApplyModelScale();
    if (m_hObjectDecal == nullptr)
        return;
    CMedDoc* pDoc = GetActiveDocument();
    V_Decal* pDecal = pDoc != nullptr ? FindObjectDecal(*pDoc) : nullptr;
    // The engine refuses a decal of no size; a scale of 0 stays with the object.
    if (pDecal != nullptr && m_Scale.x > 0.0f && m_Scale.y > 0.0f)
        pDecal->SetScale(m_Scale);
}

void Editor_Object::SetSecondScale(const V_Vector& scale)
{
    if (!(scale == m_SecondScale))
        V_CullableObject::SetSecondScale(scale);
    // Runs even when the second scale is unchanged, so a model that shows another scale is brought
    // back into line.
    ApplyModelScale();
}

// On true the box is relative to the object and the caller still has to place it. On false it is
// already a point at m_Position, so callers must return at once, or the position would be added
// twice.
bool Editor_Object::GetModelBox(uint32_t layer, V_BBox& box) const
{
    if (m_pModel != nullptr && GetModelLayerBox(*m_pModel, layer, box))
        return true;
    // Without a box of the model the object is a point where it stands.
    box.Reset();
    box.m_Centre = m_Position;
    return false;
}

// Only the first box of the layer is read, after the fallback to layer 0. On false the box is left
// reset.
bool Editor_Object::GetModelLayerBox(const V_Model& model, uint32_t layer, V_BBox& box)
{
    box.Reset();
    if (model.GetModelData() == nullptr)
        return false;
    layer = BoxLayerOf(model.GetModelData()->GetBoxLayerSet(), layer);
    if (layer == V_MAX_ULONG)
        return false;
    V_LayerBox layerBox;
    model.GetLayerBBox(layer, 0, layerBox, true, false);
    box = layerBox.m_Box;
    return true;
}

void Editor_Object::GetVisibilityBox(V_BBox& box) const
{
    if (!GetModelBox(kObjectVisibilityBoxLayer, box))
        return;
    // The centre moves with the position but does not turn with the object.
    box.m_Centre = box.m_Centre + m_Position;
    V_Quat::Multiply(box.m_Rotation, m_Rotation, box.m_Rotation);
}

void Editor_Object::GetFootprintBox(V_BBox& box) const
{
    if (!GetModelBox(kObjectFootprintBoxLayer, box))
        return;
    // The box turns about its own centre here too, as in GetVisibilityBox. FootprintReach depends
    // on that: the centre's distance from the object does not change with rotation.
    box.m_Centre = box.m_Centre + m_Position;
    V_Quat::Multiply(box.m_Rotation, m_Rotation, box.m_Rotation);
}

void Editor_Object::GetCollisionBox(V_BBox& box) const
{
    if (!GetModelBox(kObjectCollisionBoxLayer, box))
        return;
    // The whole box goes through the matrix, so here the centre swings round the object as well.
    // With a centre at (2, 0, 0) and a turn of 180 degrees about z, this box ends up 2 to the
    // negative x side of the object, where a footprint box would stay on the positive side.
    box.Transform(V_Matrix(m_Position, m_Rotation));
}

// Gives the farthest any corner of the footprint box can lie from the object, before scaling, and
// keeps it for as long as the model stays the same. A centre 3 away with half dimensions (2, 2,
// 1), whose length is 3, gives 6.
float Editor_Object::FootprintReach()
{
    if (m_pModel != nullptr && m_pReachModel == m_pModel)
        return m_FootprintReach;
    m_pReachModel = m_pModel;
    // Infinity means that no limit is known, and it is cached like any other result.
    // IntersectsSegment then skips its quick test and goes straight to the box.
    m_FootprintReach = std::numeric_limits<float>::infinity();
    if (m_pModel == nullptr || m_pModel->GetModelData() == nullptr)
        return m_FootprintReach;
    const V_BBoxLayerSet& layers = m_pModel->GetModelData()->GetBoxLayerSet();
    const uint32_t layer = BoxLayerOf(layers, kObjectFootprintBoxLayer);
    if (layer == V_MAX_ULONG)
        return m_FootprintReach;
    const V_LayerBox& stored = layers.GetBox(layer, 0);
    // A box tied to a joint moves with the animation, so its stored place gives no lasting limit.
    if (stored.m_ParentLinkType == static_cast<int32_t>(V_MODEL_LINK_TYPE_JOINT) && stored.m_ParentLinkIndex != -1)
        return m_FootprintReach;
    // The box turns about its own centre, so no corner lies farther from the position than this.
    m_FootprintReach = stored.m_Box.m_Centre.Magnitude() + stored.m_Box.m_HalfDims.Magnitude();
    return m_FootprintReach;
}

bool Editor_Object::IntersectsSegment(const V_Vector& origin, const V_Vector& direction)
{
    // The hover pick asks every object in view each tick; most rays pass far from an object's reach, which is
    // cheaper to rule out than the box.
    const float lengthSquared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    const float reach = FootprintReach();
    // The quick test needs a direction of some length, as it divides by the square of it, and a
    // finite reach.
    if (m_pModel != nullptr && lengthSquared > 0.0f && reach < std::numeric_limits<float>::infinity())
    {
        const V_Vector& scale = m_pModel->GetScale();
        // The reach is unscaled, so the largest axis scale is applied to it, by magnitude so that
        // a negative scale counts too. The small factor and addend leave room for rounding: reach
        // 6 at scale 2 gives 12.013.
        const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        const float bound = reach * largest * 1.001f + 0.001f;
        const V_Vector toItem(m_Position.x - origin.x, m_Position.y - origin.y, m_Position.z - origin.z);
        // Projects the object onto the ray's line, measured in lengths of direction, which
        // therefore need not be a unit vector. What remains in off is the sideways distance: from
        // the origin along (2, 0, 0), an object at (6, 3, 0) has along = 12 / 4 = 3 and off = (0,
        // 3, 0). The line counts as endless both ways, so an object behind the origin is left for
        // the box test to settle.
        const float along =
            (toItem.x * direction.x + toItem.y * direction.y + toItem.z * direction.z) / lengthSquared;
        const V_Vector off(toItem.x - direction.x * along, toItem.y - direction.y * along,
                           toItem.z - direction.z * along);
        if (off.x * off.x + off.y * off.y + off.z * off.z > bound * bound)
            return false;
    }
    V_BBox box;
    GetFootprintBox(box);
    V_Vector hit;
    return box.IntersectsRay(origin, direction, hit, true);
}

// The centre is handed on relative to the object, without m_Position. When the model has no box
// the old bounds stay, so the point that GetModelBox falls back to never reaches the culler.
void Editor_Object::UpdateBounds()
{
    if (m_pModel == nullptr)
        return;
    V_BBox box;
    if (!GetModelBox(kObjectCollisionBoxLayer, box))
        return;
    SetBoundsHalfDims(box.m_HalfDims);
    SetBoundsCentre(box.m_Centre);
}

// Stretches the culling bounds over the shadow as well as the body, so that an object can still be
// drawn when only its shadow is in view. The unscaled collision box is scaled and placed in the
// world, widened along the light, then turned back into an unscaled box relative to the object.
void Editor_Object::UpdateShadowBounds()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (m_pTypeData == nullptr || !m_pTypeData->m_UsesStencilShadows || m_pModel == nullptr)
        return;
    const Editor_GlobalLight* pGlobalLight = pDoc->m_LightManager.GetGlobalLight(m_TerrainLayer);
    if (pGlobalLight == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Shadow group and casting are set before the box is examined, so they hold even when one of
    // the returns below leaves the bounds unchanged.
    m_pModel->SetShadowGroup(0, pGlobalLight->GetShadowGroup(), true);
    m_pModel->SetShadowCast(-1, 0, true, true);
    const V_ModelData* pModelData = m_pModel->GetModelData();
    if (pModelData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModelData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Tests the collision layer directly and not through BoxLayerOf, so there is no fallback to
    // layer 0 here.
    const V_BBoxLayerSet& layers = pModelData->GetBoxLayerSet();
    if (kObjectCollisionBoxLayer >= layers.GetLayerCount() || layers.GetBoxCount(kObjectCollisionBoxLayer) == 0)
        return;
    V_LayerBox layerBox;
    m_pModel->GetLayerBBox(kObjectCollisionBoxLayer, 0, layerBox, false, false);
    V_Vector halfDims = layerBox.m_Box.m_HalfDims;
    V_Vector centre = layerBox.m_Box.m_Centre;
    const V_Vector s = GetTotalScale();
    // A flat scale would divide the box back by 0 into an infinite culler box: the old box stays.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f)
        return;

    // A model with no shadows skips the widening; its plain box still goes through the clamp at
    // the end.
    if (m_pModel->GetShadowCount() != 0)
    {
        const V_Vector world(centre.x * s.x + m_Position.x, centre.y * s.y + m_Position.y,
                             centre.z * s.z + m_Position.z);
        const float hx = s.x * halfDims.x;
        const float hy = s.y * halfDims.y;
        const float hz = s.z * halfDims.z;
        V_Vector minimum(world.x - hx, world.y - hy, world.z - hz);
        V_Vector maximum(world.x + hx, world.y + hy, world.z + hz);
        const float top = world.z + hz;
        // Only the top corners are followed, since higher points throw longer shadows. They are
        // copied out before the loop because minimum and maximum are handed to ExtendShadowBounds
        // to be widened for each corner in turn.
        const V_Vector corners[] = {V_Vector(maximum.x, maximum.y, top), V_Vector(maximum.x, minimum.y, top),
                                    V_Vector(minimum.x, minimum.y, top), V_Vector(minimum.x, maximum.y, top)};
        float length = 0.0f;
        for (const V_Vector& corner : corners)
            length = std::max(length, pGlobalLight->ExtendShadowBounds(corner, minimum, maximum));
        // The wider horizontal extent serves both axes: 10 in x and 6 in y give a half of 5 for
        // each. The division below takes the scale out again, so at a scale of 2 the stored half
        // is 2.5.
        const float half = std::max(maximum.x - minimum.x, maximum.y - minimum.y) * 0.5f;
        halfDims = V_Vector(half / s.x, half / s.y, (maximum.z - minimum.z) * 0.5f / s.z);
        centre = V_Vector(((minimum.x + maximum.x) * 0.5f - m_Position.x) / s.x,
                          ((minimum.y + maximum.y) * 0.5f - m_Position.y) / s.y,
                          ((minimum.z + maximum.z) * 0.5f - m_Position.z) / s.z);
        // Each shadow group gets the longest length found, so the shadow of the farthest-reaching
        // corner is not cut short.
        for (int32_t group = 0; group < static_cast<int32_t>(V_MODEL_MAX_SHADOW_GROUPS); ++group)
            m_pModel->SetShadowLength(-1, group, length, true);
    }
    // The box's centre stays on the map, however far the shadow reaches past its edge.
    centre.x = std::clamp(centre.x, -m_Position.x, pDoc->m_LevelSystem.GetTopLayerWidth() - m_Position.x);
    // The limits are relative to the object, as the centre is: at y = 30 on a map 256 deep the
    // centre may lie from -30 to 226.
    centre.y = std::clamp(centre.y, -m_Position.y, pDoc->m_LevelSystem.GetTopLayerDepth() - m_Position.y);
    SetBoundsHalfDims(halfDims);
    SetBoundsCentre(centre);
}

bool Editor_Object::IsJumpLink() const
{
    if (m_pTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return m_pTypeData->m_IsJumpLink;
}

// A GUID stored on an object whose type is not a jump link is kept but not reported.
uint32_t Editor_Object::GetJumpLinkTarget() const
{
    return IsJumpLink() ? m_JumpLinkTargetGUID : V_MAX_ULONG;
}

int32_t Editor_Object::GetJumpLinkPatherCategory() const
{
    if (m_pTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return -1;
    }
    return m_pTypeData->m_JumpLinkPatherCategory;
}

void Editor_Object::SetJumpLinkTarget(const V_String& name)
{
    // Cleared first, so a name that matches no object leaves the link without a target. Since the
    // GUID is stored and not the name, renaming the target later does not break the link.
    m_JumpLinkTargetGUID = V_MAX_ULONG;
    if (CMedDoc* pDoc = GetActiveDocument())
        if (Editor_Object* pTarget = pDoc->m_EditorObjectManager.m_ObjectManager.FindItemByName(name))
            m_JumpLinkTargetGUID = pTarget->GetGUID();
}

// Caps the amount at the type's capacity: 800 against a capacity of 500 is stored as 500. Without
// type data there is no limit to apply and the amount is kept.
void Editor_Object::SetResourceQuantity(uint32_t quantity)
{
    m_ResourceQuantity = quantity;
    if (m_pTypeData != nullptr && quantity > m_pTypeData->m_ResourceCapacity)
        m_ResourceQuantity = m_pTypeData->m_ResourceCapacity;
}

void Editor_Object::LayTypeDecal(CMedDoc& doc)
{
    if (m_pTypeData == nullptr || m_pTypeData->m_DecalID == V_MAX_ULONG)
        return;
    const HVDECAL hDecal = doc.m_ObjectDecalManager.CreateDecal(0);
    if (hDecal == nullptr)
    {
        V_Assert::RaiseAndBreak(u"hDecal", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // SetupDecal finds its decal through the object's handle, so the handle has to be set first.
    SetObjectDecal(hDecal);
    SetupDecal(doc);
}

void Editor_Object::BuildWalkableMesh(CMedDoc& doc)
{
    WalkableMesh* pWalkableMesh = doc.m_WalkableMeshManager.CreateWalkableMeshes(*this);
    if (pWalkableMesh == nullptr)
        V_Assert::RaiseAndBreak(u"pWalkableMesh", V_THIS_FILE, __LINE__, u"");
    SetWalkableMesh(pWalkableMesh);
}

// The object owns its mesh: Free releases what the mesh holds, then the mesh itself is deleted.
// Nulling the pointer makes a repeated call do nothing.
void Editor_Object::FreeWalkableMesh()
{
    if (m_pWalkableMesh == nullptr)
        return;
    m_pWalkableMesh->Free();
    V_DeleteObject(m_pWalkableMesh);
    m_pWalkableMesh = nullptr;
}

// The decal, the terrain and the type's decal row are all looked up before anything is written, so
// a failed lookup leaves the decal as it was.
void Editor_Object::SetupDecal(CMedDoc& doc)
{
    if (m_hObjectDecal == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDecal", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_Decal* pDecal = FindObjectDecal(doc);
    if (pDecal == nullptr)
        return;
    const uint32_t terrainLayer = GetTerrainLayer();
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t decalRow = m_pTypeData != nullptr ? m_pTypeData->m_DecalID : V_MAX_ULONG;
    const EditorDecalData* pRow = doc.m_EditorObjectManager.m_DecalManager.FindDecalData(decalRow);
    if (pRow == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDecalData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const EditorDecalData& row = *pRow;
    // The row's values go in first because the lines below replace some of them; in the other
    // order the type's own sizes would be lost.
    Editor_DecalManager::FillFromRow(doc, *pDecal, row, terrainLayer, *pTerrain);
    // A type's own spot-shadow size replaces the row's end size.
    if (m_pTypeData->m_SpotShadowHeight != 0.0f)
        pDecal->SetEndHeight(std::max(m_pTypeData->m_SpotShadowHeight, 0.0f), 0.0f);
    // A size of 0 means that the type names none and the row's value stands, while a negative one
    // is raised to 0.
    if (m_pTypeData->m_SpotShadowWidth != 0.0f)
        pDecal->SetEndWidth(std::max(m_pTypeData->m_SpotShadowWidth, 0.0f), 0.0f);
    pDecal->m_DiffuseColor = V_COLOR_BLACK;
    pDecal->m_SpecularColor = V_COLOR_BLACK;
    pDecal->SetAlpha(row.m_Alpha, row.m_AlphaVariation);

    // An object that does not follow the ground still casts its decal onto it.
    V_Vector position = GetPosition();
    if (!FollowsTerrain())
    {
        uint32_t column = 0, gridRow = 0;
        // The height is that of the nearest terrain vertex, not one worked out between vertices.
        // Only the local copy of the position changes, so the object itself stays where it is.
        pTerrain->GetClosestVertexIndices(column, gridRow, position.x, position.y);
        position.z = pTerrain->GetVertexHeight(column, gridRow);
    }
    pDecal->SetPosition(position);
    float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
    GetRotationAngles(angleX, angleY, angleZ);
    pDecal->SetRotation(-angleZ * PLACEABLE_DEGREES_TO_RADIANS);
    pDecal->SetScale(GetScale());
}

void Editor_Object::ReleaseDecal(CMedDoc& doc)
{
    if (m_hObjectDecal == nullptr)
        return;
    // With no decals in use the manager has nothing to take back, so the handle is simply dropped.
    if (doc.m_ObjectDecalManager.GetNumUsedDecals() != 0)
        Editor_DecalManager::ReturnEngineDecal(doc.m_ObjectDecalManager, m_hObjectDecal);
    m_hObjectDecal = nullptr;
}

void Editor_Object::UpdateTeamColor()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pDoc->m_pEditorTeamColorData == nullptr || pDoc->m_NumEditorTeamColorDatas == 0)
    {
        V_Assert::RaiseAndBreak(u"pTeamColorData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (m_pModel == nullptr)
        return;
    // The cast turns a negative player ID into a very large number, so the single comparison below
    // rejects both ends of the range.
    const uint32_t player = static_cast<uint32_t>(m_PlayerID);
    // A player out of range gets colour 0, and a colour past the table takes its last row: 12 in a
    // table of 8 becomes 7. The empty table was ruled out above, so the subtraction cannot wrap
    // round.
    const uint32_t colorIndex =
        std::min(player < MAX_PLAYERS ? pDoc->m_Players[player].m_Color : 0u, pDoc->m_NumEditorTeamColorDatas - 1);
    m_pModel->SetTintColor(GetTeamColor(colorIndex), true);
}

void Editor_Object::SetHitpoints(int32_t hitpoints)
{
    m_Hitpoints = hitpoints;
    // -1 stands for the type's default and is kept as it is.
    if (hitpoints < 0 || m_pTypeData == nullptr || !m_pTypeData->m_HasHealth)
        return;
    // The value is not negative here, so the cast keeps it; -1 would have become the largest
    // number and been cut to the maximum. With a maximum of 300, 450 is stored as 300.
    if (static_cast<uint32_t>(hitpoints) > m_pTypeData->m_MaxHealth)
        m_Hitpoints = static_cast<int32_t>(m_pTypeData->m_MaxHealth);
}
