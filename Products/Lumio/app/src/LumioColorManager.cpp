/*
 * Chooses an ICC profile for an image, wraps it in a GDI logical colour space and selects that
 * space into device contexts, with helpers for the folder of cached profile files.
 * CreateDisplayColorSpace has to run first, since it sets the settings, the profile cache, the
 * cache folder and the sRGB space that the other methods test or use. CreateLogColorSpace then
 * rebuilds imageColorSpace for an image through ChooseProfile, and ApplyToDC selects it or turns
 * colour matching off. A comparison pane runs the same setup and then swaps in the settings of its
 * own pane.
 */
#include "Products/Lumio/app/LumioColorManager.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageSource.h"
#include "Common/metadata/ICCProfileCache.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Gdi.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsColorMgtDlg.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// Atomic because it is shared by all managers: ChooseProfile loads it once into a local, so the
// pointer it tests is the one it calls.
std::atomic<DevelopSettingsLookup> developLookup{nullptr};

// FXPT2DOT30 and FXPT16DOT16 numbers, cut toward zero.
constexpr LONG Fixed2Dot30(double v) { return LONG(v * double(1 << 30)); }
// For example 0.45 * 65536 = 29491.2 becomes 29491.
constexpr DWORD Fixed16Dot16(double v) { return DWORD(v * double(1 << 16)); }

constexpr DWORD kColorSpaceVersion = 0x400;

// Clears the whole structure first, so that a file name, intent or gamma from an earlier use
// cannot survive into the next colour space.
void ResetDescription(LOGCOLORSPACEW& d, LONG type)
{
    std::memset(&d, 0, sizeof d);
    d.lcsSignature = LCS_SIGNATURE;
    d.lcsVersion = kColorSpaceVersion;
    d.lcsSize = sizeof d;
    d.lcsCSType = type;
}

// A path's copy in a fresh buffer, as the cache hands paths out.
std::unique_ptr<WCHAR[]> Copy(const std::u16string& text)
{
    // The extra element holds the terminator, so an empty text still gives a valid empty string
    // and not null.
    auto out = std::make_unique<WCHAR[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), out.get());
    out[text.size()] = 0;
    return out;
}

// The entries the purge counts and deletes: neither plain folders nor plain
// read-only files, and no names beginning with a dot.
bool Purgeable(const WIN32_FIND_DATAW& found)
{
    return found.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY && found.dwFileAttributes != FILE_ATTRIBUTE_READONLY &&
           found.cFileName[0] != u'.';
}
} // namespace

void SetDevelopSettingsLookup(DevelopSettingsLookup lookup)
{
    developLookup = lookup;
}

// Translates a rendering intent of the settings into the LCS_GM_ value that a LOGCOLORSPACE
// expects. An unknown intent gives 0, which leaves lcsIntent as ResetDescription set it.
LONG CLumioColorManager::GamutMatchOf(int32_t intent)
{
    switch (intent)
    {
    case kPerceptual: return LCS_GM_IMAGES;
    case kRelativeColorimetric: return LCS_GM_GRAPHICS;
    case kSaturation: return LCS_GM_BUSINESS;
    case kAbsoluteColorimetric: return LCS_GM_ABS_COLORIMETRIC;
    default: return 0;
    }
}

CLumioColorManager::CLumioColorManager() = default;

CLumioColorManager::~CLumioColorManager()
{
    if (imageColorSpace)
        DeleteColorSpace(imageColorSpace);
    // The flag is cleared when a manager was set up without a store or with a pane index out of
    // range, so such a manager leaves the folder's files alone.
    if (purgeOnDestruction)
        PurgeProfileCache();
    profileCache.reset();
    if (sRGBColorSpace)
        DeleteColorSpace(sRGBColorSpace);
}

// May be called again: the cache, the folder name and the sRGB space are made once and kept, while
// the settings are fetched anew and the image colour space is rebuilt. With a null store the
// settings keep the value they had.
void CLumioColorManager::CreateDisplayColorSpace(COptions* store, CWnd* /*owner*/)
{
    this->store = store;
    if (store)
        settings = store->GetColorMgtOptions().Get(); // the handle's guard is not kept
    else
        purgeOnDestruction = FALSE;
    if (!profileCache)
        profileCache = std::make_unique<CICCProfileCache>();
    if (cacheFolder.IsEmpty())
    {
        // DeleteCachedProfile and PurgeProfileCache append file names directly to this folder, so
        // it has to end in a separator.
        std::u16string folder;
        profileCache->GetCacheFolder(folder);
        cacheFolder = folder.c_str();
    }
    ResetDescription(sRGBDescription, LCS_sRGB);
    sRGBDescription.lcsIntent = LCS_GM_IMAGES;
    // The three coordinates of a primary add up to 1, as in 0.64 + 0.33 + 0.03 for red, so
    // changing x or y means changing z too.
    sRGBDescription.lcsEndpoints.ciexyzRed = {Fixed2Dot30(0.64), Fixed2Dot30(0.33), Fixed2Dot30(0.03)};
    sRGBDescription.lcsEndpoints.ciexyzGreen = {Fixed2Dot30(0.30), Fixed2Dot30(0.60), Fixed2Dot30(0.10)};
    sRGBDescription.lcsEndpoints.ciexyzBlue = {Fixed2Dot30(0.15), Fixed2Dot30(0.06), Fixed2Dot30(0.79)};
    sRGBDescription.lcsGammaRed = sRGBDescription.lcsGammaGreen = sRGBDescription.lcsGammaBlue = Fixed16Dot16(0.45);
    if (!sRGBColorSpace)
        sRGBColorSpace = CreateColorSpaceW(&sRGBDescription);
    // Without an image the path stays empty, so ChooseProfile falls back to the input profile;
    // this is the space in use until an image is passed.
    CreateLogColorSpace(nullptr);
}

// ---- settings -----------------------------------------------------------------------------

BOOL CLumioColorManager::IsEnabled() const
{
    return settings && IsFeatureAvailable(kColorManagementFeature) && settings->enabled ? TRUE : FALSE;
}

BOOL CLumioColorManager::IsPreviewEnabled() const
{
    // IsEnabled is true only with non-null settings, so the order of the two tests protects the
    // dereference.
    return IsEnabled() && settings->enabledPreview ? TRUE : FALSE;
}

// Does not depend on the enabled switch: it can be true while IsEnabled is false.
BOOL CLumioColorManager::UsesEmbeddedProfiles() const
{
    return settings && IsFeatureAvailable(kColorManagementFeature) ? settings->useEmbedded : 0;
}

// From here on the getters return the stored value without asking for the feature, and 0 or an
// empty string while there are no settings.
BOOL CLumioColorManager::IsProofEnabled() const
{
    return settings ? settings->proof : 0;
}

int32_t CLumioColorManager::GetBasicIntent() const
{
    return settings ? settings->basicIntent : 0;
}

int32_t CLumioColorManager::GetProofIntent() const
{
    return settings ? settings->proofIntent : 0;
}

CString CLumioColorManager::GetInputProfile() const
{
    return settings ? settings->inputProfile : CString();
}

CString CLumioColorManager::GetMonitorProfile() const
{
    return settings ? settings->monitorProfile : CString();
}

CString CLumioColorManager::GetPrinterProfile() const
{
    return settings ? settings->printerProfile : CString();
}

CString CLumioColorManager::GetProofProfile() const
{
    return settings ? settings->proofProfile : CString();
}

// ---- colour spaces ------------------------------------------------------------------------

void CLumioColorManager::CreateLogColorSpace(Image* image)
{
    // The description is reset even when there are no settings; imageColorSpace then stays as it
    // was.
    ResetDescription(imageDescription, LCS_CALIBRATED_RGB);
    if (!settings)
        return;
    // While proofing is on, the proof intent replaces the basic one for the image's space.
    imageDescription.lcsIntent = GamutMatchOf(settings->proof ? settings->proofIntent : settings->basicIntent);
    CString path;
    if (image && image->GetSource())
    {
        int notAFile = 0;
        if (const WCHAR* name = image->GetSource()->GetName(&notAFile))
            path = name;
    }
    const CString chosen = ChooseProfile(image, path);
    // lcsFilename holds MAX_PATH characters, so at most 259 are copied and the last one is left
    // for the terminator. A longer path is cut.
    const int length = std::min(chosen.GetLength(), int(MAX_PATH) - 1);
    std::copy_n(static_cast<const WCHAR*>(chosen), length, imageDescription.lcsFilename);
    imageDescription.lcsFilename[length] = 0;
    if (imageColorSpace)
        DeleteColorSpace(imageColorSpace);
    imageColorSpace = CreateColorSpaceW(&imageDescription); // null when the profile is no usable file
}

// Needs non-null settings, which CreateLogColorSpace checks. The input profile wins when embedded
// profiles are off or the path is empty. Otherwise develop settings, if found, decide alone, even
// when they lead back to the input profile; the cached embedded profile is asked for only when the
// lookup finds none.
CString CLumioColorManager::ChooseProfile(Image* image, const CString& path)
{
    if (!settings->useEmbedded || path.IsEmpty())
        return settings->inputProfile;
    CDevelopParams params;
    DevelopSettingsLookup lookup = developLookup.load();
    if (dataManager && lookup && lookup(dataManager, path, params))
    {
        if (!params.colorProfileActive || !params.colorProfileUseColorProfile)
            return settings->inputProfile;
        WCHAR folder[MAX_PATH];
        // GetColorDirectoryW counts in bytes and not characters: 260 two-byte characters make 520.
        DWORD size = sizeof folder;
        if (!GetColorDirectoryW(nullptr, folder, &size))
            return settings->inputProfile;
        // The develop settings hold just a file name, which is taken relative to the system's
        // colour directory. Whether the file exists shows only when the colour space is created.
        CString profile(folder);
        profile += u"/";
        profile += params.colorProfileProfileName;
        return profile;
    }
    if (!profileCache)
        return settings->inputProfile;
    std::unique_ptr<WCHAR[]> embedded = profileCache->GetProfileFile(image);
    return embedded ? CString(embedded.get()) : settings->inputProfile;
}

// Selecting a space hands back the one selected before, which is deleted unless the manager still
// holds it. A caller must therefore not go on using a space it had selected into hdc itself.
void CLumioColorManager::ApplyToDC(HDC hdc, BOOL manage, BOOL noProof, HDC* proofDC)
{
    if (settings && settings->enabled && manage && imageColorSpace)
    {
        HCOLORSPACE before = SetColorSpace(hdc, imageColorSpace);
        if (before && before != imageColorSpace && before != sRGBColorSpace)
            DeleteColorSpace(before);
        WCHAR monitor[MAX_PATH] = {};
        // _TRUNCATE cuts a path that is too long to 259 characters, where wcsncpy_s would
        // otherwise treat it as an invalid argument.
        wcsncpy_s(monitor, MAX_PATH, settings->monitorProfile, _TRUNCATE);
        SetICMProfileW(hdc, monitor);
        SetICMMode(hdc, ICM_ON);
        // *proofDC is written only in this case, so the caller should set it to null beforehand.
        // The new context belongs to the caller, who has to delete it.
        if (settings->proof && !noProof && proofDC)
        {
            *proofDC = CreateCompatibleDC(hdc);
            SetColorSpace(*proofDC, imageColorSpace);
            WCHAR proof[MAX_PATH] = {};
            wcsncpy_s(proof, MAX_PATH, settings->proofProfile, _TRUNCATE);
            SetICMProfileW(*proofDC, proof);
            SetICMMode(*proofDC, ICM_ON);
            // From here on hdc shows colours as the proof profile's device would render them, so
            // both contexts need their space and profile by now.
            ColorMatchToTarget(hdc, *proofDC, CS_ENABLE);
        }
        return;
    }
    SetICMMode(hdc, ICM_OFF);
    // Without an image space the context keeps whatever space it has; only colour matching was
    // switched off.
    if (!imageColorSpace)
        return;
    HCOLORSPACE before = SetColorSpace(hdc, sRGBColorSpace);
    // Clearing the member first keeps the destructor and CreateLogColorSpace from deleting the
    // same handle again. Until CreateLogColorSpace has run, a call with manage set also ends in
    // this unmanaged path.
    if (before == imageColorSpace)
        imageColorSpace = nullptr; // deleted below; the next CreateLogColorSpace makes a new one
    if (before && before != sRGBColorSpace)
        DeleteColorSpace(before);
}

// ---- profile files ------------------------------------------------------------------------

std::unique_ptr<WCHAR[]> CLumioColorManager::GetImageProfile(Image* image)
{
    return profileCache ? profileCache->GetProfileFile(image) : nullptr;
}

std::unique_ptr<WCHAR[]> CLumioColorManager::GetCachedProfileName(LPCWSTR imagePath)
{
    return profileCache && imagePath ? Copy(profileCache->GetCacheFileName(imagePath)) : nullptr;
}

BOOL CLumioColorManager::ForgetImageProfile(LPCWSTR imagePath, BOOL deleteFile)
{
    return profileCache && imagePath ? profileCache->ForgetProfile(imagePath, deleteFile) : FALSE;
}

// To be called after an image was written. The old cached profile goes first, because the new file
// may carry another profile or none; with no embedded profile, forgetting the old one is the whole
// job and counts as success.
BOOL CLumioColorManager::NoteFileSaved(LPCWSTR writtenPath, LPCWSTR embeddedProfile)
{
    if (!profileCache || !writtenPath || !*writtenPath)
        return FALSE;
    profileCache->ForgetProfile(writtenPath, TRUE);
    if (!embeddedProfile || !*embeddedProfile)
        return TRUE;
    return profileCache->StoreProfile(writtenPath, embeddedProfile);
}

// Uses only the part after the last slash and looks for it in the cache folder, so "x/y/a.icc"
// deletes a.icc there and not the file under x/y.
BOOL CLumioColorManager::DeleteCachedProfile(LPCWSTR profilePath)
{
    if (!profilePath || cacheFolder.IsEmpty())
        return FALSE;
    const std::u16string given(profilePath);
    const size_t slash = given.find_last_of(u'/');
    const std::u16string name = slash == std::u16string::npos ? given : given.substr(slash + 1);
    // Only a file of the folder itself: never the folder or its parent.
    if (name.empty() || name == u"." || name == u"..")
    {
        // Gives the caller a reason through GetLastError, as a failing DeleteFileW would.
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    const CString path = cacheFolder + CString(name.c_str());
    return DeleteFileW(path);
}

// Returns null only when the file cannot be opened. An empty file, or one above kMaxProfileBytes,
// gives a record whose profile data was never filled in. dwType is not set here, yet
// ParseProfileDescription accepts nothing but PROFILE_MEMBUFFER.
std::unique_ptr<CLumioColorManager::ProfileRecord> CLumioColorManager::ReadProfileFile(LPCWSTR profilePath)
{
    HANDLE file = CreateFileW(profilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    auto record = std::make_unique<ProfileRecord>();
    const DWORD size = GetFileSize(file, nullptr);
    if (size != 0 && size != INVALID_FILE_SIZE && size <= kMaxProfileBytes)
    {
        record->bytes = std::make_unique<BYTE[]>(size);
        DWORD done = 0, read = 0;
        // ReadFile may deliver less than asked, so reading goes on until the size is reached, a
        // call fails or no more bytes come. The profile then counts only the bytes really read.
        while (done < size && ReadFile(file, record->bytes.get() + done, size - done, &read, nullptr) && read)
            done += read;
        // Points into the record's own buffer, so the record has to outlive any use of the
        // profile.
        record->profile.pProfileData = record->bytes.get();
        record->profile.cbDataSize = done;
    }
    CloseHandle(file);
    return record;
}

std::unique_ptr<WCHAR[]> CLumioColorManager::ParseProfileDescription(const PROFILE& profile)
{
    if (profile.dwType != PROFILE_MEMBUFFER || !profile.pProfileData || profile.cbDataSize == 0)
        return nullptr;
    HPROFILE handle = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!handle)
        return nullptr;
    std::u16string text;
    const bool found = icm::GetProfileText(handle, TAG_PROFILEDESCRIPTION, text);
    CloseColorProfile(handle);
    if (!found || text.empty())
        return nullptr;
    // Cut to the length that GetProfileDescription's callers provide for, terminator not counted.
    if (text.size() > size_t(kMaxDescription))
        text.resize(kMaxDescription);
    return Copy(text);
}

// The buffer must hold kMaxDescription + 1 characters. It is emptied before anything can fail, so
// after FALSE it contains an empty string unless it was null.
BOOL CLumioColorManager::GetProfileDescription(LPCWSTR profilePath, WCHAR* description)
{
    if (!description)
        return FALSE;
    description[0] = 0;
    if (!profilePath)
        return FALSE;
    std::unique_ptr<ProfileRecord> record = ReadProfileFile(profilePath);
    if (!record)
        return FALSE;
    std::unique_ptr<WCHAR[]> text = ParseProfileDescription(record->profile);
    if (!text)
        return FALSE;
    wcscpy_s(description, kMaxDescription + 1, text.get());
    return TRUE;
}

// Runs in two passes over the folder: the first counts and stops as soon as kPurgeFileCount is
// reached, the second deletes. Below that number nothing is removed; at or above it all purgeable
// entries go, not just the surplus.
void CLumioColorManager::PurgeProfileCache()
{
    if (cacheFolder.IsEmpty())
        return;
    const CString pattern = cacheFolder + CString(u"*.*");
    auto count = [&](bool remove) {
        int n = 0;
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(pattern, &found);
        if (find == INVALID_HANDLE_VALUE)
            return n;
        do
        {
            // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on
            // to the next entry.
            if (!Purgeable(found))
                continue;
            // A file that cannot be deleted is passed over and stays for a later purge.
            if (remove)
                DeleteFileW(cacheFolder + CString(found.cFileName));
            else if (++n >= kPurgeFileCount)
                break;
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return n;
    };
    if (count(false) >= kPurgeFileCount)
        count(true);
}

// ---- the settings dialog -------------------------------------------------------------------

BOOL CLumioColorManager::ShowOptionsDialog(CWnd* parent)
{
    // The result is TRUE even after a cancel. The image colour space is not rebuilt here, so a
    // changed profile takes effect with the next CreateLogColorSpace.
    COptionsColorMgtDlg page(parent, store, /*standAlone=*/TRUE);
    if (page.RunStandAlone() == IDOK && settings)
        settings->Save();
    return TRUE;
}

BOOL CLumioCompareColorManager::ShowOptionsDialog(CWnd* parent)
{
    COptionsCompareColorMgtDlg page(parent, store, paneIndex, /*standAlone=*/TRUE);
    if (page.RunStandAlone() == IDOK && settings)
        settings->Save();
    // Unlike the base version, this tells the caller whether the page was changed.
    return page.IsModified();
}

// ---- the comparison panes -----------------------------------------------------------------

void CLumioCompareColorManager::InitForPane(COptions* store, int paneIndex, CWnd* owner)
{
    // The base setup comes first because it points settings at the general options, which the
    // pane's entry then replaces. With a bad index the general options stay in use.
    CreateDisplayColorSpace(store, owner);
    this->paneIndex = paneIndex;
    this->store = store;
    if (store && paneIndex >= 0 && paneIndex < COptions::kCompareColorEntries)
        settings = store->GetCompareColorMgtOptions(paneIndex).Get();
    else
        purgeOnDestruction = FALSE;
    // The space made during the base setup came from the general options, so it is built again
    // from the pane's.
    CreateLogColorSpace(nullptr);
}
