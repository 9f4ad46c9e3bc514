// CThumbnailOptions: how thumbnails are drawn in the local file lists, and
// COnlineThumbnailOptions: the three values that differ for the online list,
// which takes everything else from the thumbnail group of the same store.
// Product key.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>

class CThumbnailOptions : public COptionsTemplate
{
public:
    static constexpr int kOverlayCount = 14;
    enum Overlay
    {
        kMetadataOverlay = 0,
        kCategoryOverlay,
        kAudioOverlay,
        kRatingsOverlay,
        kIconOverlay,
        kOfflineOverlay,
        kExcludedOverlay,
        kShortcutOverlay,
        kTaggedOverlay,
        kUnTaggedOverlay,
        kAutoRotateOverlay,
        kDevelopedOverlay,
        kEditedOverlay,
        kGeotaggedOverlay
    };
    static constexpr int kAudioFeature = 20;
    static constexpr int kDevelopedFeature = 3;
    static constexpr int kEditedFeature = 2;
    static constexpr int kGeotaggedFeature = 1;
    static constexpr int32_t kSmallSize = 80;
    static constexpr double kAspectScale = 1000.0; // stored ratio = ratio x this

    explicit CThumbnailOptions(const CString& keyPath);
    ~CThumbnailOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    int32_t GetOverlay(int index) const;
    void SetOverlay(int index, int32_t value);
    int32_t IsAnyOverlayShown() const;
    // The cell size from the width (80 with small) and the aspect ratio.
    void GetThumbSize(int32_t& width, int32_t& height, bool small) const;
    static void CellSize(int32_t size, float ratio, int32_t& width, int32_t& height);
    int32_t GetHighQualityScaling() const { return highQualityScaling; }

    int32_t showThumbOnFolder = 1;
    int32_t showThumbStyle = 0;
    int32_t spacingX = 2;
    int32_t spacingY = 2;
    int32_t borderSize = 3;
    int32_t width = 100;
    float aspect = 0.75f;
    int32_t showLabels = 1;
    // The overlays, in overlay order (GetOverlay); the feature-gated ones
    // start as their feature switch.
    int32_t showMetadataOverlay = 0;
    int32_t showCategoryOverlay = 1;
    int32_t showAudioOverlay = 0;
    int32_t showRatingsOverlay = 1;
    int32_t showIconOverlay = 1;
    int32_t showOfflineOverlay = 1;
    int32_t showExcludedOverlay = 1;
    int32_t showShortcutOverlay = 1;
    int32_t showTaggedOverlay = 1;
    int32_t showUnTaggedOverlay = 1;
    int32_t showAutoRotateOverlay = 1;
    int32_t showDevelopedOverlay = 0;
    int32_t showEditedOverlay = 0;
    int32_t showGeotaggedOverlay = 0;
    int32_t showDropShadow = 1;
    int32_t showThumbBorder = 0;
    int32_t showThumbBackground = 1;
    int32_t showOuterBorder = 0;
    int32_t highQualityScaling = 0;
    int32_t maxDisplayThumbSize = 320; // loaded, never saved
    int32_t storeMaxThumbSize = 1;
};

class COnlineThumbnailOptions : public COptionsTemplate
{
public:
    COnlineThumbnailOptions(const CString& keyPath, const LockedRefCountPtr<CThumbnailOptions>& thumbnails);
    ~COnlineThumbnailOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    void GetThumbSize(int32_t& width, int32_t& height) const;
    // Single reads of the thumbnail group, each under that group's lock
    // (taken after this group's: never the other way round).
    int32_t GetShowLabels() const;
    int32_t GetMaxDisplayThumbSize() const;
    int32_t IsAnyOverlayShown() const;
    int32_t GetShowDropShadow() const;
    int32_t GetShowThumbBorder() const;
    int32_t GetShowThumbBackground() const;
    int32_t GetShowOuterBorder() const;
    int32_t GetHighQualityScaling() const;

    int32_t spacingX = 2;
    int32_t spacingY = 2;
    int32_t width = 100;

private:
    LockedRefCountPtr<CThumbnailOptions> thumbnails;
};
