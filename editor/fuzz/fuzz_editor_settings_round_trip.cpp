// Arbitrary bytes as the editor's settings file, read by the document, written by it and read again: the second
// read gives the document what the first gave it, bit for bit. (A second save then changes nothing, since every
// value it writes reads back as the document has it.) The sound mute setting is left out: the save writes the sound
// manager's state, not the document's. Inputs run up to the largest settings file the editor reads, less the room
// its own settings may need: a save that would grow the file past that size is refused with a message, which the
// unit tests show.
#include "FuzzEditor.h"

#include "win32/Win32Profile.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Every setting the editor writes, at its longest default or normalised form, with its line, comes to less.
constexpr size_t kRoomForTheEditorsSettings = 16 * 1024;

struct DocumentSettings
{
    std::vector<std::u16string> m_Texts;
    std::vector<uint32_t> m_Numbers;
    bool operator==(const DocumentSettings&) const = default;
};

// The document's settings as the editor's start reads them: the file once. Into settings that every input reuses, so
// that their strings and lists are allocated once per process, not twice per input.
void ReadDocumentSettings(CMedDoc& doc, DocumentSettings& settings)
{
    {
        Win32ProfileBatch batch;
        doc.LoadSettings();
    }
    settings.m_Texts.resize(std::size(doc.m_BrushFileNames) + 1);
    settings.m_Numbers.clear();
    size_t text = 0;
    for (const V_String& name : doc.m_BrushFileNames)
        settings.m_Texts[text++] = name.GetBuffer();
    settings.m_Texts[text] = doc.m_VDFPath.GetBuffer();
    for (float value : {doc.m_BackClipPlane, doc.m_ScrollSpeed, doc.m_ZoomSpeed, doc.m_RotateSpeed})
        settings.m_Numbers.push_back(std::bit_cast<uint32_t>(value));
    for (int32_t position :
         {doc.m_StatWindowX, doc.m_StatWindowY, doc.m_PreviewWindowX, doc.m_PreviewWindowY, doc.m_HistoryDialogX,
          doc.m_HistoryDialogY, doc.m_BrushesDialogX, doc.m_BrushesDialogY, doc.m_MiniMapDialogX, doc.m_MiniMapDialogY,
          doc.m_CameraPathNodeDialogX, doc.m_CameraPathNodeDialogY, doc.m_PropertySheetX, doc.m_PropertySheetY})
        settings.m_Numbers.push_back(static_cast<uint32_t>(position));
    settings.m_Numbers.push_back(doc.m_PreviewObjectBackgroundColor);
    settings.m_Numbers.push_back(doc.m_PreviewEffectBackgroundColor);
    for (uint32_t color : doc.m_CustomColors)
        settings.m_Numbers.push_back(color);
    // clang-format off
    const bool flags[] = {
        doc.m_BackUpMap, doc.m_ShowObjectModels, doc.m_ShowClouds, doc.m_ShowEffects, doc.m_Force4To3AspectRatio,
        doc.m_ShowBrushesWindow, doc.m_ShowSoundPoints, doc.m_ShowMarkers, doc.m_ShowWater, doc.m_ViewOption8,
        doc.m_ShowSoundRanges, doc.m_ShowNormals, doc.m_ShowGrid, doc.m_AnimateWorld, doc.m_ShowCameraPaths,
        doc.m_ShowCameraBoundaries, doc.m_ShowPreviewWindow, doc.m_ShowEffectHandles, doc.m_ShowGrass,
        doc.m_ShowWalkableMeshes, doc.m_ShowCameraMesh, doc.m_ShowObjectDecals, doc.m_ShowStencilShadows,
        doc.m_ShowMiniMapWindow, doc.m_ShowToolbar, doc.m_ShowProperties, doc.m_ShowLightRanges,
        doc.m_ShowMarkerRadii, doc.m_ShowCloth, doc.m_ShowTraps, doc.m_ShowSpawns};
    // clang-format on
    for (bool flag : flags)
        settings.m_Numbers.push_back(flag ? 1 : 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheFuzzEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEditor& editor = TheFuzzEditor();
    if (size > WIN32_PROFILE_LARGEST_FILE - kRoomForTheEditorsSettings)
        return 0;
    FuzzWriteSettingsFile(editor, data, size);
    CMedDoc& doc = *editor.pDocument;
    static DocumentSettings s_First, s_Second;
    ReadDocumentSettings(doc, s_First);
    // The document saves its settings in a batch of its own: one save of the file.
    doc.SaveSettings();
    // The settings layer keeps what it wrote; forgotten, the second read parses the saved file itself.
    Win32ForgetProfiles();
    ReadDocumentSettings(doc, s_Second);
    if (s_Second != s_First)
        std::abort();
    Win32ForgetProfiles();
    return 0;
}
