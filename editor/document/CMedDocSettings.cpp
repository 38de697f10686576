/*
 * Carries the editor's preferences between CMedDoc's fields and the application's profile.
 * LoadSettings and SaveSettings walk the same constant tables, which pair a key or a bit with a
 * pointer to a document member, so an added row is both read and written. Each opens a
 * Win32ProfileBatch around its accesses; saving first refreshes the tool window positions from the
 * raster view, then commits the batch and tells the user if that fails. ReportRefusedSettingsFile
 * separately warns about a settings file that is not usable.
 */
#include "editor/document/CMedDoc.h"
#include "editor/shell/HistoryDlg.h"
#include "editor/shell/RasterView.h"

#include "mfc/app/CWinApp.h"
#include "win32/Win32Path.h"
#include "win32/Win32Profile.h"

#include "V_Sound/V_SoundManager.h"

#include <cmath>

namespace
{
constexpr const char16_t* kBrushFilesSection = u"BrushFiles";
constexpr const char16_t* kPathsSection = u"Paths";
constexpr const char16_t* kSettingsSection = u"Settings";
constexpr const char16_t* kBrushColorsSection = u"BrushColors";
constexpr const char16_t* kDefaultBrushFile = u"TempBrushes.mbr";
// Uses the bit positions of kViewFlags. Bits 3, 8, 10, 11, 19 and 27 are clear, so with no stored
// value those flags load as false and the table's other flags as true.
constexpr uint32_t kDefaultViewOptions = 0xF777E2F7u;
constexpr uint32_t kHistoryWindowBit = 23;

struct BrushFileKey
{
    const char16_t* m_Key;
    // Index into m_BrushFileNames, so the order of the table's rows does not decide which tool
    // gets which name.
    MedBrushTool m_Tool;
};

// In the order the keys are read and written.
const BrushFileKey kBrushFileKeys[] = {
    {u"Lake", BRUSH_LAKE},       {u"River", BRUSH_RIVER},     {u"Height", BRUSH_HEIGHT},
    {u"Texture", BRUSH_TEXTURE}, {u"Smooth", BRUSH_SMOOTH},   {u"Move", BRUSH_MOVE},
    {u"Paint", BRUSH_PAINT},     {u"Select", BRUSH_SELECT},   {u"Veggie", BRUSH_VEGGIE},
    {u"Flatten", BRUSH_FLATTEN}, {u"Roughen", BRUSH_ROUGHEN}, {u"PathData", BRUSH_PATHDATA},
};

struct ViewFlagBit
{
    // A bit position from 0 to 31, not a mask: the code shifts 1u by it, and 32 or more would be
    // undefined. Changing a position gives settings already stored another meaning.
    uint32_t m_Bit;
    // A pointer to member holds no document; it is applied through this->* in LoadSettings and
    // SaveSettings.
    bool CMedDoc::*m_pFlag;
};

// Bit 12 is unused and bit 23 is the history window's visibility, written but not read into a flag.
const ViewFlagBit kViewFlags[] = {
    {0, &CMedDoc::m_ShowObjectModels},     {1, &CMedDoc::m_ShowClouds},
    {2, &CMedDoc::m_ShowEffects},          {3, &CMedDoc::m_Force4To3AspectRatio},
    {4, &CMedDoc::m_ShowBrushesWindow},    {5, &CMedDoc::m_ShowSoundPoints},
    {6, &CMedDoc::m_ShowMarkers},          {7, &CMedDoc::m_ShowWater},
    {8, &CMedDoc::m_ViewOption8},          {9, &CMedDoc::m_ShowSoundRanges},
    {10, &CMedDoc::m_ShowNormals},         {11, &CMedDoc::m_ShowGrid},
    {13, &CMedDoc::m_AnimateWorld},        {14, &CMedDoc::m_ShowCameraPaths},
    {15, &CMedDoc::m_ShowCameraBoundaries}, {16, &CMedDoc::m_ShowPreviewWindow},
    {17, &CMedDoc::m_ShowEffectHandles},   {18, &CMedDoc::m_ShowGrass},
    {19, &CMedDoc::m_ShowWalkableMeshes},  {20, &CMedDoc::m_ShowCameraMesh},
    {21, &CMedDoc::m_ShowObjectDecals},    {22, &CMedDoc::m_ShowStencilShadows},
    {24, &CMedDoc::m_ShowMiniMapWindow},   {25, &CMedDoc::m_ShowToolbar},
    {26, &CMedDoc::m_ShowProperties},      {27, &CMedDoc::m_ShowLightRanges},
    {28, &CMedDoc::m_ShowMarkerRadii},     {29, &CMedDoc::m_ShowCloth},
    {30, &CMedDoc::m_ShowTraps},           {31, &CMedDoc::m_ShowSpawns},
};

struct WindowPositionKeys
{
    const char16_t* m_KeyX;
    const char16_t* m_KeyY;
    int32_t CMedDoc::*m_pX;
    int32_t CMedDoc::*m_pY;
};

// The tool windows after the preview window, in the order their keys are read and written.
const WindowPositionKeys kToolWindows[] = {
    {u"HistoryDialogX", u"HistoryDialogY", &CMedDoc::m_HistoryDialogX, &CMedDoc::m_HistoryDialogY},
    {u"BrushesDialogX", u"BrushesDialogY", &CMedDoc::m_BrushesDialogX, &CMedDoc::m_BrushesDialogY},
    {u"MiniMapDialogX", u"MiniMapDialogY", &CMedDoc::m_MiniMapDialogX, &CMedDoc::m_MiniMapDialogY},
    {u"CameraPathNodeDialogX", u"CameraPathNodeDialogY", &CMedDoc::m_CameraPathNodeDialogX,
     &CMedDoc::m_CameraPathNodeDialogY},
    {u"PropertySheetX", u"PropertySheetY", &CMedDoc::m_PropertySheetX, &CMedDoc::m_PropertySheetY},
};

// "CustomColor 1" ... "CustomColor 16", in the order of m_CustomColors.
const char16_t* const kCustomColorKeys[16] = {
    u"CustomColor 1",  u"CustomColor 2",  u"CustomColor 3",  u"CustomColor 4",  u"CustomColor 5",  u"CustomColor 6",
    u"CustomColor 7",  u"CustomColor 8",  u"CustomColor 9",  u"CustomColor 10", u"CustomColor 11", u"CustomColor 12",
    u"CustomColor 13", u"CustomColor 14", u"CustomColor 15", u"CustomColor 16",
};

// A text setting into the document's string, whose room it reuses. The settings file is outside input: a value
// longer than a string holds is refused, and the default stands.
void ReadProfileText(CWinApp& app, const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                     V_String& text)
{
    const CString stored = app.GetProfileString(section, key, defaultValue);
    // An overlong value is replaced whole rather than cut, since a shortened path would name a
    // different file. A length equal to the limit is still accepted.
    text = static_cast<uint32_t>(stored.GetLength()) <= V_STRING_ABSOLUTE_LARGEST_STRING_SIZE ? stored.GetString()
                                                                                              : defaultValue;
}

// Speeds and the clip plane are kept as registry integers, read unsigned: a stored -1 reads as 2^32 - 1.
float ReadUnsignedAsFloat(CWinApp& app, const char16_t* key, int32_t defaultValue)
{
    return static_cast<float>(app.GetProfileInt(kSettingsSection, key, defaultValue));
}

// The integer part of a setting, as the registry's 32-bit value; a value past the signed range wraps the way its
// unsigned read produced it.
int32_t TruncateToRegistryInt(float value)
{
    // Converting NaN, an infinity or a value outside int64_t's range is undefined, so those become
    // 0. The bound 9.0e18 lies just below 2^63, about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f)
        return 0;
    // Going through int64_t keeps values above 2^31 defined, and the uint32_t step keeps the low
    // 32 bits. 2.9 gives 2, and 4294967040 gives -256, which reads back unsigned as 4294967040.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

// A speed or the clip plane, as ReadUnsignedAsFloat's value times readScale. A stored integer that still reads as the
// document's value stays as the user wrote it: a float holds no integer past 2^24 exactly, and one past 2^32 - 128
// would come back as 2^32, which wraps to 0.
void WriteFloatSetting(CWinApp& app, const char16_t* key, float value, float readScale, float writeScale)
{
    // The empty test tells a missing key from a stored 0: without it a value of 0 would match the
    // default of 0 and the key would never be written. The exact float comparison works because
    // LoadSettings computes the field by the same multiplication.
    if (!app.GetProfileString(kSettingsSection, key, u"").IsEmpty() &&
        ReadUnsignedAsFloat(app, key, 0) * readScale == value)
        return;
    // writeScale undoes readScale before the fraction is dropped. A zoom speed of 0.75 with
    // writeScale 10 becomes 7.5, is stored as 7 and loads as about 0.7.
    app.WriteProfileInt(kSettingsSection, key, TruncateToRegistryInt(value * writeScale));
}
} // namespace

// Fills the fields from the profile, with a default for each missing key. Without an application
// object it returns early and the fields keep their values.
void CMedDoc::LoadSettings()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // One read of the file for every setting.
    Win32ProfileBatch batch;

    for (const BrushFileKey& key : kBrushFileKeys)
        ReadProfileText(*app, kBrushFilesSection, key.m_Key, kDefaultBrushFile, m_BrushFileNames[key.m_Tool]);
    ReadProfileText(*app, kPathsSection, u"VDF", u"", m_VDFPath);

    m_BackClipPlane = ReadUnsignedAsFloat(*app, u"Back Clip Plane", 300);
    m_ScrollSpeed = ReadUnsignedAsFloat(*app, u"Scroll Speed", 2);
    // Stored in tenths: the default 5 loads as 0.5. SaveSettings must pass the matching scales,
    // 0.1 and 10.
    m_ZoomSpeed = ReadUnsignedAsFloat(*app, u"Zoom Speed", 5) * 0.1f;
    m_RotateSpeed = ReadUnsignedAsFloat(*app, u"Rotate Speed", 200);
    m_BackUpMap = app->GetProfileInt(kSettingsSection, u"Back Up Map", 0) != 0;
    // GetProfileInt returns an unsigned value, so the cast is what turns the default, or a stored
    // negative coordinate, back into a signed number.
    m_StatWindowX = static_cast<int32_t>(app->GetProfileInt(kSettingsSection, u"StatWindowX", -1));
    m_StatWindowY = static_cast<int32_t>(app->GetProfileInt(kSettingsSection, u"StatWindowY", -1));
    m_MuteSounds = app->GetProfileInt(kSettingsSection, u"MuteSounds", 0) != 0;

    const uint32_t viewOptions =
        app->GetProfileInt(kSettingsSection, u"ViewOptions", static_cast<int32_t>(kDefaultViewOptions));
    // Each flag in the table is overwritten, so a clear bit switches its flag off: a stored 3
    // leaves only the flags of bits 0 and 1 true.
    for (const ViewFlagBit& flag : kViewFlags)
        this->*flag.m_pFlag = (viewOptions & (1u << flag.m_Bit)) != 0;

    m_PreviewWindowX = static_cast<int32_t>(app->GetProfileInt(kSettingsSection, u"PreviewWindowX", -1));
    m_PreviewWindowY = static_cast<int32_t>(app->GetProfileInt(kSettingsSection, u"PreviewWindowY", -1));
    // 0 keeps the button-face colour; the effect preview takes the object preview's value when it has none.
    const uint32_t objectColor = app->GetProfileInt(kSettingsSection, u"PreviewObjectBackgroundColor", 0);
    if (objectColor != 0)
        m_PreviewObjectBackgroundColor = objectColor;
    // The object colour serves only as the default for a missing key. A stored 0 is not replaced
    // by it and leaves the field as it was.
    const uint32_t effectColor = app->GetProfileInt(kSettingsSection, u"PreviewEffectBackgroundColor",
                                                    static_cast<int32_t>(objectColor));
    if (effectColor != 0)
        m_PreviewEffectBackgroundColor = effectColor;

    for (const WindowPositionKeys& window : kToolWindows)
    {
        this->*window.m_pX = static_cast<int32_t>(app->GetProfileInt(kSettingsSection, window.m_KeyX, -1));
        this->*window.m_pY = static_cast<int32_t>(app->GetProfileInt(kSettingsSection, window.m_KeyY, -1));
    }

    // The bound must match the length of kCustomColorKeys. A missing colour loads as 0.
    for (uint32_t i = 0; i < 16; ++i)
        m_CustomColors[i] = app->GetProfileInt(kBrushColorsSection, kCustomColorKeys[i], 0);
}

// Writes the settings back under the keys LoadSettings reads. The individual writes are not
// checked; the outcome is judged once, at the commit.
void CMedDoc::SaveSettings()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // Must come before the position fields are written below, or the positions from the last load
    // or capture would be saved instead of the current ones.
    CaptureToolWindowPositions();
    // Some fifty settings: one safe save of the file, not one each.
    Win32ProfileBatch batch;

    for (const BrushFileKey& key : kBrushFileKeys)
        app->WriteProfileString(kBrushFilesSection, key.m_Key, m_BrushFileNames[key.m_Tool].GetBuffer());
    app->WriteProfileString(kPathsSection, u"VDF", m_VDFPath.GetBuffer());

    WriteFloatSetting(*app, u"Back Clip Plane", m_BackClipPlane, 1.0f, 1.0f);
    WriteFloatSetting(*app, u"Scroll Speed", m_ScrollSpeed, 1.0f, 1.0f);
    WriteFloatSetting(*app, u"Zoom Speed", m_ZoomSpeed, 0.1f, 10.0f);
    WriteFloatSetting(*app, u"Rotate Speed", m_RotateSpeed, 1.0f, 1.0f);
    app->WriteProfileInt(kSettingsSection, u"Back Up Map", m_BackUpMap ? 1 : 0);
    app->WriteProfileInt(kSettingsSection, u"StatWindowX", m_StatWindowX);
    app->WriteProfileInt(kSettingsSection, u"StatWindowY", m_StatWindowY);
    // Taken from the sound manager and not from m_MuteSounds, which LoadSettings fills. The
    // initialisation test comes first, so an uninitialised manager is not queried and 0 is
    // written.
    const bool muted = V_SoundManager::IsInitialized() && V_SoundManager::IsSoundTypeMuted(1);
    app->WriteProfileInt(kSettingsSection, u"MuteSounds", muted ? 1 : 0);

    // Built from zero, so a bit that has no row in kViewFlags is written clear, apart from the
    // history window's bit added below.
    uint32_t viewOptions = 0;
    for (const ViewFlagBit& flag : kViewFlags)
        if (this->*flag.m_pFlag)
            viewOptions |= 1u << flag.m_Bit;
    if (IsHistoryWindowVisible())
        viewOptions |= 1u << kHistoryWindowBit;
    app->WriteProfileInt(kSettingsSection, u"ViewOptions", static_cast<int32_t>(viewOptions));

    app->WriteProfileInt(kSettingsSection, u"PreviewWindowX", m_PreviewWindowX);
    app->WriteProfileInt(kSettingsSection, u"PreviewWindowY", m_PreviewWindowY);
    app->WriteProfileInt(kSettingsSection, u"PreviewObjectBackgroundColor",
                         static_cast<int32_t>(m_PreviewObjectBackgroundColor));
    app->WriteProfileInt(kSettingsSection, u"PreviewEffectBackgroundColor",
                         static_cast<int32_t>(m_PreviewEffectBackgroundColor));
    for (const WindowPositionKeys& window : kToolWindows)
    {
        app->WriteProfileInt(kSettingsSection, window.m_KeyX, this->*window.m_pX);
        app->WriteProfileInt(kSettingsSection, window.m_KeyY, this->*window.m_pY);
    }

    for (uint32_t i = 0; i < 16; ++i)
        app->WriteProfileInt(kBrushColorsSection, kCustomColorKeys[i], static_cast<int32_t>(m_CustomColors[i]));
    if (!batch.Commit())
        ReportSettingsNotSaved();
}

// Shows a message only when the profile has a file name and its state is not kUsable. It only
// queries the state and changes no setting.
void CMedDoc::ReportRefusedSettingsFile()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->ProfileFile().empty())
        return;
    const Win32ProfileState state = Win32GetProfileState(app->ProfileFile());
    if (state == Win32ProfileState::kUsable)
        return;
    V_String message;
    // The temporary behind c_str() lives until the end of the full expression, so the pointer
    // stays valid throughout Format. Any state other than kTooLarge gets the general wording.
    message.Format(u"The settings file\n%s\n%s The editor starts with its default settings and leaves the file as it "
                   u"is.",
                   Win32ToDisplayPath(app->ProfileFile()).c_str(),
                   state == Win32ProfileState::kTooLarge ? u"is larger than 1 MB and was not read."
                                                         : u"could not be read.");
    AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
}

void CMedDoc::ReportSettingsNotSaved()
{
    CWinApp* app = AfxGetApp();
    V_String message;
    // Allows for a missing application object by leaving the path empty, so the message can still
    // be shown.
    message.Format(u"The settings could not be saved to\n%s\nThe changes made to them are lost.",
                   app != nullptr ? Win32ToDisplayPath(app->ProfileFile()).c_str() : u"");
    AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
}

// The raster view writes the positions into this document. Without a view the fields keep their
// loaded values, and SaveSettings writes those back.
void CMedDoc::CaptureToolWindowPositions()
{
    if (m_pRasterView != nullptr)
        m_pRasterView->CaptureToolWindowPositions(*this);
}

bool CMedDoc::IsHistoryWindowVisible() const
{
    // The order matters: the view must exist before its dialog is reached, and the dialog needs a
    // window before its visibility is asked. A dialog without a window counts as hidden, leaving
    // bit 23 clear.
    return m_pRasterView != nullptr && m_pRasterView->m_HistoryDlg.GetSafeHwnd() != nullptr &&
           m_pRasterView->m_HistoryDlg.IsWindowVisible();
}
