#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "game/Level.h"

#include "editor/document/MedSideFile.h"

#include "mfc/app/CWinApp.h"
#include "mfc/dialogs/CFileDialog.h"

#include "win32/Win32Path.h"

#include <memory>

// The Import/Export menu's side files. Neither direction touches the history or the modified flag. A file is opened
// by the whole path the dialog returns; an import reads into storage of its own and changes the level only once the
// whole file has been read.

namespace
{
// Tells the user that the file was not taken, and why.
void ReportSideFile(const V_String& path, const char16_t* what)
{
    V_String message;
    message = Win32ToDisplayPath(path.GetBuffer()).c_str();
    message.AppendWide(what);
    AfxMessageBox(message.GetBuffer(), MB_OK | MB_ICONEXCLAMATION);
}

// The dialog of the kind in the direction; false when the user cancels.
bool AskSideFilePath(bool open, MedSideFileKind kind, const V_String& levelPath, V_String& path)
{
    V_String defaultExtension;
    defaultExtension = u".";
    defaultExtension.AppendWide(MedSideFile::Extension(kind));
    const V_String proposed = MedSideFile::ProposeName(levelPath, kind);
    CFileDialog dialog(open ? TRUE : FALSE, defaultExtension.GetBuffer(), proposed.GetBuffer(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, MedSideFile::Filter(kind), nullptr);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName().GetString();
    return true;
}
} // namespace

void CMedDoc::ExportMarkers() { ExportSideFile(SIDE_FILE_MARKERS); }
void CMedDoc::ExportCameraPaths() { ExportSideFile(SIDE_FILE_CAMERA_PATHS); }
void CMedDoc::ExportSounds() { ExportSideFile(SIDE_FILE_SOUNDS); }
void CMedDoc::ExportCameraBoundaries() { ExportSideFile(SIDE_FILE_CAMERA_BOUNDARIES); }
void CMedDoc::ImportMarkers() { ImportSideFile(SIDE_FILE_MARKERS); }
void CMedDoc::ImportCameraPaths() { ImportSideFile(SIDE_FILE_CAMERA_PATHS); }
void CMedDoc::ImportSounds() { ImportSideFile(SIDE_FILE_SOUNDS); }
void CMedDoc::ImportCameraBoundaries() { ImportSideFile(SIDE_FILE_CAMERA_BOUNDARIES); }

void CMedDoc::ExportSideFile(MedSideFileKind kind)
{
    V_String path;
    if (AskSideFilePath(false, kind, m_FilePath, path))
        WriteSideFile(kind, path);
}

void CMedDoc::ImportSideFile(MedSideFileKind kind)
{
    V_String path;
    if (AskSideFilePath(true, kind, m_FilePath, path))
        ReadSideFile(kind, path);
}

void CMedDoc::FillSideFileStorage(MedSideFileKind kind)
{
    V_Pool<V_String> pool(4, 4);
    switch (kind)
    {
    case SIDE_FILE_MARKERS:
        CollectMarkerNames(pool);
        break;
    case SIDE_FILE_CAMERA_PATHS:
        CollectCameraPathNames(pool);
        CollectCamWayPtNames(pool);
        break;
    case SIDE_FILE_SOUNDS:
        CollectSoundNames(pool);
        break;
    case SIDE_FILE_CAMERA_BOUNDARIES:
        CollectCameraBoundaryNames(pool);
        break;
    default:
        return;
    }
    V_StringTable table;
    table = pool;
    m_LevelSystem.SetStringBuffer(table);
    switch (kind)
    {
    case SIDE_FILE_MARKERS:
        FillMarkerData(table);
        break;
    case SIDE_FILE_CAMERA_PATHS:
        FillCameraPathData(table);
        FillCamWayPtData(table);
        break;
    case SIDE_FILE_SOUNDS:
        FillSoundData(table);
        break;
    default:
        ExportCameraBoundariesToLevel(table);
        break;
    }
}

bool CMedDoc::WriteSideFile(MedSideFileKind kind, const V_String& path)
{
    V_File file;
    if (!file.OpenForWrite(path.GetBuffer(), false, false))
    {
        ReportSideFile(path, u" could not be written; nothing was exported.");
        return false;
    }
    FillSideFileStorage(kind);
    // A file cut short would read back as damaged: a failed write leaves no file, or the old one as it was.
    const bool written = MedSideFile::Write(file, kind, m_LevelSystem);
    if (!written)
        file.AbandonWriting();
    if (!file.Close() || !written)
    {
        ReportSideFile(path, u" could not be written; nothing was exported.");
        return false;
    }
    return true;
}

bool CMedDoc::ReadSideFile(MedSideFileKind kind, const V_String& path)
{
    V_File file;
    if (!file.OpenForRead(path.GetBuffer()))
    {
        ReportSideFile(path, u" could not be read; nothing was imported.");
        return false;
    }
    // A level used for its storage arrays alone, so a damaged file changes nothing of this one.
    auto pStorage = std::make_unique<Level>();
    V_StringTable names;
    const bool read = MedSideFile::Read(file, kind, *pStorage, names);
    file.Close();
    if (!read)
    {
        V_String what;
        what = u" is not a file of ";
        what.AppendWide(MedSideFile::Contents(kind));
        what.AppendWide(u" or is damaged; nothing was imported.");
        ReportSideFile(path, what.GetBuffer());
        return false;
    }
    if (AfxMessageBox(MedSideFile::Question(kind), MB_YESNO) == IDYES)
        RemoveSideFileItems(kind);
    MedSideFile::MoveStorage(kind, *pStorage, m_LevelSystem);
    uint32_t skipped = 0;
    switch (kind)
    {
    case SIDE_FILE_MARKERS:
        skipped = ImportMarkerData(false, &names);
        break;
    case SIDE_FILE_CAMERA_PATHS:
        ImportCameraPathData(&names);
        ImportCamWayPtData(&names);
        break;
    case SIDE_FILE_SOUNDS:
        skipped = ImportSoundData(false, &names);
        break;
    default:
        ImportCameraBoundariesFromLevel(&names);
        break;
    }
    // Records that cannot be placed (damaged, or naming what this data set lacks) are skipped, and said once.
    if (skipped > 0)
    {
        V_String what;
        what.Format(u": %u of the %s could not be imported (damaged, or of a type, layer or model this data set "
                    u"lacks) and were skipped.",
                    skipped, MedSideFile::Contents(kind));
        ReportSideFile(path, what.GetBuffer());
    }
    return true;
}

void CMedDoc::RemoveSideFileItems(MedSideFileKind kind)
{
    switch (kind)
    {
    case SIDE_FILE_MARKERS:
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
            m_MarkerManager.DeleteAllMarkersOfLayer(layer);
        break;
    case SIDE_FILE_CAMERA_PATHS:
        m_CameraPathManager.RemoveAllPaths();
        for (auto* hPoint = m_CameraWaypoints.GetHeadNode(); hPoint; hPoint = hPoint->next)
        {
            V_String name;
            hPoint->element->GetName(name);
            m_UsedNames.Remove(name);
        }
        ClearCameraWaypoints();
        break;
    case SIDE_FILE_SOUNDS:
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
            m_SoundManager.DeleteSoundsOnLayer(layer);
        break;
    default:
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
            m_CameraBoundaryManager.DeleteLayer(layer);
        break;
    }
}
