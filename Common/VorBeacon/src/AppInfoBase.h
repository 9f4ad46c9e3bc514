// CAppInfoBase: the library's own application information over the
// registry. It keeps the installation's and the user's profile identifiers
// with their checksums, so that an identifier altered outside the program is
// noticed (code 4501); every other query answers 1 (not offered).
#pragma once

#include "Common/VorBeacon/Beacon.h"

#include <memory>

class CSettingsKey;

namespace beacon
{
// Results of the identifier operations.
constexpr typAIResult kAppInfoNoOutput = 2;
constexpr typAIResult kAppInfoFailed = 3;
constexpr typAIResult kAppInfoNotOffered = AI_NOT_SUPPORTED;

class CAppInfoBase : public IAppInfo
{
public:
    // The user key is "Software\Vor Systems\Lumio" (per user first, written
    // machine-wide when possible). With an application key, an installation
    // without an identifier gets a new one.
    explicit CAppInfoBase(CSettingsKey* applicationKey);
    virtual ~CAppInfoBase();
    CAppInfoBase(const CAppInfoBase&) = delete;
    CAppInfoBase& operator=(const CAppInfoBase&) = delete;

    typAIResult GetAppProfileID(CStdStrW* id) override;
    typAIResult GetUserProfileID(CStdStrW* id) override;
    typAIResult SetUserProfileID(const WCHAR* id) override;
    typAIResult GetProductID(long*) override { return kAppInfoNotOffered; }
    typAIResult GetParentProductID(long*) override { return kAppInfoNotOffered; }
    typAIResult GetCompanyID(long*) override { return kAppInfoNotOffered; }
    typAIResult GetCompanyName(CStdStrW*) override { return kAppInfoNotOffered; }
    typAIResult GetProductName(CStdStrW*) override { return kAppInfoNotOffered; }
    typAIResult GetVersionInfo(CFileVersionInfo**) override { return kAppInfoNotOffered; }
    typAIResult GetLanguage(CStdStrW*) override { return kAppInfoNotOffered; }
    long GetLastErrorCode() override { return lastErrorCode; }
    void GetLastErrorDesc(CStdStrW* text) override;
    typAIResult GetParentProductName(CStdStrW*) override { return kAppInfoNotOffered; }
    typAIResult GetProductRegPath(CStdStrW*) override { return kAppInfoNotOffered; }
    typAIResult GetParentProductRegPath(CStdStrW*) override { return kAppInfoNotOffered; }
    typAIResult GetProductTag(CStdStrW*, CStdStrW*) override { return kAppInfoNotOffered; }

    // A new GUID text in braces.
    static CStdStrW CreateProfileGuid();

private:
    typAIResult ReadProfileId(CSettingsKey* key, const WCHAR* name, CStdStrW* out);
    typAIResult WriteProfileId(CSettingsKey* key, const WCHAR* name, const CStdStrW& id);

    long lastErrorCode = 0;
    CStdStrW lastErrorText;
    std::unique_ptr<CSettingsKey> userKey;
    CSettingsKey* applicationKey;
};
} // namespace beacon
