// CFileOperationOptions (the file-open dialog, delete confirmations, the
// rename separator, what Save As and copying keep, keeping originals) and
// CMoveCopyOptions (the move/copy dialog). Product key.
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>

class CFileOperationOptions : public COptionsTemplate
{
public:
    static constexpr int kSaveOriginalsFeature = 2;

    explicit CFileOperationOptions(const CString& keyPath);
    ~CFileOperationOptions() override;
    void Load() override;
    void Save() override;
    void SetDefaults() override;

    int32_t showOpenPreview = 1;
    int32_t openDefFilter = 0;
    int32_t confirmDelete = 1;
    int32_t useRecycleBin = 1;
    int32_t confirmDirectoryDelete = 1;
    int32_t confirmReadOnly = 1;
    WCHAR renameSeparator = u'_';
    int32_t saveClipFormatId = 0;
    int32_t sasEmbedColorProfile = 1;
    int32_t showMoveToPrivateFolderWarning = 1;
    int32_t saveAsPreserveDBInfo = 1;
    int32_t copyPreserveDBInfo = 1;
    int32_t saveAsPreserveMetadata = 1;
    int32_t saveOriginals = 1;
    CString openFolder;
};

class CMoveCopyOptions : public COptionsTemplate
{
public:
    explicit CMoveCopyOptions(const CString& keyPath);
    ~CMoveCopyOptions() override;
    void Load() override;
    void Save() override;
    void SetDefaults() override {}

    int32_t showImages = 1;
    int32_t scrollUnison = 1;
    int32_t collideAction = 0;
    int32_t tab = 0;
};
