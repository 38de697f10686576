#pragma once
// The sound emitters of the level and what the editor needs to hear them: the "SoundEvents" and "SoundEffects"
// tables and the engine starts of placed sounds. The sound edit mode fills it in; the document initialises, resets
// and frees it.

#include "editor/placeables/Editor_PlaceableManager.h"
#include "editor/sounds/Editor_Sound.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_SoundEffect;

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

    // Only the sounds of the document's current layer play.
    void ActivateCurrentLayerSounds();
    void SelectSound(uint32_t guid);
    void DeselectAll();
    // Every sound of the layer is stopped and deleted, without the history.
    void DeleteSoundsOnLayer(uint32_t terrainLayer);
    // Every sound of the layer moves down by the height; one that would leave the map stays.
    void ShiftLayerHeight(uint32_t terrainLayer, float height);
    // Every node onto the ground of its layer, plus its height offset when the sound does not follow the terrain.
    void DropAllToTerrain();

    Editor_Sound* GetCurrentItem() const { return static_cast<Editor_Sound*>(m_pLastCreatedItem); }
    uint32_t m_SoundEventType = 0xFFFFFFFFu; // the row the next placed sound plays

private:
    static void FreeTables();

    static SoundEventRow* m_pEditorSoundEventData;
    static uint32_t m_NumEditorSoundEventDatas;
    static SoundEventRow* m_pEditorSoundData;
    static uint32_t m_NumEditorSoundDatas;
};
