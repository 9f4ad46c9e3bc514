// CUploaderPlugInInfo: what the uploader plug-in manager of the online
// browser knows of one uploader plug-in (a command plug-in that sends
// pictures to an online service): the items of its entry in the service's
// catalogue ("Name", "DisplayName", "ServiceTypes", "Regions",
// "DownloadLocation", "HelpFileLocation", "HelpFileName", "InfoLocation",
// "IsInfoOnly", "Version") and the version of the plug-in installed here,
// read from its file's version record; and the rules of installed, current,
// installable and updatable between the two versions.
//
// Versions are three numbers; 0.0.0 means none. They are only ever compared
// for equality, so an installed version newer than the offered one is an
// update on offer as much as an older one. A catalogue "Version" of "100"
// means any version: every installed one is current, and a plug-in that is
// not installed is installable without an offered version.
//
// No lock: the manager makes, fills and reads its records on the
// user-interface thread.
#pragma once

#include "Platform/mfc/String.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

class CUploaderPlugInInfo
{
public:
    using Version = std::array<uint32_t, 3>;

    CUploaderPlugInInfo() = default;
    CUploaderPlugInInfo(const CUploaderPlugInInfo&) = delete;
    CUploaderPlugInInfo& operator=(const CUploaderPlugInInfo&) = delete;

    CString GetName() const { return Name; }
    CString GetDisplayName() const { return DisplayName; }
    CString GetDownloadLocation() const { return DownloadLocation; }
    CString GetHelpFileLocation() const { return HelpFileLocation; }
    CString GetHelpFileName() const { return HelpFileName; }
    CString GetInfoLocation() const { return InfoLocation; }

    bool HasInstalledVersion() const { return IsPresent(InstalledVersion); }
    bool HasOfferedVersion() const { return IsPresent(OfferedVersion); }
    bool IsSameVersion() const { return InstalledVersion == OfferedVersion; }
    bool IsCurrent() const { return HasInstalledVersion() && (AnyVersion || (HasOfferedVersion() && IsSameVersion())); }
    bool IsUpdateAvailable() const { return HasInstalledVersion() && HasOfferedVersion() && !IsSameVersion(); }
    bool IsInstallable() const { return !HasInstalledVersion() && (HasOfferedVersion() || AnyVersion); }

    // The catalogue's "Version" item: "100" sets AnyVersion; otherwise
    // three numbers "%u.%u.%u" (what follows the third is ignored) become
    // the offered version; anything less leaves it as it was.
    void TakeCatalogueVersion(const std::u16string& text);
    // The catalogue's "IsInfoOnly" item: "TRUE" in any letter case.
    void TakeInfoOnly(const std::u16string& text);
    // The installed version from the file of the usable, loaded command
    // plug-in named `Name` (file name, any letter case): its file version's
    // first three parts. False (the version kept) when there is none or its
    // file has no version record.
    bool ReadInstalledVersion();

    CString Name;
    CString DisplayName;
    std::set<std::u16string> ServiceTypes;
    std::set<std::u16string> Regions;
    CString DownloadLocation;
    CString HelpFileLocation;
    CString HelpFileName;
    CString InfoLocation;
    int32_t IsInfoOnly = 0;
    Version InstalledVersion{0, 0, 0};
    Version OfferedVersion{0, 0, 0};
    int32_t AnyVersion = 0;

private:
    static bool IsPresent(const Version& v) { return v[0] != 0 || v[1] != 0 || v[2] != 0; }
};
