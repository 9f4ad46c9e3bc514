// The library's own application information: profile identifiers kept with
// their checksums, an altered one refused with 4501.
#include "BeaconTestSupport.h"

#include "AppInfoBase.h"
#include "Inventory.h"

#include "Common/foundation/SettingsKey.h"

namespace beacontest::app_info_base_test
{
namespace
{
constexpr const char16_t* kApplicationKey = u"Software\\Vor Systems\\Lumio Test App";
// 38 characters with both braces; the indexes and lengths in the tests below count on that.
constexpr const char16_t* kGuid = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

class AppInfoBaseTest : public BeaconTest
{
protected:
    // The size is in bytes, hence the division, and the text ends at the first zero so that a
    // stored terminator doesn't spoil comparisons. The marker keeps an absent value apart from an
    // empty one.
    std::u16string Stored(CSettingsKey& key, const WCHAR* name)
    {
        DWORD size = 0;
        std::unique_ptr<BYTE[]> bytes(key.GetStringValue(name, &size));
        if (!bytes)
            return u"<missing>";
        std::u16string text(reinterpret_cast<const WCHAR*>(bytes.get()), size / sizeof(WCHAR));
        return text.substr(0, text.find(u'\0'));
    }
};

TEST_F(AppInfoBaseTest, givesAnEmptyIdWithoutAKeyAndMakesOneForANewInstallation)
{
    beacon::CAppInfoBase none(nullptr);
    // Filled beforehand, so that the empty result proves the call wrote to it.
    std::u16string id = u"x";
    EXPECT_EQ(none.GetAppProfileID(&id), AI_OK);
    EXPECT_EQ(id, u"");
    EXPECT_EQ(none.GetAppProfileID(nullptr), beacon::kAppInfoNoOutput);
    long number = 0;
    EXPECT_EQ(none.GetProductID(&number), beacon::kAppInfoNotOffered);

    CSettingsKey key(HKEY_CURRENT_USER, kApplicationKey);
    beacon::CAppInfoBase info(&key);
    // Read before any getter is called: constructing the object with a key is what must have
    // stored the new identifier.
    const std::u16string stored = Stored(key, u"AppProfileID");
    // The checksum follows the 38 characters of the GUID, so a stored value must be longer;
    // `substr` below relies on it.
    ASSERT_GT(stored.size(), 38u);
    EXPECT_TRUE(beacon::IsValidStoredProfileId(stored));
    ASSERT_EQ(info.GetAppProfileID(&id), AI_OK);
    EXPECT_EQ(id, stored.substr(0, 38));
    EXPECT_EQ(id[0], u'{');
    // Index 15 is the first digit of the third group, after the brace, eight digits, a dash, four
    // digits and a dash. That digit holds the GUID's version.
    EXPECT_EQ(id[15], u'4'); // a random GUID
    // A second look keeps the same installation id.
    beacon::CAppInfoBase again(&key);
    std::u16string same;
    ASSERT_EQ(again.GetAppProfileID(&same), AI_OK);
    EXPECT_EQ(same, id);
    EXPECT_NE(beacon::CAppInfoBase::CreateProfileGuid(), beacon::CAppInfoBase::CreateProfileGuid());
}

TEST_F(AppInfoBaseTest, refusesAlteredIdsWith4501)
{
    CSettingsKey key(HKEY_CURRENT_USER, kApplicationKey);
    const std::u16string valid = beacon::StoredProfileId(kGuid);
    std::u16string otherGuid = valid;
    otherGuid[3] = otherGuid[3] == u'1' ? u'2' : u'1';
    std::u16string noBrace = valid;
    noBrace[37] = u'0';
    // Four ways to break a value: no checksum at all, one digit changed (index 3, from 1 to 2),
    // the closing brace at index 37 replaced, and one character too many at the end.
    for (const std::u16string& bad : {std::u16string(kGuid), otherGuid, noBrace, valid + u"7"})
    {
        key.SetString(u"AppProfileID", bad.c_str());
        // Constructed after the altered value is written, so it meets that value and not a newly
        // made one.
        beacon::CAppInfoBase info(&key);
        std::u16string id = u"untouched";
        EXPECT_EQ(info.GetAppProfileID(&id), beacon::kAppInfoFailed) << win32::Utf16ToUtf8(bad);
        // On refusal the output must not be written, so a caller keeps what it had.
        EXPECT_EQ(id, u"untouched");
        EXPECT_EQ(info.GetLastErrorCode(), 4501);
        std::u16string text;
        info.GetLastErrorDesc(&text);
        EXPECT_EQ(text, u"GUID identifier has been adjusted unexpectedly");
        // The stored value is left as it is.
        EXPECT_EQ(Stored(key, u"AppProfileID"), bad);
    }
}

TEST_F(AppInfoBaseTest, keepsTheUsersIdWithItsChecksum)
{
    // No application key is needed here: the user's identifier lives under a key of its own,
    // opened below to look at the raw value.
    beacon::CAppInfoBase info(nullptr);
    std::u16string id = u"x";
    ASSERT_EQ(info.GetUserProfileID(&id), AI_OK);
    EXPECT_EQ(id, u"");
    ASSERT_EQ(info.SetUserProfileID(kGuid), AI_OK);
    ASSERT_EQ(info.GetUserProfileID(&id), AI_OK);
    EXPECT_EQ(id, kGuid);
    CSettingsKey user(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                      u"Software\\Vor Systems\\Lumio");
    // Callers see the bare GUID, while the setting holds it together with its checksum.
    EXPECT_EQ(Stored(user, u"UserProfileID"), beacon::StoredProfileId(kGuid));
}

TEST_F(AppInfoBaseTest, anOperationWithAnAlteredIdSendsNothing)
{
    CSettingsKey key(HKEY_CURRENT_USER, kApplicationKey);
    key.SetString(u"AppProfileID", kGuid); // no checksum
    beacon::CAppInfoBase info(&key);
    TestBeacon beacon(&info, win32::Utf8ToUtf16(secure.Url("/beacon")).c_str(),
                      win32::Utf8ToUtf16(plain.Url("/beacon")).c_str(), u"/nonexistent");
    beacon.SetSuppressErrorDisplay(1);
    std::u16string url;
    // The result names only the kind of failure; the application information's own code, 4501, is
    // kept as the last code.
    EXPECT_EQ(beacon.GetBeaconURL(1, &url), BC_APPINFOERROR);
    EXPECT_EQ(beacon.GetLastCode(), 4501);
    // Neither the secure nor the plain server may see a connection, which shows the identifier is
    // checked before any request goes out.
    EXPECT_EQ(secure.Connections(), 0);
    EXPECT_EQ(plain.Connections(), 0);
    // The description must reach the log even with error display suppressed.
    EXPECT_EQ(beacon.HandleBeaconErrorSimple(u"GetBeaconURL"), 0);
    EXPECT_NE(ReadLog().find("GUID identifier has been adjusted unexpectedly"), std::string::npos);
}
} // namespace
} // namespace beacontest::app_info_base_test
