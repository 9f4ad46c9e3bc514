// CBrowserOptions: the browser window's settings (preview pane, title and
// tree behaviour, history, prompts, output date and time formats, quick
// search, default start folder, the metadata shown with the preview).
// Product key.
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <vector>

struct ITEMIDLIST;

class CBrowserOptions : public COptionsTemplate
{
public:
    static constexpr int kShowInfoImageFeature = 29;
    static constexpr const WCHAR* kDefaultDateFormat = u"yyyy/MM/dd";
    static constexpr const WCHAR* kDefaultTimeFormat = u"HH:mm:ss";
    static constexpr const WCHAR* kNoFormat = u"none"; // an empty format as stored
    // The metadata tags shown with the preview by default.
    static const std::vector<int32_t>& DefaultPhotoInfoTags();

    explicit CBrowserOptions(const CString& keyPath);
    ~CBrowserOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    // A new copy of the default folder (freed by the caller with ShellFree);
    // the user's pictures folder when none is set. False when there is none.
    bool GetDefaultFolder(ITEMIDLIST** out);
    void SetDefaultFolder(const ITEMIDLIST* list);
    void GetPreviewPhotoInfo(std::vector<int32_t>& out) const { out = photoInfoTags; }
    void SetPreviewPhotoInfo(const std::vector<int32_t>& tags) { photoInfoTags = tags; }
    const std::vector<CString>& GetSimpleSearchHistory() const { return simpleSearchHistory; }
    void SetSimpleSearchHistory(const std::vector<CString>* history)
    {
        if (history)
            simpleSearchHistory = *history;
    }

    int32_t clearHistoryOnExit = 0;
    int32_t showArchivesInTree = 0;
    int32_t startInLastDir = 0;
    int32_t showFullPathInTitle = 0;
    int32_t previewMode = 4;
    int32_t previewMCI = 1;
    int32_t previewDelay = 10;
    int32_t showOpenDialogPreview = 1;
    int32_t openDialogDefaultFilter = 0;
    int32_t showPreviewPlaceHolder = 1;
    int32_t previewInfoPosition = 1;
    int32_t previewHistRed = 1;
    int32_t previewHistGreen = 1;
    int32_t previewHistBlue = 1;
    int32_t previewHistGrey = 0;
    int32_t hotTracking = 1;
    int32_t informAboutShelfDiscs = 1;
    int32_t informAboutRemoveableDrives = 1;
    int32_t informAboutFolderExclusion = 1;
    int32_t imageBasketDeleteFromFileSystem = 0;
    int32_t statusbarDateType = 0;
    int32_t outputCustomFormatSelected = 1;
    int32_t autoOpenPX = 0; // read only: never written
    int32_t showSimpleSearch = 1;
    int32_t simpleSearch = 13;
    CString defaultUploader;
    // "DefaultUploader": the uploader plug-in the user ran last (callers hold the group's lock).
    CString GetDefaultUploader() const { return defaultUploader; }
    void SetDefaultUploader(const CString& name) { defaultUploader = name; }
    CString outputCustomDateFormat;
    CString outputCustomTimeFormat;
    // Copies of "OutputCustomDateFormat" and "OutputCustomTimeFormat" (the
    // rename templates' dates when outputCustomFormatSelected is set).
    CString GetOutputDateFormat() const { return outputCustomDateFormat; }
    CString GetOutputTimeFormat() const { return outputCustomTimeFormat; }
    int32_t dontShowEmbedVorInfo = 1;
    int32_t includeNetworkFiles = 1;
    int32_t writeSidecarFiles = 1;
    int32_t previewShowInfoImage = 0;

private:
    std::vector<BYTE> defaultFolder; // the item-ID list's bytes; empty: none
    std::vector<int32_t> photoInfoTags;
    std::vector<CString> simpleSearchHistory;
};
