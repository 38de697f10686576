#pragma once
// A light of the level with its day cycle of key frames: a placed point light, or the sun of a layer's global
// light. It owns the marker model that shows it; a placed point light also drives an engine light, which goes back
// to the free lights with it.

#include "editor/placeables/Editor_Placeable.h"
#include "game/LightKeyFrameData.h"

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Color.h"

#include <cstdint>

// The model of every light marker the editor places.
inline constexpr uint32_t LIGHT_MARKER_MODEL_ID = 1478;

// One key frame of a light: what it shines with from its time of day on.
struct Editor_LightKeyFrame
{
    float m_Time = 0.0f; // fraction of the day; 0 and 1 are the same moment
    V_Color m_Color = V_COLOR_WHITE;
    V_Color m_FurtherColor = V_COLOR_BLACK; // the second colour: kept and copied, read by nothing
    float m_Intensity = 1.0f;
    float m_Radius = 8.0f; // the visible radius, the engine light's range
    float m_ConstantAttenuation = 0.0f;
    float m_LinearAttenuation = 1.0f;
    float m_QuadraticAttenuation = 0.0f;
    uint8_t m_IsEnabled = 0;    // the frame's flag: kept, saved and read back; the engine light does not use it
    uint8_t m_KeyFrameFlag = 0; // the frame's priority: how important it is for the light to be on

    // The level's record of the frame (the second colour is not stored), and a frame of a record.
    LightKeyFrameData ToRecord() const;
    static Editor_LightKeyFrame FromRecord(const LightKeyFrameData& record);
};

class Editor_Light : public Editor_Placeable
{
public:
    // One white key frame at time 0.
    Editor_Light();
    ~Editor_Light() override;

    void AddToVisibleList() override;
    // In the light mode only: the marker, a green sphere while under the cursor, a red one while it lights the
    // chosen object, and the light's reach with Show Light Ranges; all unlit.
    void Draw() override;
    void SetModel(V_Model* pModel) override;
    // The engine light follows the light's position and layer.
    void SetPosition(const V_Vector& position) override;
    void SetTerrainLayer(uint32_t terrainLayer) override;
    void SetModelID(uint32_t modelID) override { m_ModelID = modelID; }
    V_Model* GetModel() const override { return m_pModel; }
    uint32_t GetModelID() const override { return m_ModelID; }
    // The culling box reaches the visible radius at time 0.
    void UpdateBounds() override;

    // A frame at the time (within 0.001, 0.999 and above matching 0) only takes the two colours; otherwise a fresh
    // frame goes after the frames of its time or earlier.
    Editor_LightKeyFrame* AddKeyFrame(float time, V_Color secondColor, V_Color color);
    Editor_LightKeyFrame* FindKeyFrameAt(float time);
    // Of the frames around the time (clamped to 0..1) the nearer; the later one on a tie.
    Editor_LightKeyFrame* GetNearestKeyFrame(float time);
    const Editor_LightKeyFrame* GetNearestKeyFrame(float time) const
    {
        return const_cast<Editor_Light*>(this)->GetNearestKeyFrame(time);
    }
    // The frames at or before and at or after the time, the day wrapping from the last frame to the first; alpha
    // is left alone when the two times are (nearly) equal. False with fewer than two frames.
    bool GetKeyFramesAt(float time, float& alpha, Editor_LightKeyFrame& left, Editor_LightKeyFrame& right);
    V_Color GetColor(float time);
    float GetVisibleRadius(float time);
    float GetConstantAttenuation(float time);
    float GetLinearAttenuation(float time);
    float GetQuadraticAttenuation(float time);
    float GetIntensity(float time);
    uint8_t GetPriority(float time);
    // The flag of the frame at or before the time, not blended.
    uint8_t GetFlag(float time);
    // Ascending by time; key frames of equal time keep their order.
    void SortKeyFrames();
    V_CopyList<Editor_LightKeyFrame>& GetKeyFrameList() { return m_KeyFrames; }

    // The placeable data, every key frame and the reactionary flag; the model, sun and colliding flags stay.
    void CopyFrom(const Editor_Light& source);

    // The engine light the light drives; none for the sun and for copies kept by commands.
    V_LightHandle GetActualLight() const { return m_hActualLight; }
    void SetActualLight(V_LightHandle hLight) { m_hActualLight = hLight; }
    // How important it is for the light to be on: given to the engine light, whose lights are then ordered by it.
    // Nothing without an engine light.
    void SetPriority(uint8_t priority);
    uint8_t GetStoredPriority() const { return m_Priority; }
    // The engine light takes the colour times the intensity, the radius and the attenuations (none below 0) at
    // the time of day.
    void UpdateEngineLight(float time);
    // The same, but the colour and intensity are those of the key frame nearest the time, as a light shows when it
    // is placed, changed or brought back.
    void ShowNearestKeyFrame(float time);

    void SetSun(bool isSun) { m_IsSun = isSun ? 1 : 0; }
    bool IsSun() const { return m_IsSun != 0; }
    void SetColliding(bool isColliding) { m_IsColliding = isColliding ? 1 : 0; }
    bool IsColliding() const { return m_IsColliding != 0; }
    // The light reacts to unit movement in game.
    void SetReactionary(bool isReactionary) { m_IsReactionary = isReactionary ? 1 : 0; }
    bool IsReactionary() const { return m_IsReactionary != 0; }

private:
    // The blend of both frames around the time; with one frame its own value, with none the default frame's.
    template <typename Value> Value Blend(float time, Value (*get)(const Editor_LightKeyFrame&));
    // The engine light's diffuse colour, then its range and attenuations at the time.
    void SetEngineLight(const V_ColorFloat& diffuse, float time);

    V_CopyList<Editor_LightKeyFrame> m_KeyFrames;
    V_LightHandle m_hActualLight = V_INVALID_HANDLE;
    uint8_t m_IsSun = 0;
    uint8_t m_Priority = 0;
    V_Model* m_pModel = nullptr;
    uint32_t m_ModelID = 0xFFFFFFFFu;
    uint8_t m_IsColliding = 0;
    uint8_t m_IsReactionary = 0;
};
