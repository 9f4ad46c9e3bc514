#include "AppInfoBase.h"

#include "Inventory.h"
#include "Module.h"
#include "Strings.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Format.h"

#include <random>

namespace beacon
{
namespace
{
constexpr const char16_t* kAppProfileValue = u"AppProfileID";
constexpr const char16_t* kUserProfileValue = u"UserProfileID";
constexpr const char16_t* kBuiltInUserKey = u"Software\\Vor Systems\\Lumio";

CStdStrW ReadString(CSettingsKey* key, const WCHAR* name)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes(key->GetStringValue(name, &size));
    if (!bytes || size < sizeof(WCHAR))
        return {};
    CStdStrW text(reinterpret_cast<const WCHAR*>(bytes.get()), size / sizeof(WCHAR));
    const std::size_t end = text.find(u'\0');
    return end == CStdStrW::npos ? text : text.substr(0, end);
}
} // namespace

CAppInfoBase::CAppInfoBase(CSettingsKey* applicationKey) : applicationKey(applicationKey)
{
    std::u16string path = LoadText(IDS_USER_KEY);
    if (path.empty())
        path = kBuiltInUserKey;
    userKey = std::make_unique<CSettingsKey>(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE,
                                             HKEY_CURRENT_USER, path.c_str());
    if (!applicationKey)
        return;
    CStdStrW id;
    if (ReadProfileId(applicationKey, kAppProfileValue, &id) == AI_OK && id.empty())
        WriteProfileId(applicationKey, kAppProfileValue, CreateProfileGuid());
}

CAppInfoBase::~CAppInfoBase() = default;

CStdStrW CAppInfoBase::CreateProfileGuid()
{
    std::random_device source;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned b[16];
    for (unsigned& value : b)
        value = byte(source);
    // Version 4, variant 1: a random GUID.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    const unsigned long first = (static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    return win32::Format(u"{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", first, (b[4] << 8) | b[5],
                         (b[6] << 8) | b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

typAIResult CAppInfoBase::GetAppProfileID(CStdStrW* id)
{
    if (!id)
        return kAppInfoNoOutput;
    return ReadProfileId(applicationKey, kAppProfileValue, id);
}

typAIResult CAppInfoBase::GetUserProfileID(CStdStrW* id)
{
    if (!id)
        return kAppInfoNoOutput;
    return ReadProfileId(userKey.get(), kUserProfileValue, id);
}

typAIResult CAppInfoBase::SetUserProfileID(const WCHAR* id)
{
    return WriteProfileId(userKey.get(), kUserProfileValue, id ? id : u"");
}

void CAppInfoBase::GetLastErrorDesc(CStdStrW* text)
{
    if (text)
        *text = lastErrorText;
}

typAIResult CAppInfoBase::ReadProfileId(CSettingsKey* key, const WCHAR* name, CStdStrW* out)
{
    if (!key)
    {
        out->clear();
        return AI_OK;
    }
    const CStdStrW stored = ReadString(key, name);
    if (stored.empty())
    {
        out->clear();
        return AI_OK;
    }
    if (!IsValidStoredProfileId(stored))
    {
        lastErrorCode = IDS_PROFILE_ID_ALTERED;
        lastErrorText = LoadText(IDS_PROFILE_ID_ALTERED);
        return kAppInfoFailed;
    }
    *out = stored.substr(0, 38);
    return AI_OK;
}

typAIResult CAppInfoBase::WriteProfileId(CSettingsKey* key, const WCHAR* name, const CStdStrW& id)
{
    if (!key || key->SetString(name, StoredProfileId(id).c_str()) != ERROR_SUCCESS)
    {
        lastErrorCode = IDS_PROFILE_ID_ENCODING;
        lastErrorText = LoadText(IDS_PROFILE_ID_ENCODING);
        return kAppInfoFailed;
    }
    return AI_OK;
}
} // namespace beacon
