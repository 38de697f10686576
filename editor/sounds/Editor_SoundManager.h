#pragma once
// The sound emitters of the level and what the editor needs to hear them: the "SoundEvents" and "SoundEffects"
// tables and the engine starts of placed sounds. The sound edit mode fills it in; the document initialises, resets
// and frees it.

#include "editor/placeables/Editor_PlaceableManager.h"
#include "editor/sounds/Editor_Sound.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/text/V_String.h"
#include "win32/Win32Types.h"

#include <cstdint>

class V_SoundEffect;

// The history's icon of every sound command.
inline constexpr int32_t SOUND_COMMAND_ICON = 15;
// How the views hear of a change to the sounds: the hint, and the code in the hint object.
inline constexpr uintptr_t SOUND_HINT_EDIT = 5;
inline constexpr uintptr_t SOUND_HINT_VIEW = 9;
inline constexpr uintptr_t SOUND_HINT_ADDED = 27;
inline constexpr uintptr_t SOUND_HINT_SELECTION = 28;
inline constexpr uintptr_t SOUND_HINT_DELETED = 29;
inline constexpr uintptr_t SOUND_HINT_CHANGED = 30;

// A row of "SoundEvents" (the flag: "IsEditorPlaceable") or of "SoundEffects" (the flag: "Conversion").
struct SoundEventRow
{
    V_String m_Name;
    V_String m_FileName;
    bool m_Flag = false;
    bool m_IsValidEntry = false;
};

class Editor_SoundManager : public Editor_PlaceableManager
{
public:
    Editor_SoundManager();

    // The base's start with the document, then both tables; true when both load.
    bool Initialize(CMedDoc* pDoc) override;
    // Every sound goes and both tables are freed; true.
    bool Shutdown() override;
    // Every sound stops and goes.
    void RemoveAll() override;
    // A sound of the event row with its marker model and the first free "<row name> <n>" name, in the list and
    // current, not playing; null (after "Sorry, the model did not load.") when the model does not load.
    Editor_Placeable* CreateItem(uint32_t eventIndex, uint32_t guid) override;
    // Releases the sound's name and deletes it.
    void DeleteItem(Editor_Placeable* pItem) override;

    // The document's reset and free of its sounds.
    void Reset() { RemoveAll(); }
    void Free() { Shutdown(); }

    static bool LoadSoundEvents();
    static bool LoadSoundEffects();
    const SoundEventRow* GetSoundEventData(uint32_t soundEventIndex) const;
    static uint32_t GetNumSoundEventDatas() { return m_NumEditorSoundEventDatas; }
    static uint32_t GetNumSoundEffectDatas() { return m_NumEditorSoundDatas; }
    static const SoundEventRow* GetSoundEffectData(uint32_t index);

    // Engine starts of a placed sound; 0 for no event or when the engine's sound events do not run.
    static uint32_t PlaySound(const V_Vector& position, uint32_t eventIndex, uint32_t flags, float volume,
                              float minDistance, float maxDistance);
    static uint32_t PlaySoundPath(uint32_t eventIndex, const V_Vector* pPositions, uint32_t count, uint32_t flags,
                                  float volume, float minDistance, float maxDistance);

    // The listener follows the 3D view's camera: at the look-at point's x and y and the eye's height, facing along
    // the view.
    static void UpdateListener();
    // The engine's position callback for every sound effect: volume by the horizontal distance between the
    // effect's minimum and maximum distance, pan by the distance from the line of view (2D effects), and a fade of
    // 0.75 s when an effect becomes audible or inaudible.
    static void AttenuationCallback(V_SoundEffect* pEffect, void* pUserData, V_Vector& position, float& volume,
                                    float& pan, float& fade);

    // Only the sounds of the document's current layer play, with that layer's ambient sounds.
    void ActivateCurrentLayerSounds();
    // The ambient sounds playing stop, and those of the document's current layer start.
    void RestartAmbientSounds();
    const V_CopyList<uint32_t>& GetAmbientHandles() const { return m_AmbientHandles; }

    Editor_Sound* FindSound(uint32_t guid) const { return static_cast<Editor_Sound*>(FindItem(guid)); }
    // The node of the sound the GUIDs name (the sound in pSound); null, after the assertion "pSound" or "pNode",
    // when either is gone.
    Editor_SoundNode* FindSoundNode(uint32_t soundGUID, uint32_t nodeGUID, Editor_Sound*& pSound) const;
    // The views but the 3D view hear of a change.
    void NotifyViews(uintptr_t hint, uintptr_t code) const;

    void SelectSound(uint32_t guid);
    void DeselectAll();
    // A click on a node of the hovered sound (or on none): without Shift or Ctrl the selection of other sounds
    // goes unless the hovered sound is selected; with Shift a selected node is deselected again. False without a
    // node.
    bool SelectNode(Editor_SoundNode* pNode, bool shift, bool ctrl);
    // The nodes of the current layer's sounds in view that lie in the screen rectangle are selected and the others
    // of those sounds deselected; without Shift or Ctrl every other selection goes first.
    void SelectInRectangle(const RECT& rect, bool shift, bool ctrl);
    // The copied sounds again round the 3D view's pick point, kept on the current layer's ground, as one step.
    void Paste();
    // The further nodes of a copied sound on the sound pasted from it, as children of the paste's step.
    void PasteNodes(const Editor_Sound& copied, const Editor_Sound& pasted);
    // Every sound of the layer is deleted, without the history.
    void DeleteSoundsOnLayer(uint32_t terrainLayer);
    // Every sound of the layer moves down by the height; one that would leave the map stays.
    void ShiftLayerHeight(uint32_t terrainLayer, float height);
    // Every node onto the ground of its layer plus its own height offset; nothing already there is touched.
    void DropAllToTerrain();

    Editor_Sound* GetCurrentItem() const { return static_cast<Editor_Sound*>(m_pLastCreatedItem); }
    void SetHoveredSound(Editor_Sound* pSound) { m_pHoveredItem = pSound; }
    uint32_t m_SoundEventType = 0xFFFFFFFFu; // the row the next placed sound plays
    // A node of the hovered sound was grabbed and the selected nodes follow the mouse until the release.
    bool m_IsDraggingNode = false;

    // The "SoundEvents" rows, by row index.
    static SoundEventRow* m_pEditorSoundEventData;
    static uint32_t m_NumEditorSoundEventDatas;

private:
    static void FreeTables();

    static SoundEventRow* m_pEditorSoundData;
    static uint32_t m_NumEditorSoundDatas;
    // The engine handles of the ambient sounds now playing.
    V_CopyList<uint32_t> m_AmbientHandles;
};
