#include "Products/Lumio/app/AppInfo.h"

#include "Common/foundation/FileVersionInfo.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"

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
CStdStrW Text(const CString& text) { return CStdStrW(text.GetString(), static_cast<std::size_t>(text.GetLength())); }

constexpr LanguageCode kLanguageCodes[] = {
    {0x09, u"en"}, {0x07, u"de"}, {0x0C, u"fr"}, {0x0A, u"es"}, {0x10, u"it"}, {0x13, u"nl"},
    {0x16, u"pt"}, {0x11, u"ja"}, {0x04, u"zh"}, {0x12, u"ko"}, {0x1D, u"sv"}, {0x06, u"da"},
    {0x14, u"no"}, {0x0B, u"fi"}, {0x15, u"pl"}, {0x19, u"ru"}, {0x05, u"cs"}, {0x0E, u"hu"},
};
} // namespace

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

typAIResult CLumioAppInfo::GetAppProfileID(CStdStrW* out)
{
    // Characters 1 to 6 are written: a shorter id has no room for them.
    if (!product || !out || product->profileId.GetLength() < kLeastProfileIdLength)
        return AI_NO_PRODUCT;
    CStdStrW id = Text(product->profileId);
    const CStdStrW productDigits = win32::Format(u"%03X", static_cast<unsigned>(product->productId));
    for (int i = 0; i < kProductDigits; ++i)
        id[kProductAt + i] = productDigits[i];
    const CStdStrW languageDigits = win32::Format(u"%02d", static_cast<int>(product->language));
    if (id[kLanguageAt] == languageDigits[0] && id[kLanguageAt + 1] == languageDigits[1])
        id[kTurnedAt] = TurnProfileCharacter(id[kTurnedAt]);
    else
        for (int i = 0; i < kLanguageDigits; ++i)
            id[kLanguageAt + i] = languageDigits[i];
    *out = std::move(id);
    return AI_OK;
}

// Every query below needs the description and somewhere to put its answer.
#define LUMIO_NEEDS_PRODUCT(out)                                                                                       \
    if (!product || !(out))                                                                                            \
    return AI_NO_PRODUCT

typAIResult CLumioAppInfo::GetUserProfileID(CStdStrW* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = Text(product->profileId);
    return AI_OK;
}

typAIResult CLumioAppInfo::GetProductID(long* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = product->productId;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetParentProductID(long* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = product->parentProductId;
    return AI_OK;
}

typAIResult CLumioAppInfo::GetCompanyName(CStdStrW* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = Text(product->companyName);
    return AI_OK;
}

typAIResult CLumioAppInfo::GetProductName(CStdStrW* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = Text(product->productName);
    return AI_OK;
}

typAIResult CLumioAppInfo::GetVersionInfo(CFileVersionInfo** out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = product->version.get();
    return AI_OK;
}

typAIResult CLumioAppInfo::GetLanguage(CStdStrW* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = Text(product->languageCode);
    return AI_OK;
}

typAIResult CLumioAppInfo::GetParentProductName(CStdStrW* out) { return GetProductName(out); }

typAIResult CLumioAppInfo::GetProductRegPath(CStdStrW* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = CStdStrW(LUMIO_COMPANY_KEY u"\\") + Text(product->productKey) + u"\\";
    return AI_OK;
}

typAIResult CLumioAppInfo::GetParentProductRegPath(CStdStrW* out)
{
    LUMIO_NEEDS_PRODUCT(out);
    *out = CStdStrW(LUMIO_COMPANY_KEY u"\\") + Text(product->parentProductKey) + u"\\";
    return AI_OK;
}

typAIResult CLumioAppInfo::GetProductTag(CStdStrW* first, CStdStrW* second)
{
    LUMIO_NEEDS_PRODUCT(first && second);
    *first = Text(product->tag[0]);
    *second = Text(product->tag[1]);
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
    product.version = std::make_unique<CFileVersionInfo>();
    int numbers[4] = {};
    if (product.version->GetFixedFileInfo(numbers) == 0)
        product.currentRevision = numbers[2];
    product.tag[0] = u"Lumio";
    // "12.0.0.0": the file version as text.
    product.tag[1].Format(u"%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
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
