#pragma once
// The document's keeper of traps: the trap types of the Traps table, every trap and every disarm, trigger and effect
// point in lists sorted by GUID (it owns them), the traps mode's state (the kind and function mode of new points,
// the chosen type, the current and the copied trap), the selection, the point under the cursor, and the frame's
// in-view points, which it draws on the current layer.

#include "editor/markup/Editor_Trap.h"
#include "editor/markup/Editor_TrapDisarmPoint.h"
#include "editor/markup/Editor_TrapEffectPoint.h"
#include "editor/markup/Editor_TrapEntity.h"
#include "editor/markup/Editor_TrapTriggerPoint.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class CMedDoc;
class V_BBox;
class V_Terrain;

// One row of the Traps table; a row the table does not define stays unfilled with zeros.
struct EditorTrapData
{
    V_String m_Name;
    bool m_IsFilled = false;
    V_String m_EnumName;
    // The object type whose placed objects may be tied to the type's points of each kind; -1: any trap object.
    int32_t m_AllowedDisarmObject = 0;
    int32_t m_AllowedTriggerObject = 0;
    int32_t m_AllowedEffectObject = 0;
    int32_t m_Skill = 0;
    int32_t m_Intricacy = 0;
    int32_t m_Charges = 0;
    int32_t m_AttackDelay = 0; // milliseconds
    float m_PhysicalDamage = 0.0f;
    float m_FireDamage = 0.0f;
    float m_MagicDamage = 0.0f;
    float m_PoisonDamage = 0.0f;
    float m_FreezeUnitsDuration = 0.0f;
};

class Editor_TrapManager
{
public:
    Editor_TrapManager();
    ~Editor_TrapManager();
    Editor_TrapManager(const Editor_TrapManager&) = delete;
    Editor_TrapManager& operator=(const Editor_TrapManager&) = delete;

    // No document, no rows, no mode state, every list emptied (the items are not deleted).
    void ResetState();
    // ResetState, then the document's manager with the Traps table loaded and new points of kind 0 and mode 0.
    void Reset(CMedDoc* pDoc);
    // Deletes every trap and point and frees the rows; the selection, the point under the cursor, the in-view lists
    // and the current and copied traps go with them.
    void Clear();
    // Deletes every trap and point as Clear does; the rows stay.
    void RemoveAll();
    void Free();
    // The Traps table into rows indexed by row ID; false without a database or without the table.
    bool LoadTraps();

    // The frame's in-view points: emptied before the culling, filled by it, drawn on the current layer.
    void ClearVisibleLists();
    void AddToVisibleList(Editor_TrapEntity* pEntity);
    void Draw();

    // False (nothing changed) for a GUID already listed; the name joins the document's pool.
    bool AddTrap(Editor_Trap* pTrap);
    // Unlinks and returns the trap (not its points), or null; its name leaves the pool, and the selection, the
    // current and the copied trap forget it.
    Editor_Trap* RemoveTrap(uint32_t guid);
    V_PointerList<Editor_Trap>::Node* FindTrap(uint32_t guid) const;
    // The first trap whose list of the point's kind holds it, or null.
    Editor_Trap* FindOwnerTrap(const Editor_TrapEntity& entity) const;
    // The middle of the x and y range of the trap's points, at height 0; untouched for a GUID without trap.
    void GetTrapCenter(uint32_t guid, V_Vector& centre) const;
    // A copy of the copied trap at the 3D view's pick point, as one history step (Editor_TrapManagerPaste.cpp): a
    // trap of its type with its values, and its points placed round the pick point as they lay round its centre,
    // on the ground; a point tied to an object is tied to a copy of the object. Nothing without a copied trap.
    void PasteTraps();

    V_PointerList<Editor_TrapDisarmPoint>::Node* FindDisarmPoint(uint32_t guid) const;
    V_PointerList<Editor_TrapTriggerPoint>::Node* FindTriggerPoint(uint32_t guid) const;
    V_PointerList<Editor_TrapEffectPoint>::Node* FindEffectPoint(uint32_t guid) const;
    Editor_TrapTriggerPoint* GetTriggerPoint(uint32_t guid) const;
    Editor_TrapEffectPoint* GetEffectPoint(uint32_t guid) const;
    // The point of any kind with the GUID (a placed object keeps the GUID of the point tied to it).
    Editor_TrapEntity* FindEntityForObject(uint32_t guid) const;
    // False (nothing changed) for a GUID the kind's list holds; the point joins the document's culler. Its trap's
    // list is the caller's.
    bool AddDisarmPoint(Editor_TrapDisarmPoint* pPoint);
    bool AddTriggerPoint(Editor_TrapTriggerPoint* pPoint);
    bool AddEffectPoint(Editor_TrapEffectPoint* pPoint);
    // Unlinks and returns the point, or null: out of the culler, the selection, the in-view list and the hover.
    Editor_TrapDisarmPoint* RemoveDisarmPoint(uint32_t guid);
    Editor_TrapTriggerPoint* RemoveTriggerPoint(uint32_t guid);
    Editor_TrapEffectPoint* RemoveEffectPoint(uint32_t guid);

    void SelectItem(Editor_Placeable* pItem);
    void DeselectItem(Editor_Placeable* pItem);
    void ClearSelection();
    // Of the in-view points on the current layer, the nearest unlocked one the ray meets is highlighted (the
    // earlier in disarm, trigger, effect order on equal distance); every such point's handles learn their hover.
    void UpdateHover(const V_Vector& origin, const V_Vector& direction);
    // A press in the select sub-mode: the first point the ray meets, in kind then GUID order, on any layer and
    // locked or not. A plain click elsewhere than on the selected hovered point selects only what it hits, Shift
    // adds, Ctrl toggles; false when nothing is hit.
    bool SelectByRay(bool shift, const V_Vector& origin, const V_Vector& direction, bool ctrl);
    void GrabHoveredHandles();
    // Whether the point's area (circle, box or its object's footprint) meets that of another trigger point in x and
    // y; oriented points have no area.
    bool OverlapsOtherTriggerPoint(const Editor_TrapEntity& entity) const;

    // The type row's values; -1 or FLT_MAX (after the assertion) for a row past the table.
    int32_t GetSkill(uint32_t trapType) const;
    int32_t GetIntricacy(uint32_t trapType) const;
    int32_t GetCharges(uint32_t trapType) const;
    int32_t GetAttackDelay(uint32_t trapType) const;
    float GetPhysicalDamage(uint32_t trapType) const;
    float GetFireDamage(uint32_t trapType) const;
    float GetMagicDamage(uint32_t trapType) const;
    float GetPoisonDamage(uint32_t trapType) const;
    float GetFreezeUnitsDuration(uint32_t trapType) const;

    uint32_t GetNumTrapTypes() const { return m_pEditorTrapData != nullptr ? m_TotalEditorTrapDatas : 0; }
    // Null for a row past the table.
    const EditorTrapData* GetTrapData(uint32_t trapType) const;
    const V_PointerList<Editor_Trap>& GetTraps() const { return m_Traps; }
    const V_PointerList<Editor_TrapDisarmPoint>& GetDisarmPoints() const { return m_DisarmPoints; }
    const V_PointerList<Editor_TrapTriggerPoint>& GetTriggerPoints() const { return m_TriggerPoints; }
    const V_PointerList<Editor_TrapEffectPoint>& GetEffectPoints() const { return m_EffectPoints; }
    const V_PointerList<Editor_Placeable>& GetSelectedItems() const { return m_SelectedItems; }
    Editor_TrapEntity* GetHoveredEntity() const { return m_pHoveredEntity; }

    // The traps mode's state, set by the panel and the commands.
    int32_t m_CurrentEntityKind = -1;
    int32_t m_CurrentFunctionMode = -1;
    int32_t m_CurrentTrapType = -1;
    uint32_t m_CurrentTrapGUID = 0xFFFFFFFFu;
    uint32_t m_CopiedTrapGUID = 0xFFFFFFFFu;

private:
    void FreeTrapData();
    // What removing a point does besides unlinking it from its kind's list.
    void ForgetEntity(Editor_TrapEntity* pEntity);
    // Unlinks the point of the kind's list, forgets it and takes it out of the kind's in-view list.
    template <typename Point>
    Point* RemovePoint(V_PointerList<Point>& points, V_PointerList<Point>& visible, uint32_t guid);
    void JoinCuller(Editor_TrapEntity& entity) const;
    // A value of the type's row; the missing value (after the assertion) for a row past the table.
    template <typename T> T TypeValue(uint32_t trapType, T EditorTrapData::*field, T missing) const;
    // The paste of one of the copied trap's lists of points, of the kind, for the new trap.
    template <typename Point>
    void PastePoints(const V_PointerList<Point>& points, int32_t kind, uint32_t trapGUID, const V_Terrain& terrain,
                     const V_Vector& centre, const V_Vector& pickPoint);
    // The point's area in x and y: a box (true with the box), a circle (false, radius set) or none (false, radius
    // below 0).
    bool GetTriggerShape(const Editor_TrapEntity& entity, V_BBox& box, float& radius) const;

    CMedDoc* m_pDoc = nullptr;
    EditorTrapData* m_pEditorTrapData = nullptr;
    uint32_t m_TotalEditorTrapDatas = 0;
    Editor_TrapEntity* m_pHoveredEntity = nullptr;
    V_PointerList<Editor_Placeable> m_SelectedItems;
    V_PointerList<Editor_Trap> m_Traps;
    V_PointerList<Editor_TrapDisarmPoint> m_DisarmPoints;
    V_PointerList<Editor_TrapTriggerPoint> m_TriggerPoints;
    V_PointerList<Editor_TrapEffectPoint> m_EffectPoints;
    V_PointerList<Editor_TrapDisarmPoint> m_VisibleDisarmPoints;
    V_PointerList<Editor_TrapTriggerPoint> m_VisibleTriggerPoints;
    V_PointerList<Editor_TrapEffectPoint> m_VisibleEffectPoints;
};
