#include "editor/document/MedSideFile.h"

#include "editor/document/CMedDoc.h"

#include "V_Standard/files/V_FileFields.h"

#include <utility>

namespace
{
struct SideFileText
{
    const char16_t* extension;
    const char16_t* filter;
    const char16_t* question;
    const char16_t* contents;
};

constexpr SideFileText kSideFileTexts[SIDE_FILE_KINDS] = {
    {u"vmk", u"ZYN Marker Files(*.vmk)|*.vmk|All Files (*.*)|*.*||",
     u"Would you like to delete all existing markers on the map?  This cannot be undone.", u"markers"},
    {u"vcp", u"ZYN Camera Path Files(*.vcp)|*.vcp|All Files (*.*)|*.*||",
     u"Would you like to delete all existing camera paths and camera waypoints on the map?  This cannot be undone.",
     u"camera paths"},
    {u"vsd", u"ZYN Sound Files(*.vsd)|*.vsd|All Files (*.*)|*.*||",
     u"Would you like to delete all existing sounds on the map?  This cannot be undone.", u"sounds"},
    {u"vcb", u"ZYN Camera Boundary Files(*.vcb)|*.vcb|All Files (*.*)|*.*||",
     u"Would you like to delete all existing camera boundaries on the map?  This cannot be undone.",
     u"camera boundaries"},
};

const SideFileText& TextsOf(MedSideFileKind kind)
{
    return kSideFileTexts[kind < SIDE_FILE_KINDS ? kind : SIDE_FILE_MARKERS];
}

// The level-file sections of a kind, in file order (at most two), before the string table.
struct SideFileSection
{
    bool (Level::*save)(V_File&) const;
    bool (Level::*load)(V_File&);
};

constexpr SideFileSection kSideFileSections[SIDE_FILE_KINDS][2] = {
    {{&Level::SaveMarkers, &Level::LoadMarkers}, {}},
    {{&Level::SaveCameraPaths, &Level::LoadCameraPaths}, {&Level::SaveCameraWaypoints, &Level::LoadCameraWaypoints}},
    {{&Level::SaveSounds, &Level::LoadSounds}, {}},
    {{&Level::SaveCameraBoundaries, &Level::LoadCameraBoundaries}, {}},
};

template <typename T> void MoveArray(T*& from, uint32_t& fromCount, T*& to, uint32_t& toCount)
{
    to = std::exchange(from, nullptr);
    toCount = std::exchange(fromCount, 0);
}
} // namespace

const char16_t* MedSideFile::Extension(MedSideFileKind kind)
{
    return TextsOf(kind).extension;
}

const char16_t* MedSideFile::Filter(MedSideFileKind kind)
{
    return TextsOf(kind).filter;
}

const char16_t* MedSideFile::Question(MedSideFileKind kind)
{
    return TextsOf(kind).question;
}

const char16_t* MedSideFile::Contents(MedSideFileKind kind)
{
    return TextsOf(kind).contents;
}

V_String MedSideFile::ProposeName(const V_String& levelPath, MedSideFileKind kind)
{
    V_String name = CMedDoc::WithoutExtension(levelPath);
    name.AppendWide(u".");
    name.AppendWide(Extension(kind));
    return name;
}

bool MedSideFile::Write(V_File& file, MedSideFileKind kind, const Level& storage)
{
    if (kind >= SIDE_FILE_KINDS)
        return false;
    for (const SideFileSection& section : kSideFileSections[kind])
        if (section.save && !(storage.*section.save)(file))
            return false;
    return storage.SaveStringBuffer(file);
}

bool MedSideFile::Read(V_File& file, MedSideFileKind kind, Level& storage, V_StringTable& table)
{
    if (kind >= SIDE_FILE_KINDS)
        return false;
    for (const SideFileSection& section : kSideFileSections[kind])
        if (section.load && !(storage.*section.load)(file))
            return false;
    uint64_t remaining = 0;
    return storage.LoadStringBuffer(file, table) && V_GetRemainingBytes(file, remaining) && remaining == 0;
}

void MedSideFile::MoveStorage(MedSideFileKind kind, Level& from, Level& to)
{
    switch (kind)
    {
    case SIDE_FILE_MARKERS:
        to.FreeMarkerData();
        MoveArray(from.m_pMarkerDataVersion2, from.m_NumMarkers, to.m_pMarkerDataVersion2, to.m_NumMarkers);
        break;
    case SIDE_FILE_CAMERA_PATHS:
        to.FreeCameraPathData();
        to.FreeCamWayPtData();
        MoveArray(from.m_pCameraPathData, from.m_NumCameraPaths, to.m_pCameraPathData, to.m_NumCameraPaths);
        MoveArray(from.m_pCamWayPtData, from.m_NumCamWayPts, to.m_pCamWayPtData, to.m_NumCamWayPts);
        break;
    case SIDE_FILE_SOUNDS:
        to.FreeSoundData();
        MoveArray(from.m_pSoundData, from.m_NumSounds, to.m_pSoundData, to.m_NumSounds);
        break;
    case SIDE_FILE_CAMERA_BOUNDARIES:
        to.FreeCameraBoundaryData();
        MoveArray(from.m_pCameraBoundaryData, from.m_NumCameraBoundaries, to.m_pCameraBoundaryData,
                  to.m_NumCameraBoundaries);
        break;
    default:
        break;
    }
}
