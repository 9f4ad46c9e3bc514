// What the online-service library and the update check learn of the program:
// the library's `IAppInfo` (Common/VorBeacon/Beacon.h), implemented by
// `CLumioAppInfo` over the product description the application fills once at
// start (`MakeLumioProductDescription`) and never changes afterwards, so every
// operation may be called from any thread.
//
//     ProductDescription product = MakeLumioProductDescription(1033);
//     CLumioAppInfo info(&product);
//     CStdStrW id;
//     if (info.GetAppProfileID(&id) == AI_OK) ...
#pragma once

#include "Common/VorBeacon/Beacon.h"
#include "Common/foundation/FileVersionInfo.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>

// The program's own failure: no usable product description (out-parameter
// untouched). AI_OK and AI_NOT_SUPPORTED are the interface's.
constexpr typAIResult AI_NO_PRODUCT = 2;

struct ProductDescription
{
    int32_t productId = 0;
    int32_t parentProductId = 0;
    CString companyName;
    CString productName;
    LANGID language = 0;  // the resource language
    CString languageCode; // "en", "de" ... of that language
    std::unique_ptr<CFileVersionInfo> version; // the program's version record
    CString tag[2];
    int32_t currentRevision = 0; // of the installed build
    CString profileId;           // of this installation; seven characters at least
    CString productKey;          // below the company key: "Lumio\120"
    CString parentProductKey;
};

// The company key every product key lies below.
#define LUMIO_COMPANY_KEY u"Software\\Vor Systems"

// A profile identifier shorter than this is outside the format.
constexpr int kLeastProfileIdLength = 7;

class CLumioAppInfo final : public IAppInfo
{
public:
    // The description stays the caller's; null: every product query answers AI_NO_PRODUCT.
    explicit CLumioAppInfo(const ProductDescription* description) : product(description) {}
    ~CLumioAppInfo() = default;

    // The installation's profile id with the product id written over
    // characters 1-3 and the language over 4-5 (or, when 4-5 already hold
    // it, character 6 turned by a fixed mapping). AI_NO_PRODUCT also for an
    // id shorter than seven characters.
    typAIResult GetAppProfileID(CStdStrW* out) override;
    typAIResult GetUserProfileID(CStdStrW* out) override;
    typAIResult SetUserProfileID(const WCHAR*) override { return AI_NOT_SUPPORTED; }
    typAIResult GetProductID(long* out) override;
    typAIResult GetParentProductID(long* out) override;
    typAIResult GetCompanyID(long*) override { return AI_NOT_SUPPORTED; }
    typAIResult GetCompanyName(CStdStrW* out) override;
    typAIResult GetProductName(CStdStrW* out) override;
    // The description's own object (it stays the description's).
    typAIResult GetVersionInfo(CFileVersionInfo** out) override;
    typAIResult GetLanguage(CStdStrW* out) override;
    long GetLastErrorCode() override { return 0; }
    void GetLastErrorDesc(CStdStrW* out) override
    {
        if (out)
            out->clear();
    }
    // The product name, whatever the parent product is.
    typAIResult GetParentProductName(CStdStrW* out) override;
    // "Software\Vor Systems\<product key>\"
    typAIResult GetProductRegPath(CStdStrW* out) override;
    typAIResult GetParentProductRegPath(CStdStrW* out) override;
    typAIResult GetProductTag(CStdStrW* first, CStdStrW* second) override;

    // The fixed one-character mapping of the profile id's character 6.
    static WCHAR TurnProfileCharacter(WCHAR c);

private:
    const ProductDescription* product;
};

// The main program's description: product 120 of Vor Systems, the resource
// language, the running program's file version, and the installation's
// profile id (the product key's value "ProfileID", per user, else for the
// machine; a fixed one when neither holds one).
ProductDescription MakeLumioProductDescription(LANGID resourceLanguage);
// "en" for 1033 ...: the language code of a language id ("en" for one not known).
CString LanguageCodeOf(LANGID language);
