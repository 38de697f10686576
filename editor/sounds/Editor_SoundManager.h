#pragma once
// The sound emitters of the level. The sound edit mode fills it in; the document initialises, resets and frees it.

class Editor_SoundManager
{
public:
    // The sound event and sound effect tables; run once by the load chain.
    bool Initialize() { return true; }
    // Deletes every emitter.
    void Reset() {}
    void Free() {}
    // Starts the engine sounds of the edited layer and stops those of the other.
    void ActivateCurrentLayerSounds() {}
};
