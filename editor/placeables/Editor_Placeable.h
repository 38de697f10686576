#pragma once
// The base of every object a designer places in the level (objects, buildings, units, decals, effects, markers,
// lights, sounds, traps, spawns, dungeon pieces ...): identity, type, name, the flags selection and drawing rely on,
// the snapshots commands keep for undo, rotation from angles, the terrain layer and the drop onto the terrain. The
// managers, commands and level export handle every kind through these virtual operations.

#include "V_Rasterizer/scene/V_CullableObject.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class CMedDoc;
class Editor_Terrain;
class V_Model;
class V_Terrain;
class WalkableMesh;

enum PLACEABLE_OBJECT_TYPE : uint32_t
{
    PLACEABLE_OBJECT_TYPE_UNIT = 0,
    PLACEABLE_OBJECT_TYPE_BUILDING = 1,
    PLACEABLE_OBJECT_TYPE_OBJECT = 2,
    PLACEABLE_OBJECT_TYPE_EFFECT = 3,
    PLACEABLE_OBJECT_TYPE_SLOPE_NODE = 4,
    PLACEABLE_OBJECT_TYPE_DECAL = 5,
    PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE = 6,
    PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM = 7,
    PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP = 8,
    PLACEABLE_OBJECT_TYPE_NEXUS_GRID = 9,
    PLACEABLE_OBJECT_TYPE_TRAP = 10,
    PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT = 11,
    PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT = 12,
    PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT = 13,
    PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER = 14,
    PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT = 15,
    PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT = 16,
    PLACEABLE_OBJECT_TYPE_TOTAL = 17,
    PLACEABLE_OBJECT_TYPE_INVALID = 0xFFFFFFFFu
};

// Placeables keep their angles in degrees; this is the factor their rotations are built with.
inline constexpr float PLACEABLE_DEGREES_TO_RADIANS = 0.017453292f;

// The objects mode's sub-modes: placing new items, and picking placed ones (which show their handles and boxes).
inline constexpr uint32_t PLACEABLE_PLACE_SUBMODE = 1;
inline constexpr uint32_t PLACEABLE_SELECT_SUBMODE = 2;

class Editor_Placeable : public V_CullableObject
{
public:
    Editor_Placeable();
    // Leaves the culler before it goes, so the culler never lists a deleted placeable.
    ~Editor_Placeable() override;
    Editor_Placeable(const Editor_Placeable&) = delete;
    Editor_Placeable& operator=(const Editor_Placeable&) = delete;

    // A kind appends itself to its manager's in-view list when the culler reports it in view.
    void AddToVisibleList() override {}
    virtual bool RecreateModel(uint32_t modelResourceID, CMedDoc* pDoc);
    virtual void Reset();
    // Editor-only drawing of the kind.
    virtual void Draw() {}
    // Whether the segment's ray meets a sphere of radius 1 around the position.
    virtual bool IntersectsSegment(const V_Vector& start, const V_Vector& end);
    virtual void SetName(const V_String& name) { m_Name = name; }
    virtual void SetGUID(uint32_t guid) { m_GUID = guid; }
    virtual void SetTypeIndex(uint32_t typeIndex) { m_TypeIndex = typeIndex; }
    virtual void SetPlaceableType(uint32_t placeableType) { m_PlaceableType = placeableType; }
    virtual void GetName(V_String& name) const { name = m_Name; }
    virtual uint32_t GetGUID() const { return m_GUID; }
    virtual uint32_t GetTypeIndex() const { return m_TypeIndex; }
    virtual uint32_t GetPlaceableType() const { return m_PlaceableType; }
    virtual void SetSavedPosition(const V_Vector& position) { m_SavedPosition = position; }
    virtual void SetSavedPosition2(const V_Vector& position) { m_SavedPosition2 = position; }
    // Adds x, y and z to the position (w is kept).
    virtual void Translate(const V_Vector& delta);
    // An offset of exactly 0 (either sign) makes the placeable follow the terrain.
    virtual void SetHeightOffset(float heightOffset);
    // z = the ground of the placeable's own layer at x, y plus the height offset.
    virtual void DropToTerrain();
    // Where seating puts the placeable over that ground: the ground's height at x, y, plus the height offset unless
    // the placeable follows the terrain.
    float GetSeatHeight(const V_Terrain& terrain) const;
    virtual void SetSavedScale(const V_Vector& scale) { m_SavedScale = scale; }
    virtual const V_Vector* GetSavedScale() const { return &m_SavedScale; }
    virtual void RotateByAngles(float, float, float, bool) {}
    virtual void GetRotationAngles(float& x, float& y, float& z) const;
    // Degrees about x, then y, then z; the rotation is written without the culler refresh of SetRotation.
    virtual void SetRotationAngles(float x, float y, float z);
    // The angles stay as they are.
    void SetRotation(const V_Quat& rotation) override { V_BaseObject::SetRotation(rotation); }
    virtual void SetHasQuaternionRotation(bool hasQuaternionRotation);
    virtual bool HasQuaternionRotation() const { return m_HasQuaternionRotation != 0; }
    // Snapshots keep their angles and the quaternion built from them; the placeable's rotation is not touched.
    virtual void SetSavedRotationAngles(float x, float y, float z);
    virtual void GetSavedRotationAngles(float& x, float& y, float& z) const;
    virtual void SetSavedRotation(const V_Quat& rotation) { m_SavedRotation = rotation; }
    virtual void GetSavedRotation(V_Quat& rotation) const { rotation = m_SavedRotation; }
    virtual void SetSavedRotationAngles2(float x, float y, float z);
    virtual void GetSavedRotationAngles2(float& x, float& y, float& z) const;
    virtual void SetSavedRotation2(const V_Quat& rotation) { m_SavedRotation2 = rotation; }
    virtual void GetSavedRotation2(V_Quat& rotation) const { rotation = m_SavedRotation2; }
    virtual void GetSavedPosition(V_Vector& position) const { position = m_SavedPosition; }
    virtual void GetSavedPosition2(V_Vector& position) const { position = m_SavedPosition2; }
    virtual float GetHeightOffset() const { return m_HeightOffset; }
    virtual void SetModel(V_Model*) {}
    virtual void SetModelID(uint32_t) {}
    virtual void SetVariant(uint32_t) {}
    virtual V_Model* GetModel() const { return nullptr; }
    virtual uint32_t GetModelID() const { return 0xFFFFFFFFu; }
    virtual uint32_t GetVariant() const { return 1; }
    virtual uint32_t GetNumVariants() const { return 1; }
    virtual void SetSelected(bool selected) { m_IsSelected = selected; }
    virtual void SetVisible(bool visible) { m_IsVisible = visible; }
    virtual void SetHighlighted(bool highlighted) { m_IsHighlighted = highlighted; }
    virtual void SetFollowsTerrain(bool followsTerrain) { m_FollowsTerrain = followsTerrain; }
    virtual void SetLocked(bool locked) { m_IsLocked = locked; }
    virtual void Unlock() { m_IsLocked = 0; }
    // Layers 0 and 1, or none (-1); any other value is refused with an assertion.
    virtual void SetTerrainLayer(uint32_t terrainLayer);
    virtual uint32_t GetTerrainLayer() const { return m_TerrainLayer; }
    virtual bool IsSelected() const { return m_IsSelected != 0; }
    virtual bool IsVisible() const { return m_IsVisible != 0; }
    virtual bool IsHighlighted() const { return m_IsHighlighted != 0; }
    virtual bool FollowsTerrain() const { return m_FollowsTerrain != 0; }
    virtual bool IsLocked() const { return m_IsLocked != 0; }
    // Placeables order by GUID as unsigned numbers: the key of the managers' sorted lists.
    virtual bool operator==(const Editor_Placeable& other) const { return m_GUID == other.m_GUID; }
    virtual bool operator!=(const Editor_Placeable& other) const { return m_GUID != other.m_GUID; }
    virtual bool operator<=(const Editor_Placeable& other) const { return m_GUID <= other.m_GUID; }
    virtual bool operator>=(const Editor_Placeable& other) const { return m_GUID >= other.m_GUID; }
    virtual bool operator<(const Editor_Placeable& other) const { return m_GUID < other.m_GUID; }
    virtual bool operator>(const Editor_Placeable& other) const { return m_GUID > other.m_GUID; }
    virtual WalkableMesh* GetWalkableMesh() const { return nullptr; }
    virtual void SetWalkableMesh(WalkableMesh*) {}
    // The document's editor terrain of the placeable's layer; null without one.
    virtual Editor_Terrain* GetEditorTerrain() const;
    // A kind recomputes its bounding box and refreshes its culler entry.
    virtual void UpdateBounds() {}
    // The engine terrain of the placeable's layer; null without an editor terrain there, and after the assertion
    // "pTerrain" for an editor terrain without one.
    V_Terrain* GetGroundTerrain() const;

    // The position also refreshes the culler entry and the bounds; the scale the culler entry.
    void SetPosition(const V_Vector& position) override;
    void SetScale(const V_Vector& scale) override;

    // What every copy of a placeable starts with: identity, type, flags, layer, position, rotation, scale and the
    // snapshots; the destination's culler entry follows. Not copied: the locked flag, the saved scale, the second
    // saved rotation, the second scale, the bounds, the kind's own.
    static void CopyPlaceableData(const Editor_Placeable& source, Editor_Placeable& destination);

    // Whether a placeable at height z already stands at the seat height, to float rounding (an offset read from a
    // file as the stored height minus the ground's gives the stored height back only that closely). Seating leaves
    // such a placeable alone: it is not nudged, and what its position setter restarts goes on.
    static bool IsSeatedAt(float z, float seatHeight);

    // The document the main frame shows; null (after the assertion "pDoc") when there is none.
    static CMedDoc* GetActiveDocument();
    // The same without the assertion: the engine parts of placeables are left alone when there is none.
    static CMedDoc* FindActiveDocument();
    // The rotation of three angles in degrees, about x, then y, then z.
    static V_Quat RotationFromAngles(float x, float y, float z);

protected:
    uint32_t m_GUID = 0xFFFFFFFFu;
    V_String m_Name;
    uint32_t m_TypeIndex = 0xFFFFFFFFu;
    uint32_t m_PlaceableType = PLACEABLE_OBJECT_TYPE_INVALID;
    V_Vector m_SavedPosition;
    V_Vector m_SavedPosition2;
    V_Vector m_SavedScale;
    uint8_t m_IsSelected = 0;
    uint8_t m_IsHighlighted = 0;
    uint8_t m_IsVisible = 1;
    uint8_t m_FollowsTerrain = 1;
    float m_HeightOffset = 0.0f;
    uint8_t m_IsLocked = 0;
    float m_RotationAngles[3] = {};
    uint8_t m_HasQuaternionRotation = 0;
    float m_SavedRotationAngles[3] = {};
    V_Quat m_SavedRotation;
    float m_SavedRotationAngles2[3] = {};
    V_Quat m_SavedRotation2;
    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
};
