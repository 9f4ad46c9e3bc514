// CLumioColorManager: the colour manager of one frame. It turns the frame's
// colour-management settings into colour management on the device contexts
// its views paint pictures on: an image colour space made from the profile
// that applies to the shown picture (its develop settings' output profile,
// its embedded profile extracted into the profile cache, or the input
// profile), selected into a view's DC with the monitor profile as the DC's
// ICM profile, and optionally a proof DC carrying the proof profile. It also
// reads profile descriptions and looks after the profile cache folder.
//
//     CLumioColorManager manager;
//     manager.CreateDisplayColorSpace(&store, frame);   // from the frame's creation
//     manager.CreateLogColorSpace(picture);             // for each shown picture
//     HDC proof = nullptr;
//     manager.ApplyToDC(dc, manager.IsEnabled(), FALSE, &proof);
//     ... paint the picture on dc ...
//     if (proof) { ColorMatchToTarget(dc, proof, CS_DELETE_TRANSFORM); DeleteDC(proof); }
//
// Threads: the frame's user-interface thread. The manager reads its settings
// group without the group's lock and guards nothing of its own; the profile
// cache guards its shared list itself, so several managers may run at once.
// The manager never shows a message: every failure means no colour
// management or no profile.
#pragma once

#include "Platform/icm/Icm.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <memory>

class CColorMgtOptions;
class CDataManager;
class CDevelopParams;
class CICCProfileCache;
class COptions;
class CWnd;
class Image;

// The develop settings the catalog keeps for a picture path: TRUE and the
// parameters when the data manager has an entry for the path that has develop
// settings. The data manager installs its answer; without one no picture has
// develop settings.
using DevelopSettingsLookup = BOOL (*)(CDataManager* dataManager, LPCWSTR path, CDevelopParams& params);
void SetDevelopSettingsLookup(DevelopSettingsLookup lookup);

class CLumioColorManager
{
public:
    // The feature switch of colour management.
    static constexpr int kColorManagementFeature = 9;
    // Characters of a profile description, without its terminator.
    static constexpr int kMaxDescription = 260;
    // Files in the cache folder from which a manager with a store empties it
    // when it ends.
    static constexpr int kPurgeFileCount = 1000;

    // Settings intent codes.
    enum Intent : int32_t
    {
        kPerceptual = 0,
        kRelativeColorimetric = 1,
        kSaturation = 2,
        kAbsoluteColorimetric = 3,
    };
    // The colour-space intent of a settings intent code; 0 for other codes.
    static LONG GamutMatchOf(int32_t intent);

    CLumioColorManager();
    virtual ~CLumioColorManager();
    CLumioColorManager(const CLumioColorManager&) = delete;
    CLumioColorManager& operator=(const CLumioColorManager&) = delete;

    // Binds the manager to a store (null: none, and the cache is then never
    // purged), makes the profile cache and the sRGB colour space, and the
    // image colour space for no picture. `owner` is not used.
    void CreateDisplayColorSpace(COptions* store, CWnd* owner);
    void SetDataManager(CDataManager* dataManager) { this->dataManager = dataManager; }

    // Settings queries: 0, FALSE or empty without settings bound.
    BOOL IsEnabled() const;
    BOOL IsPreviewEnabled() const;
    BOOL UsesEmbeddedProfiles() const;
    BOOL IsProofEnabled() const;
    int32_t GetBasicIntent() const;
    int32_t GetProofIntent() const;
    CString GetInputProfile() const;
    CString GetMonitorProfile() const;
    CString GetPrinterProfile() const;
    CString GetProofProfile() const;

    // Rebuilds the image colour space for a picture (null: no picture).
    void CreateLogColorSpace(Image* image);
    // Prepares a DC before painting; `manage` is normally IsEnabled(). A proof
    // DC is put into *proofDC only when proofing is set, `noProof` is FALSE
    // and `proofDC` is given; the caller then matches and deletes it.
    void ApplyToDC(HDC hdc, BOOL manage, BOOL noProof, HDC* proofDC);

    // The profile file of a picture (embedded, extracted into the cache); null
    // without one or without a profile cache.
    std::unique_ptr<WCHAR[]> GetImageProfile(Image* image);
    // The cache's file name for a picture path (it may not exist); null
    // without a profile cache.
    std::unique_ptr<WCHAR[]> GetCachedProfileName(LPCWSTR imagePath);
    // After a picture file was rewritten: forgets that it had no profile and,
    // with `deleteFile`, deletes its cached profile. FALSE without a cache.
    BOOL ForgetImageProfile(LPCWSTR imagePath, BOOL deleteFile);
    // Deletes the cache file of the path's file name; a path elsewhere only
    // ever names the cache file of the same name.
    BOOL DeleteCachedProfile(LPCWSTR profilePath);
    // After a picture file was written with the profile it embeds (null or
    // empty: none): what the cache knew of the path (that it had no profile,
    // or a profile cached for it) is dropped, and the embedded profile is
    // cached for the file as written, so later look-ups neither miss it nor
    // read it back out of the file. FALSE without a cache or when the copy
    // could not be made (the file is then read on the next look-up).
    BOOL NoteFileSaved(LPCWSTR writtenPath, LPCWSTR embeddedProfile);

    // The description of a profile file into `description` (room for
    // kMaxDescription + 1 characters): TRUE, or an empty text and FALSE.
    static BOOL GetProfileDescription(LPCWSTR profilePath, WCHAR* description);
    // The file's bytes as a memory profile record (type PROFILE_MEMBUFFER);
    // null when the file cannot be opened.
    struct ProfileRecord
    {
        PROFILE profile{PROFILE_MEMBUFFER, nullptr, 0};
        std::unique_ptr<BYTE[]> bytes;
    };
    static std::unique_ptr<ProfileRecord> ReadProfileFile(LPCWSTR profilePath);
    // The description text of the record's profile in any of its stored
    // forms, at most kMaxDescription characters; null when it has none.
    static std::unique_ptr<WCHAR[]> ParseProfileDescription(const PROFILE& profile);

    // Runs the colour-management page as a dialog of its own over the store
    // and saves the settings group at once when it ends with OK. TRUE.
    virtual BOOL ShowOptionsDialog(CWnd* parent);

    // Empties the cache folder when it holds kPurgeFileCount files or more.
    void PurgeProfileCache();

    // For the views and tests.
    HCOLORSPACE GetImageColorSpace() const { return imageColorSpace; }
    HCOLORSPACE GetSRGBColorSpace() const { return sRGBColorSpace; }
    const LOGCOLORSPACEW& GetImageColorSpaceDescription() const { return imageDescription; }
    const CString& GetCacheFolder() const { return cacheFolder; }

protected:
    COptions* store = nullptr;
    CColorMgtOptions* settings = nullptr;
    CDataManager* dataManager = nullptr;
    CString cacheFolder; // ends with '/'
    BOOL purgeOnDestruction = TRUE;
    LOGCOLORSPACEW imageDescription{};
    HCOLORSPACE imageColorSpace = nullptr;
    std::unique_ptr<CICCProfileCache> profileCache;
    LOGCOLORSPACEW sRGBDescription{};
    HCOLORSPACE sRGBColorSpace = nullptr;

private:
    // The profile file that applies to the picture at `path`.
    CString ChooseProfile(Image* image, const CString& path);
};

// The colour manager of one pane of the comparison window, bound to that
// pane's colour settings.
class CLumioCompareColorManager : public CLumioColorManager
{
public:
    void InitForPane(COptions* store, int paneIndex, CWnd* owner);
    int GetPaneIndex() const { return paneIndex; }
    // The comparison page for the pane; saves the pane's settings on OK and
    // answers whether the page changed them.
    BOOL ShowOptionsDialog(CWnd* parent) override;

private:
    int paneIndex = 0;
};
