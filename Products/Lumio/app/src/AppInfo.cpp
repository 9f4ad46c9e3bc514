#include "Products/Lumio/app/AppInfo.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Locale.h"
#include "Common/foundation/FileVersionInfo.h"

#include <memory>

namespace
{
constexpr int32_t kLumioProductId = 120;
constexpr int32_t kLumioParentProductId = 120; // the suite is its own parent
constexpr const WCHAR* kProductKey = u"Lumio\\120";
constexpr const WCHAR* kProfileIdValue = u"ProfileID";
constexpr const WCHAR* kFixedProfileId = u"L1200000"; // an installation that never got its own
// The characters of the profile id the product and the language go into.
constexpr int kProductAt = 1, kProductDigits = 3;
constexpr int kLanguageAt = 4, kLanguageDigits = 2;
constexpr int kTurnedAt = 6;

struct LanguageCode
{
    WORD primary;
    const WCHAR* code;
};
constexpr LanguageCode kLanguageCodes[] = {
    {0x09, u"en"}, {0x07, u"de"}, {0x0C, u"fr"}, {0x0A, u"es"}, {0x10, u"it"}, {0x13, u"nl"},
    {0x16, u"pt"}, {0x11, u"ja"}, {0x04, u"zh"}, {0x12, u"ko"}, {0x1D, u"sv"}, {0x06, u"da"},
    {0x14, u"no"}, {0x0B, u"fi"}, {0x15, u"pl"}, {0x19, u"ru"}, {0x05, u"cs"}, {0x0E, u"hu"},
};
} // namespace

CString CVersionInfo::GetText() const
{
    CString text;
    text.Format(u"%d.%d.%d.%d", major, minor, build, revision);
    return text;
}

WCHAR CLumioAppInfo::TurnProfileCharacter(WCHAR c)
{
    // Digits and letters move one on, wrapping within their kind.
    if (c >= u'0' && c <= u'9')
        return c == u'9' ? u'0' : static_cast<WCHAR>(c + 1);
    if (c >= u'A' && c <= u'Z')
        return c == u'Z' ? u'A' : static_cast<WCHAR>(c + 1);
    if (c >= u'a' && c <= u'z')
        return c == u'z' ? u'a' : static_cast<WCHAR>(c + 1);
    return c;
}

typAIResult CLumioAppInfo::GetAppProfileID(CString& out)
{
    // Characters 1 to 6 are written: a shorter id has no room for them.
    if (!product || product->profileId.GetLength() < kLeastProfileIdLength)
        return AI_NO_PRODUCT;
    CString id = product->profileId;
    CString digits;
    digits.Format(u"%03X", static_cast<unsigned>(product->productId));
    for (int i = 0; i < kProductDigits; ++i)
        id.SetAt(kProductAt + i, digits.GetAt(i));
    digits.Format(u"%02d", static_cast<int>(product->language));
    if (id.GetAt(kLanguageAt) == digits.GetAt(0) && id.GetAt(kLanguageAt + 1) == digits.GetAt(1))
        id.SetAt(kTurnedAt, TurnProfileCharacter(id.GetAt(kTurnedAt)));
    else
        for (int i = 0; i < kLanguageDigits; ++i)
            id.SetAt(kLanguageAt + i, digits.GetAt(i));
    out = id;
    return AI_OK;
}

#define LUMIO_NEEDS_PRODUCT()                                                                                          \
    if (!product)                                                                                                      \
    return AI_NO_PRODUCT

typAIResult CLumioAppInfo::GetUserProfileID(CString& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = product->profileId;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetProductID(int32_t& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = product->productId;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetParentProductID(int32_t& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = product->parentProductId;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetCompanyName(CString& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = product->companyName;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetProductName(CString& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = product->productName;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetVersionInfo(CVersionInfo*& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = product->version.get();
    return AI_OK;
}

typAIResult CLumioAppInfo::GetLanguage(CString& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = product->languageCode;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetParentProductName(CString& out) { return GetProductName(out); }

typAIResult CLumioAppInfo::GetProductRegPath(CString& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = CString(LUMIO_COMPANY_KEY u"\\") + product->productKey + u"\\";
    return AI_OK;
}

typAIResult CLumioAppInfo::GetParentProductRegPath(CString& out)
{
    LUMIO_NEEDS_PRODUCT();
    out = CString(LUMIO_COMPANY_KEY u"\\") + product->parentProductKey + u"\\";
    return AI_OK;
}

typAIResult CLumioAppInfo::GetProductTag(CString& first, CString& second)
{
    LUMIO_NEEDS_PRODUCT();
    first = product->tag[0];
    second = product->tag[1];
    return AI_OK;
}

#undef LUMIO_NEEDS_PRODUCT

CString LanguageCodeOf(LANGID language)
{
    const WORD primary = PRIMARYLANGID(language);
    for (const auto& row : kLanguageCodes)
        if (row.primary == primary)
            return row.code;
    return u"en";
}

ProductDescription MakeLumioProductDescription(LANGID resourceLanguage)
{
    ProductDescription product;
    product.productId = kLumioProductId;
    product.parentProductId = kLumioParentProductId;
    product.companyName = u"Vor Systems";
    product.productName = u"Lumio";
    product.language = resourceLanguage;
    product.languageCode = LanguageCodeOf(resourceLanguage);
    product.version = std::make_unique<CVersionInfo>();
    CFileVersionInfo self;
    int numbers[4] = {};
    if (self.GetFixedFileInfo(numbers) == 0)
    {
        product.version->major = numbers[0];
        product.version->minor = numbers[1];
        product.version->build = numbers[2];
        product.version->revision = numbers[3];
        product.currentRevision = numbers[2];
    }
    product.tag[0] = u"Lumio";
    product.tag[1] = product.version->GetText();
    const CString key = CString(LUMIO_COMPANY_KEY u"\\") + kProductKey;
    CSettingsKey settings(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, key.GetString());
    DWORD size = 0;
    std::unique_ptr<BYTE[]> stored(settings.GetStringValue(kProfileIdValue, &size));
    if (stored && size >= sizeof(WCHAR))
        product.profileId = CString(reinterpret_cast<const WCHAR*>(stored.get()), static_cast<int>(size / sizeof(WCHAR)));
    product.profileId.TrimRight(u'\0');
    if (product.profileId.IsEmpty())
        product.profileId = kFixedProfileId;
    product.productKey = kProductKey;
    product.parentProductKey = kProductKey;
    return product;
}
