#pragma once
// An entrance joins an object shown on the top layer to a room shown underground; the two move and turn with it.
// Nothing places entrances yet: the class, its table and the entrance passes of the manager stand ready.

#include "editor/dungeons/Editor_DungeonRoom.h"
#include "editor/placeables/Editor_Placeable.h"

#include <cstdint>

class Editor_Object;

class Editor_DungeonEntrance : public Editor_Placeable
{
public:
    Editor_DungeonEntrance();
    ~Editor_DungeonEntrance() override;

    void AddToVisibleList() override;
    // The piece of the current layer: the object on the top layer, the room underground.
    void Draw() override;
    bool IntersectsSegment(const V_Vector& start, const V_Vector& end) override;
    void SetSelected(bool selected) override;
    void SetHighlighted(bool highlighted) override;
    // The box of the piece of the current layer, so that the entrance is in view whenever that piece is.
    void UpdateBounds() override;

    void MovePieces(const V_Vector& position);
    void TurnPieces(float x, float y, float z);
    bool TranslatePieces(const V_Vector& offset);
    bool RotateAround(const V_Vector& centre, float degrees);
    void SavePositions();
    void SaveRotations();
    void SavePositions2();
    void SaveRotations2();
    void RestorePositions2();
    void RestoreRotations2();

    // The entrance takes the object shown above ground; any earlier one is deleted.
    void SetAboveGroundObject(Editor_Object* pObject);
    Editor_Object* GetAboveGroundObject() const { return m_pAboveGroundObject; }
    Editor_DungeonRoom& GetBelowGroundRoom() { return m_BelowGroundRoom; }
    const Editor_DungeonRoom& GetBelowGroundRoom() const { return m_BelowGroundRoom; }

private:
    uint32_t CurrentLayer() const;

    Editor_Object* m_pAboveGroundObject = nullptr;
    Editor_DungeonRoom m_BelowGroundRoom;
};
