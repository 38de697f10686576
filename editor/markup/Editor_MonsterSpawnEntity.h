#pragma once
// A placed member of a monster spawn: a spawn's trigger, or a spawn group's spawn point or guard point. Each is a
// sphere of its radius in its kind's colour, owned by its spawn or group (named by GUID, never by pointer), drawn,
// hovered and picked by the spawn manager.

#include "editor/placeables/Editor_Placeable.h"
#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_MonsterSpawnManager;

// A trigger's or guard point's editable state, as the modify commands carry it.
struct MonsterSpawnEntityParameters
{
    // Set by the caller before GetParameters: the position and angles come from the snapshots, not the live ones.
    uint8_t m_UseSavedTransform = 0;
    uint32_t m_GUID = 0xFFFFFFFFu;
    V_String m_Name;
    V_Vector m_Position;
    float m_RotationAngles[3] = {};
    float m_Radius = 0.0f;
};

class Editor_MonsterSpawnEntity : public Editor_Placeable
{
public:
    static constexpr float kMinRadius = 1.0f;
    static constexpr float kMaxRadius = 50.0f;

    Editor_MonsterSpawnEntity();

    void AddToVisibleList() override;
    void Reset() override;
    // The ray from start along the unit direction against the sphere of the radius.
    bool IntersectsSegment(const V_Vector& start, const V_Vector& direction) override;
    // Selecting an entity selects its group and spawn and makes it the manager's selected entity.
    void SetSelected(bool selected) override;
    // A culling box of half sizes radius / 2 around the position.
    void UpdateBounds() override;

    // Nothing while the entity's spawn or group is hidden; white when selected, green when hovered.
    virtual void DrawEntity();
    // Clamped to kMinRadius .. kMaxRadius (a value that is no number takes the least).
    virtual void SetRadius(float radius);
    virtual float GetRadius() const { return m_Radius; }
    virtual void GetColor(V_Color& color) const { color = m_Color; }
    virtual bool IsSolid() const { return m_IsSolid != 0; }
    // The placeable data, radius, colour, solid flag and owners of another entity (a spawn point adds its own).
    virtual void CopyFrom(const Editor_MonsterSpawnEntity& other);

    void GetParameters(MonsterSpawnEntityParameters& parameters) const;
    // The name is exchanged in the document's pool of names; the GUID in the record is not applied. The snapshots
    // follow the applied transform, so the next change is undone back to here.
    void SetParameters(const MonsterSpawnEntityParameters& parameters);
    // The snapshots of the position and angles taken from the live ones.
    void SnapshotTransform();
    // Whether the live position and angles differ from the snapshots.
    bool MovedSinceSnapshot() const;

    // What joining an owner's list does besides the link: the owners named, the name in the document's pool, the
    // entity in the culler.
    void OnAttached(uint32_t spawnGUID, uint32_t groupGUID);
    // What leaving it does: the name out of the pool, deselected, GUID -1, out of the culler, and nothing of the
    // manager refers to it any more.
    void OnDetached();

    uint32_t m_SpawnGUID = 0xFFFFFFFFu;
    uint32_t m_GroupGUID = 0xFFFFFFFFu;

protected:
    // The kind's constructor values.
    void SetKind(uint32_t placeableType, float radius, V_Color color, bool isSolid);

    float m_Radius = 0.0f;
    V_Color m_Color{0xFF000000u};
    uint8_t m_IsSolid = 0;
};

// An owner's sorted list of entities: false (nothing changed) for a GUID it holds already.
template <typename Entity>
bool AttachSpawnEntity(V_PointerList<Entity>& list, Entity* pEntity, uint32_t spawnGUID, uint32_t groupGUID)
{
    if (!InsertPlaceableByGUID(list, pEntity))
        return false;
    pEntity->OnAttached(spawnGUID, groupGUID);
    return true;
}

// Unlinks the entity with the GUID from an owner's list; null when the list has none. The caller owns it.
template <typename Entity> Entity* DetachSpawnEntity(V_PointerList<Entity>& list, uint32_t guid)
{
    Entity* pEntity = RemovePlaceableByGUID(list, guid);
    if (pEntity != nullptr)
        pEntity->OnDetached();
    return pEntity;
}

// The item's name joins or leaves the active document's pool of names in use (nothing without a document).
void AddSpawnName(const Editor_Placeable& item);
void RemoveSpawnName(const Editor_Placeable& item);

// The spawn manager of the document the main frame shows; null without one.
Editor_MonsterSpawnManager* FindActiveSpawnManager();
// The value plus 0.5, cut toward zero (milliseconds of seconds times 1000, percent of a scale times 100); below 0,
// or no number, gives 0 and the top stays in range, where a plain cast would be undefined.
uint32_t SpawnRoundedUnsigned(float value);
