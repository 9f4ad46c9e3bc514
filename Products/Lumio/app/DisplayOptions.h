// Three small groups in the product key: CColorMgtOptions (colour
// management; the store keeps five over the same values), CDisplayOptions
// (dithering, gamma, resampling, animation, the backup reminder, RAW
// previews) and CFileCacheOptions (where the thumbnail cache lives).
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>

class CColorMgtOptions : public COptionsTemplate
{
public:
    explicit CColorMgtOptions(const CString& keyPath);
    ~CColorMgtOptions() override;

    void Load() override;
    void Save() override;
    // Sets the reset values and saves at once.
    void SetDefaults() override;

    int32_t enabled = 0;
    int32_t proof = 0;
    int32_t useEmbedded = 0;
    int32_t enabledPreview = 0;
    CString inputProfile;
    CString monitorProfile;
    CString printerProfile;
    CString proofProfile;
    int32_t basicIntent = 0;
    int32_t proofIntent = 1;
};

class CDisplayOptions : public COptionsTemplate
{
public:
    static constexpr int kRawPreviewFeature = 3;

    explicit CDisplayOptions(const CString& keyPath);
    ~CDisplayOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    int32_t dither8 = 1, dither16 = 1, dither8PV = 1, dither16PV = 1, dither8TN = 1, dither16TN = 1;
    int32_t useGamma = 0;
    int32_t useImageAnimation = 1;
    int32_t viewingResampleLevel = 0;
    int32_t showBackupReminder = 1;
    int32_t backupTimeInterval = 3;
    double gammaVal = 1.0;
    int32_t useRAWEmbeddedPreview = 1;
};

class CFileCacheOptions : public COptionsTemplate
{
public:
    explicit CFileCacheOptions(const CString& keyPath);
    ~CFileCacheOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override {}

    void GetThumbCachePath(CString& out) const { out = thumbCachePath; }
    void SetThumbCachePath(const CString& path) { thumbCachePath = path; }
    void GetThumbCacheOldFiles(CString& out) const { out = thumbCacheOldFiles; }
    void SetThumbCacheOldFiles(const CString& text) { thumbCacheOldFiles = text; }

    CString thumbCachePath;
    CString thumbCacheOldFiles;
};
