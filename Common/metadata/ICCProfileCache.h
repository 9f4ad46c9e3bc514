// CICCProfileCache: the program's colour-transform engine.
//
// It keeps the colour-management settings that matter for transforms, finds
// the ICC profile that applies to a picture file (a profile file the image
// names, or its embedded profile extracted once into the cache folder), keeps
// a process-wide list of files found to have no profile, and converts
// pictures between profiles through the colour-management layer
// (Platform/icm).
//
// Cached profiles are files "<hash>[<time>].icm" in the folder "ICMCache"
// under "Vor Systems" in the user's data folder ($XDG_DATA_HOME): the hash is
// of the image file's whole path, the time its full last-write time (UTC,
// to 100 ns), so a changed file or a same-named file elsewhere gets a name of
// its own. A profile is written under a temporary name and renamed into
// place, so a reader never sees half a profile.
//
// Threads: the owners (data manager, display, print dialog, batch
// conversion) each hold an instance; instances may be made, used and
// destroyed on any threads at once. The list of files without profile and
// its lock are shared by all instances and live until the process ends; image
// access and profile extraction run outside that lock. One instance's
// settings are set by its owner before other threads use it.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/icm/Icm.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>

class Image;

// Results of CICCProfileCache::TransformDIB.
enum TransformDIBResult : int
{
    TDR_OK = 0,
    TDR_UNSUPPORTED_FORMAT = 1, // not 24-bit RGB, 64-bit RGB or an 8-bit palette; the output is empty
    TDR_NO_MEMORY = 2,          // the output picture could not be made
    TDR_FAILED = 3,             // a missing or unusable profile, an intent outside 0-3, a failed translation
};

class CICCProfileCache
{
public:
    // Names without profile the shared list searches and keeps: an addition
    // to a list this long empties it first.
    static constexpr int kNoProfileLimit = 10000;

    // Creates the cache folder when it is missing.
    CICCProfileCache();
    ~CICCProfileCache();
    CICCProfileCache(const CICCProfileCache&) = delete;
    CICCProfileCache& operator=(const CICCProfileCache&) = delete;

    // The settings of the owner: default source profile, monitor
    // (destination) profile, rendering intent 0-3 (perceptual, relative
    // colorimetric, saturation, absolute colorimetric), and the two switches.
    void SetSettings(LPCWSTR inputProfile, LPCWSTR monitorProfile, int intent, BOOL enabled, BOOL useEmbedded);
    BOOL UsesEmbeddedProfiles() const { return useEmbedded; }
    BOOL IsEnabled() const { return enabled; }
    // 0 while disabled, not using embedded profiles or missing either
    // profile; else a number that changes with the two paths and the intent.
    DWORD GetSettingsStamp() const { return settingsStamp; }
    int GetIntent() const { return intent; }
    const std::u16string& GetInputProfile() const { return inputProfile; }
    const std::u16string& GetMonitorProfile() const { return monitorProfile; }

    // The cache folder, ending with '/'; made first when still unknown.
    void GetCacheFolder(std::u16string& folder);
    // The name of the cached profile of an image file (it may not exist).
    std::u16string GetCacheFileName(LPCWSTR imagePath);

    // The profile file that applies to the image: a profile file the image
    // names, else its embedded profile extracted into the cache; null when
    // the image has none (the file then goes on the list of files without
    // profile and is not asked again until ForgetProfile).
    std::unique_ptr<WCHAR[]> GetProfileFile(Image* image);

    // Removes the path from the list of files without profile. With
    // `deleteFile` also deletes its cached profile and answers whether that
    // worked; otherwise answers whether the path was on the list.
    BOOL ForgetProfile(LPCWSTR path, BOOL deleteFile);
    // Caches a copy of a profile file as the profile of the image file at
    // `path` as it is now (after a program wrote the file with it): TRUE
    // when the copy is in place.
    BOOL StoreProfile(LPCWSTR path, LPCWSTR profilePath);

    // A profile handle for a profile file (read sharing, existing file), only
    // when the profile is valid; null otherwise. The caller closes it.
    static HPROFILE OpenProfile(LPCWSTR path);

    // Converts a 24-bit picture from the source profile (the input profile
    // when null) to the monitor profile into `destination`, a 24-bit picture
    // of the same size. False when the colour management failed or the
    // pictures do not fit.
    bool TransformForDisplay(const CDIBPtr& source, const CDIBPtr& destination, LPCWSTR sourceProfile);

    // Converts a picture between two profile files with the instance's
    // intent into a new picture in `output`: TDR_OK, or the failure
    // (`output` is then empty).
    TransformDIBResult TransformDIB(const CDIBPtr& source, LPCWSTR sourceProfile, LPCWSTR destinationProfile,
                                    CDIBPtr& output);

    // The number of names on the shared list (for diagnostics and tests).
    static int GetNoProfileCount();

private:
    std::u16string inputProfile;   // the default source profile
    std::u16string monitorProfile; // the destination of display transforms
    int intent = 0;
    std::u16string cacheFolder; // ends with '/'
    DWORD settingsStamp = 0;
    BOOL useEmbedded = FALSE;
    BOOL enabled = FALSE;
};
