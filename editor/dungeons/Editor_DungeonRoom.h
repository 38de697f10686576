#pragma once
// One room of a dungeon: the object that shows the room's model (all drawing, picking and model questions go through
// it), the variant that dressed it and a cap on every connection joint of its model. Moving or turning the room's
// placeable alone leaves its object and caps where they are: MoveTo, TurnTo, TranslatePieces and RotateAround carry them.

#include "editor/dungeons/Editor_DungeonRoomCap.h"
#include "editor/placeables/Editor_LitPlaceable.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class CMedDoc;
class Editor_Object;

class Editor_DungeonRoom : public Editor_LitPlaceable
{
public:
    Editor_DungeonRoom();
    // Deletes its caps and its object (the cap objects are the manager's).
    ~Editor_DungeonRoom() override;

    void AddToVisibleList() override;
    // Deletes every cap, without unlinking partners or removing cap objects (RemoveAllCaps does that).
    void Reset() override;
    void Draw() override;
    bool IntersectsSegment(const V_Vector& start, const V_Vector& end) override;
    void SetSelected(bool selected) override;
    void SetHighlighted(bool highlighted) override;
    void UpdateBounds() override;

    // Once, on a new room: the variant's rows, textures and the object of its room-object row with that row's model,
    // name, impassability, player and layer. False (reported) when a row is missing or the model does not load.
    bool Init(CMedDoc& doc, uint32_t guid, uint32_t variant, int32_t player, uint32_t terrainLayer);
    // A free cap on every connection joint, once the room stands where it goes. False when the object has no model or
    // joints, or a cap could not be built.
    bool CreateCaps();
    bool AddCapAtJoint(uint32_t joint);
    // A new cap object for the cap's connection state from the room's style, built on the layer; false when the style
    // has no piece for it or the object cannot be built.
    bool BuildCapObject(Editor_DungeonRoomCap& cap, uint32_t terrainLayer);
    // What deleting the room asks of its caps: partners become free with a wall piece, owned objects go, and the caps
    // leave the manager's lists, the culler and the name pool and are deleted.
    void RemoveAllCaps();
    bool ContainsCap(uint32_t capGUID) const;
    Editor_DungeonRoomCap* GetCapAtJoint(uint32_t joint) const;

    // The object, then the room; caps stay.
    void MoveTo(const V_Vector& position);
    void TurnTo(float x, float y, float z);
    // (The placeable's own Translate moves the room alone.) Caps first, then the room; false at the first piece that would leave the map (the ones before stay moved).
    bool TranslatePieces(const V_Vector& offset);
    bool RotateAround(const V_Vector& centre, float degrees);
    void SavePositions();
    void SaveRotations();
    void SavePositions2();
    void SaveRotations2();
    void RestorePositions2();
    void RestoreRotations2();
    // Whether the point lies over the top layer's ground in plan (height is not looked at): where pieces of either
    // layer may stand.
    static bool IsOnMap(const CMedDoc* pDoc, const V_Vector& position);
    // The object's walkable surface built again where it stands (the old one freed).
    static void ReplaceWalkableMesh(CMedDoc& doc, Editor_Object& object);
    // The spheres on the joints of the caps: blue linked, green under a room being placed, yellow free.
    void DrawJointSpheres();

    Editor_Object* GetRoomObject() const { return m_pDungeonRoomObject; }
    // The room takes the object (a level's stored one); any earlier one is deleted.
    void SetRoomObject(Editor_Object* pObject);
    int32_t GetPlayer() const;
    void SetDocument(CMedDoc* pDoc) { m_pDoc = pDoc; }
    V_PointerList<Editor_DungeonRoomCap>& GetCaps() { return m_CapList; }
    const V_PointerList<Editor_DungeonRoomCap>& GetCaps() const { return m_CapList; }

    uint32_t m_DungeonRoomVariantResourceID = V_MAX_ULONG;
    uint32_t m_FloorTextureResourceID = V_MAX_ULONG;
    uint32_t m_WallTextureResourceID = V_MAX_ULONG;

private:
    void DeleteCaps();

    V_PointerList<Editor_DungeonRoomCap> m_CapList;
    Editor_Object* m_pDungeonRoomObject = nullptr;
    CMedDoc* m_pDoc = nullptr;
};
