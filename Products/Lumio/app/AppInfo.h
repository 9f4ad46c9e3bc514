// What the online-service library and the update check learn of the program:
// `IAppInfo`, implemented by `CLumioAppInfo` over the product description the
// application fills once at start (`MakeLumioProductDescription`) and never
// changes afterwards, so every operation may be called from any thread.
//
//     ProductDescription product = MakeLumioProductDescription();
//     CLumioAppInfo info(&product);
//     CString id;
//     if (info.GetAppProfileID(id) == AI_OK) ...
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>

enum typAIResult
{
    AI_OK = 0,            // the out-parameter is filled
    AI_NOT_SUPPORTED = 1, // this implementation does not offer the operation
    AI_NO_PRODUCT = 2,    // no usable product description (out-parameter untouched)
};

// The version the online-service library reads: the program's file version.
class CVersionInfo
{
public:
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
    // "12.0.0.0"
    CString GetText() const;
};

struct ProductDescription
{
    int32_t productId = 0;
    int32_t parentProductId = 0;
    CString companyName;
    CString productName;
    LANGID language = 0;  // the resource language
    CString languageCode; // "en", "de" ... of that language
    std::unique_ptr<CVersionInfo> version;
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

class IAppInfo
{
public:
    virtual ~IAppInfo() = default;
    virtual typAIResult GetAppProfileID(CString& out) = 0;
    virtual typAIResult GetUserProfileID(CString& out) = 0;
    virtual typAIResult SetUserProfileID(const WCHAR* id) = 0;
    virtual typAIResult GetProductID(int32_t& out) = 0;
    virtual typAIResult GetParentProductID(int32_t& out) = 0;
    virtual typAIResult GetCompanyID(int32_t& out) = 0;
    virtual typAIResult GetCompanyName(CString& out) = 0;
    virtual typAIResult GetProductName(CString& out) = 0;
    virtual typAIResult GetVersionInfo(CVersionInfo*& out) = 0;
    virtual typAIResult GetLanguage(CString& out) = 0;
    virtual int GetLastErrorCode() = 0;
    virtual void GetLastErrorDesc(CString& out) = 0;
    virtual typAIResult GetParentProductName(CString& out) = 0;
    virtual typAIResult GetProductRegPath(CString& out) = 0;
    virtual typAIResult GetParentProductRegPath(CString& out) = 0;
    virtual typAIResult GetProductTag(CString& first, CString& second) = 0;
};

class CLumioAppInfo : public IAppInfo
{
public:
    // The description stays the caller's; null: every product query answers AI_NO_PRODUCT.
    explicit CLumioAppInfo(const ProductDescription* description) : product(description) {}

    // The installation's profile id with the product id written over
    // characters 1-3 and the language over 4-5 (or, when 4-5 already hold
    // it, character 6 turned by a fixed mapping). AI_NO_PRODUCT also for an
    // id shorter than seven characters.
    typAIResult GetAppProfileID(CString& out) override;
    typAIResult GetUserProfileID(CString& out) override;
    typAIResult SetUserProfileID(const WCHAR*) override { return AI_NOT_SUPPORTED; }
    typAIResult GetProductID(int32_t& out) override;
    typAIResult GetParentProductID(int32_t& out) override;
    typAIResult GetCompanyID(int32_t&) override { return AI_NOT_SUPPORTED; }
    typAIResult GetCompanyName(CString& out) override;
    typAIResult GetProductName(CString& out) override;
    // The description's own object (it stays the description's).
    typAIResult GetVersionInfo(CVersionInfo*& out) override;
    typAIResult GetLanguage(CString& out) override;
    int GetLastErrorCode() override { return 0; }
    void GetLastErrorDesc(CString& out) override { out.Empty(); }
    // The product name, whatever the parent product is.
    typAIResult GetParentProductName(CString& out) override;
    // "Software\Vor Systems\<product key>\"
    typAIResult GetProductRegPath(CString& out) override;
    typAIResult GetParentProductRegPath(CString& out) override;
    typAIResult GetProductTag(CString& first, CString& second) override;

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
