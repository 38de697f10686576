#pragma once
// A placed unit, building or object (and the model part of dungeon pieces): the engine model that shows it, its
// type record, its joins to other objects and the gameplay properties the Properties bar edits. Joined objects form
// a group that moves, locks and takes its master together.

#include "editor/objects/EditorObjectData.h"
#include "editor/placeables/Editor_LitPlaceable.h"

#include "v_decal/V_DecalManager.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>
#include <utility>
#include <vector>

class CMedDoc;
class Editor_TrapEntity;
class V_BitArray;
class V_Model;
struct EditorRenderStateData;
class V_Terrain;

// A join to another object: the joint of the parent at which the child hangs and the other object's GUID. While a
// level is imported the GUID member holds the other object's name ID until the object manager resolves it.
struct Editor_ObjectJoin
{
    int32_t m_JointIndex = 0;
    uint32_t m_GUID = V_MAX_ULONG;

    bool operator==(const Editor_ObjectJoin& other) const
    {
        return m_JointIndex == other.m_JointIndex && m_GUID == other.m_GUID;
    }
};

class Editor_Object : public Editor_LitPlaceable
{
public:
    Editor_Object();
    ~Editor_Object() override;

    void AddToVisibleList() override;
    // A new model of the resource in the document's model manager, playing its class's default state; false (the
    // model held before kept, or none) when it cannot be built. The resource ID itself is the caller's to set.
    bool RecreateModel(uint32_t modelResourceID, CMedDoc* pDoc) override;
    // The models, type record, joins and walkable meshes go; the gameplay properties other than those of units
    // stay. The object decal is forgotten, not released: whoever deletes an object releases it first.
    void Reset() override;
    // What the destructor does, for an object embedded in another: everything it holds goes, the memory stays,
    // and the object is left empty for its owner.
    void DestroyComplete();
    bool IntersectsSegment(const V_Vector& origin, const V_Vector& direction) override;
    // Moves the whole joined group by the delta, each member once, with its ground decal.
    void Translate(const V_Vector& delta) override;
    // Turns by the pitch and heading deltas and takes the Y angle as given; joined objects are not turned along.
    void RotateByAngles(float pitchDelta, float yAngle, float headingDelta, bool) override;
    void SetModel(V_Model* pModel) override
    {
        m_pModel = pModel;
        m_pReachModel = nullptr;
    }
    void SetModelID(uint32_t modelResourceID) override { m_ModelResourceID = modelResourceID; }
    void SetVariant(uint32_t variant) override { m_ModelVariantID = variant; }
    V_Model* GetModel() const override { return m_pModel; }
    uint32_t GetModelID() const override { return m_ModelResourceID; }
    uint32_t GetVariant() const override { return m_ModelVariantID; }
    uint32_t GetNumVariants() const override { return m_NumModelVariants; }
    WalkableMesh* GetWalkableMesh() const override { return m_pWalkableMesh; }
    void SetWalkableMesh(WalkableMesh* pWalkableMesh) override { m_pWalkableMesh = pWalkableMesh; }
    // The culler box from box 0 of the model's layer 2.
    void UpdateBounds() override;

    // The ground decal goes along.
    void SetPosition(const V_Vector& position) override;
    // The model shows the product of the scale and the second scale (the model's own default); the ground decal
    // takes the scale.
    void SetScale(const V_Vector& scale) override;
    void SetSecondScale(const V_Vector& scale) override;

    // This object a copy of the source with the source's decal handle. An object without a model (a new one or a
    // snapshot) gets a model of its own and, when the source has them, walkable meshes of its own; a live object
    // keeps its model unless the source's resource differs, and keeps its walkable meshes.
    Editor_Object* CopyFrom(const Editor_Object& source);
    // The rotation of three angles in degrees, the ground decal turned along; the quaternion form is the
    // placeable's.
    using Editor_Placeable::SetRotation;
    void SetRotation(float x, float y, float z);
    void SetTint(const V_Color& color);
    const V_Color& GetTint() const { return m_TintColor; }

    // World boxes of the model: what is culled and lit, what stands on the ground, what collides. Without a box of
    // the model, a box of no size at the position.
    void GetVisibilityBox(V_BBox& box) const;
    void GetFootprintBox(V_BBox& box) const;
    void GetCollisionBox(V_BBox& box) const;
    // The model's box 0 of the layer, or of layer 0 when the model has none there, in the model's own space;
    // false, the box reset, when the model has neither.
    static bool GetModelLayerBox(const V_Model& model, uint32_t layer, V_BBox& box);
    // The scale times the second scale; w 0.
    V_Vector GetTotalScale() const;
    // The render state of the type row (RenderStates), which chooses the draw bucket: whether it blends, tests alpha
    // (a compare value above 0.01) or writes no depth. A type without one (-1) does none of these.
    bool UsesAlphaBlend() const;
    bool UsesAlphaTest() const;
    bool HasNoZWrites() const;
    // Locked with Show Locked Items on: drawn green and translucent, so among the blended objects.
    bool ShowsLockedTint(const CMedDoc& doc) const;
    // The model where the object stands, animated to the time, into the model manager's drawer.
    void DrawModel(uint32_t time);
    // How the lit-object drawer draws the object under its lights: its models (roof and walls as the panel asks) in
    // the tint, or green and translucent when locked with Show Locked Items, the terrain's cloud pan on a type that
    // shows clouds, and, unlit, the walkable meshes and the boxes and light lines of the Objects mode's overlays.
    void Draw() override;
    // A wire sphere of radius 1 at the model's joint where the object stands, unlit.
    void DrawJoint(uint32_t jointIndex, const V_Color& color);
    // The culling box also holds the stencil shadow the model casts along the sun of its layer, and the model's
    // shadows are extruded that far; nothing for a type without stencil shadows or a model.
    void UpdateShadowBounds();

    // Group operations: each reaches every member of the joined group once per input tick.
    void SetPositionLocked(bool locked);
    // -1: every member its own master with the flag clear; otherwise the group's master, flagged on that member.
    void SetGroupMaster(uint32_t masterGUID);
    // Removes every join to the GUID; the last one gone clears the joined flag.
    void RemoveJoin(uint32_t guid);
    void AddJoin(const Editor_ObjectJoin& join);
    void ClearVisitMark() { m_Visited = false; }

    bool IsJumpLink() const;
    // -1 when the type is no jump link, whatever is stored.
    uint32_t GetJumpLinkTarget() const;
    int32_t GetJumpLinkPatherCategory() const;
    // The placed object of that name becomes the target; none gives -1.
    void SetJumpLinkTarget(const V_String& name);
    void SetJumpLinkTargetGUID(uint32_t guid) { m_JumpLinkTargetGUID = guid; }
    uint32_t GetJumpLinkTargetGUID() const { return m_JumpLinkTargetGUID; }

    // Capped at the type's resource capacity.
    void SetResourceQuantity(uint32_t quantity);
    uint32_t GetResourceQuantity() const { return m_ResourceQuantity; }
    // The ground decal (bib or spot shadow) of the type: an engine decal of the document's object decal manager
    // that the caller took for the object, filled from the type's Decals row and laid under the object.
    void SetObjectDecal(HVDECAL hDecal) { m_hObjectDecal = hDecal; }
    HVDECAL GetObjectDecal() const { return m_hObjectDecal; }
    void SetupDecal(CMedDoc& doc);
    // The type's ground decal (bib or spot shadow), when it has one, taken from the document's object decal manager
    // and laid under the object.
    void LayTypeDecal(CMedDoc& doc);
    // The walkable surface of the object's model where it stands (reported when the model has none).
    void BuildWalkableMesh(CMedDoc& doc);
    // The model and every model attached to it show the clouds of the ground the object stands on: their second
    // texture stage takes the layer's cloud texture through a second coordinate set that continues, under each
    // vertex, the cloud coordinates of the terrain. Done again whenever the object comes to a new place.
    void ApplyCloudMapping(CMedDoc& doc, V_Model& model);
    // ApplyCloudMapping on the object's model when the type shows clouds.
    void ApplyTypeCloudMapping(CMedDoc& doc);
    // The walkable surface goes; the object has none afterwards.
    void FreeWalkableMesh();
    // Gives the ground decal back to the document's object decal manager; whoever deletes an object does so first.
    void ReleaseDecal(CMedDoc& doc);
    // With the flag, the tiles under the footprint become impassable in the category's user impassability map;
    // without it, the tiles this object made impassable are given back and the footprints of the other objects
    // standing there are applied again, so neither they nor painted tiles lose theirs. The shown passability is
    // rebuilt. False, nothing changed, when the type creates no impassable ground.
    bool ApplyImpassability(bool impassable, uint32_t pathingCategory);
    // An object read from a level: the impassable tiles the level holds under its footprint are its own.
    void ClaimFootprintImpassability() { m_ImpassableTiles = ImpassableTiles::Footprint; }
    // The impassable tiles this object owns become the other's, which may give them back under its own footprint;
    // this object owns none afterwards.
    void HandImpassabilityTo(Editor_Object& other)
    {
        other.m_ImpassableBits = std::move(m_ImpassableBits);
        other.m_ImpassableTiles = m_ImpassableTiles;
        ForgetImpassability();
    }
    void ForgetImpassability()
    {
        m_ImpassableBits.clear();
        m_ImpassableTiles = ImpassableTiles::None;
    }
    // The model takes the team colour of the object's player (its colour index, at most the last TeamColors row).
    void UpdateTeamColor();
    // -1 is the type's default; other values are capped at the type's maximum health.
    void SetHitpoints(int32_t hitpoints);
    int32_t GetHitpoints() const { return m_Hitpoints; }
    void SetPlayer(int32_t player) { m_PlayerID = player; }
    int32_t GetPlayer() const { return m_PlayerID; }

    void SetTypeData(const EditorObjectData* pTypeData) { m_pTypeData = pTypeData; }
    const EditorObjectData* GetTypeData() const { return m_pTypeData; }
    void SetDataType(uint32_t placeableType, uint32_t typeIndex)
    {
        m_DataPlaceableType = placeableType;
        m_DataIndex = typeIndex;
    }
    uint32_t GetDataPlaceableType() const { return m_DataPlaceableType; }
    uint32_t GetDataIndex() const { return m_DataIndex; }
    void SetNumVariants(uint32_t count) { m_NumModelVariants = count; }

    bool IsPositionLocked() const { return m_PositionLocked; }
    bool IsJoined() const { return m_IsJoined; }
    bool IsMaster() const { return m_IsMaster; }
    void SetMaster(bool isMaster) { m_IsMaster = isMaster; }
    uint32_t GetGroupMasterGUID() const { return m_GroupMasterGUID; }
    void SetGroupMasterGUID(uint32_t guid) { m_GroupMasterGUID = guid; }
    V_CopyList<Editor_ObjectJoin>& GetJoins() { return m_Joins; }
    const V_CopyList<Editor_ObjectJoin>& GetJoins() const { return m_Joins; }
    // Imported joins name their objects by name ID until the object manager resolves them.
    bool HasUnresolvedJoins() const { return m_HasUnresolvedJoins; }
    void SetHasUnresolvedJoins(bool unresolved) { m_HasUnresolvedJoins = unresolved; }
    bool HasBaseScale() const { return m_HasBaseScale; }
    void SetHasBaseScale(bool hasBaseScale) { m_HasBaseScale = hasBaseScale; }

    void SetExtraModels(V_Model* pRoofModel, V_Model* pWallModel)
    {
        m_pRoofModel = pRoofModel;
        m_pWallModel = pWallModel;
    }
    V_Model* GetRoofModel() const { return m_pRoofModel; }
    V_Model* GetWallModel() const { return m_pWallModel; }

    // The three object words the level stores unchanged.
    uint32_t m_ObjectValues[3] = {};
    float m_FireDamage = 0.0f;
    bool m_HasHealth = true;
    bool m_IsColliding = false;
    bool m_ScaleLocked = false;
    uint32_t m_TrapEntityGUID = V_MAX_ULONG;
    int32_t m_UnitObjectDrop = -1;
    bool m_MissionSpecific = false;
    bool m_UnitAttentionGetter = false;
    int32_t m_UnitOverrideParameters = -1;

private:
    // The object of the GUID in the hub's object manager; null for -1 or none.
    static Editor_Object* FindGroupMember(uint32_t guid);
    // Marks this object visited and runs the operation on every joined member; false when this object was visited
    // already this tick.
    template <typename Operation> bool VisitGroup(Operation&& operation);
    // A model of the resource replaces the current one; false (the current one kept) when it cannot be built.
    bool ReplaceModel(uint32_t modelResourceID, CMedDoc& doc);
    // The engine decal of the ground decal; null without one, and after the assertion "pDecal" when the document's
    // object decal manager no longer holds it.
    V_Decal* FindObjectDecal(CMedDoc& doc) const;
    // The ground decal to the position.
    void MoveObjectDecal(const V_Vector& position);
    // The trap point tied to the object; null without a tie, a document or the point.
    Editor_TrapEntity* FindTiedTrapEntity() const;
    // Box 0 of the model's box layer, or of layer 0 when that layer has none; false (a box of no size at the
    // position) without one.
    bool GetModelBox(uint32_t layer, V_BBox& box) const;
    // How far the footprint box reaches from the position at scale 1, measured once per model; infinite for a box
    // that follows a joint (it moves with the animation) or an object without a box.
    float FootprintReach();
    // The RenderStates row of the type; null for none (-1) and, after its assertion, past the table.
    const EditorRenderStateData* FindRenderState() const;
    // The texture pan of the terrain's clouds onto the second coordinate set of the models.
    void PanClouds(CMedDoc& doc);
    // The unlit overlays of Draw: walkable meshes, the footprint and collision boxes and the light lines.
    void DrawOverlays(CMedDoc& doc);
    void DrawLightLines(CMedDoc& doc);
    void ApplyModelScale();
    void DestroyModels();
    // Clears the map's bits under the footprint; with the flag, notes those that were set as this object's.
    void MarkImpassable(V_BitArray& map, const V_Terrain& terrain, bool noteBits);

    int32_t m_PlayerID = 0;
    int32_t m_Hitpoints = 100;
    V_Model* m_pModel = nullptr;
    // The model FootprintReach measured; null when it has to measure again.
    const V_Model* m_pReachModel = nullptr;
    float m_FootprintReach = 0.0f;
    V_Model* m_pRoofModel = nullptr;
    V_Model* m_pWallModel = nullptr;
    const EditorObjectData* m_pTypeData = nullptr;
    WalkableMesh* m_pWalkableMesh = nullptr;
    V_Color m_TintColor;
    // A node of the document's object decal manager; copies share it, so the object does not release it itself.
    HVDECAL m_hObjectDecal = nullptr;
    bool m_PositionLocked = false;
    bool m_IsJoined = false;
    bool m_Visited = false;
    bool m_IsMaster = true;
    uint32_t m_GroupMasterGUID = V_MAX_ULONG;
    V_CopyList<Editor_ObjectJoin> m_Joins;
    bool m_HasUnresolvedJoins = false;
    bool m_HasBaseScale = false;
    uint32_t m_DataPlaceableType = V_MAX_ULONG;
    uint32_t m_DataIndex = V_MAX_ULONG;
    uint32_t m_NumModelVariants = 0;
    uint32_t m_ModelResourceID = V_MAX_ULONG;
    uint32_t m_ModelVariantID = V_MAX_ULONG;
    uint32_t m_ResourceQuantity = 0;
    uint32_t m_JumpLinkTargetGUID = V_MAX_ULONG;
    // Whose the impassable tiles under the footprint are: an object read from a level owns them all, one that
    // applied its footprint owns the bits it cleared, one that gave them back owns none.
    enum class ImpassableTiles : uint8_t
    {
        Footprint,
        Noted,
        None,
    };
    std::vector<uint32_t> m_ImpassableBits;
    ImpassableTiles m_ImpassableTiles = ImpassableTiles::None;
};
