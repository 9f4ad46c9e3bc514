// CBurnBasketOptions: the burn basket (welcome page and warnings, its
// temporary and load/save folders, pane ratio, what a written disc includes,
// the shelf-disc identification mode) and the file-list group of the
// basket's own list. Key: product key + "\BurnBasket".
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <memory>

class CFileListOptions;

class CBurnBasketOptions : public COptionsTemplate
{
public:
    static constexpr int32_t kDefaultRatio[2] = {2, 8};

    explicit CBurnBasketOptions(const CString& keyPath);
    ~CBurnBasketOptions() override;
    void Load() override;
    void Save() override;
    void SetDefaults() override;

    // The basket list's group, created in this group's key on first request.
    void GetFileListOptions(LockedRefCountPtr<CFileListOptions>& out);

    static CString DefaultTempFolder();
    static CString DefaultLoadSaveFolder();

    int32_t shelfDiscIdMode = 1;
    int32_t showWelcomePage = 1;
    CString tempFolder;
    int32_t viewerWarning = 1;
    int32_t paneSizeRatio[2] = {2, 8};
    int32_t showMultiSessionWarning = 1;
    int32_t showOptions = 0;
    int32_t includeCatalog = 1;
    int32_t autorun = 1;
    int32_t resize = 1;
    int32_t resizeWidth = 640;
    int32_t resizeHeight = 480;
    CString loadSaveFolder;
    int32_t showAssociatedFilesWarning = 1;

private:
    LockedRefCountPtr<CFileListOptions> fileList;
    std::unique_ptr<CFileListOptions> ownedFileList; // the group behind fileList
};
