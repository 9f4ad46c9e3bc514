// The application information the online-service library reads: the
// profile id's arithmetic as a table, the answers without a description,
// and the program's own description (its version from its file, its
// profile id from the registry).
#include "ShellTestSupport.h"

#include "Products/Lumio/app/AppInfo.h"
#include "Common/foundation/FileVersionInfo.h"

namespace app_info_test {

using namespace shelltest;

namespace
{
ProductDescription Description(int32_t productId, LANGID language, const char16_t* profileId)
{
    ProductDescription d;
    d.productId = productId;
    d.parentProductId = 7;
    d.companyName = u"Vor Systems";
    d.productName = u"Lumio";
    d.language = language;
    d.languageCode = LanguageCodeOf(language);
    d.version = std::make_unique<CFileVersionInfo>();
    d.tag[0] = u"first";
    d.tag[1] = u"second";
    d.profileId = profileId;
    d.productKey = u"Lumio\\120";
    d.parentProductKey = u"Suite\\3";
    return d;
}
} // namespace

TEST(AppProfileId, takesTheProductAndTheLanguageIntoTheInstallationsId)
{
    struct Case
    {
        int32_t product;
        LANGID language;
        const char16_t* profile;
        typAIResult result;
        const char* expected;
    } cases[] = {
        {0x78, 1033, u"ABCDEFGH", AI_OK, "A07810GH"},      // product "078", language "10" (of "1033")
        {0x78, 1033, u"ABCD10GH", AI_OK, "A07810HH"},      // 4-5 already "10": character 6 turns
        {0x78, 1033, u"ABCD109H", AI_OK, "A078100H"},      // a 9 turns into 0
        {0x78, 1033, u"ABCD10ZH", AI_OK, "A07810AH"},      // a Z into A
        {0x78, 1033, u"ABCD10-H", AI_OK, "A07810-H"},      // anything else stays
        {0x1ABC, 7, u"0000000", AI_OK, "01AB070"},         // only three digits of "1ABC"; "07" of 7
        {0x78, 1033, u"ABCDEF", AI_NO_PRODUCT, "kept"},    // six characters: no room for character 6
        {0x78, 1033, u"", AI_NO_PRODUCT, "kept"},
    };
    for (const auto& c : cases)
    {
        const ProductDescription d = Description(c.product, c.language, c.profile);
        CLumioAppInfo info(&d);
        CStdStrW out = u"kept";
        EXPECT_EQ(info.GetAppProfileID(&out), c.result) << N(c.profile);
        EXPECT_EQ(N(out), c.expected) << N(c.profile);
        // The installation's own id is never changed.
        EXPECT_EQ(N(d.profileId.GetString()), N(c.profile));
    }
}

TEST(AppInfo, answersFromTheDescriptionAndRefusesWhatItDoesNotOffer)
{
    const ProductDescription d = Description(0x78, 1031, u"ABCDEFGH");
    CLumioAppInfo info(&d);
    CStdStrW text;
    long number = 0;
    EXPECT_EQ(info.GetUserProfileID(&text), AI_OK);
    EXPECT_EQ(N(text), "ABCDEFGH");
    EXPECT_EQ(info.GetProductID(&number), AI_OK);
    EXPECT_EQ(number, 0x78);
    EXPECT_EQ(info.GetParentProductID(&number), AI_OK);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(info.GetParentProductName(&text), AI_OK);
    EXPECT_EQ(N(text), "Lumio") << "the product's own name, whatever the parent is";
    EXPECT_EQ(info.GetLanguage(&text), AI_OK);
    EXPECT_EQ(N(text), "de");
    EXPECT_EQ(info.GetProductRegPath(&text), AI_OK);
    EXPECT_EQ(N(text), "Software\\Vor Systems\\Lumio\\120\\");
    EXPECT_EQ(info.GetParentProductRegPath(&text), AI_OK);
    EXPECT_EQ(N(text), "Software\\Vor Systems\\Suite\\3\\");
    CStdStrW second;
    EXPECT_EQ(info.GetProductTag(&text, &second), AI_OK);
    EXPECT_EQ(N(text) + "/" + N(second), "first/second");
    CFileVersionInfo* version = nullptr;
    EXPECT_EQ(info.GetVersionInfo(&version), AI_OK);
    EXPECT_EQ(version, d.version.get()) << "the description keeps it";

    number = 5;
    EXPECT_EQ(info.GetCompanyID(&number), AI_NOT_SUPPORTED);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(info.SetUserProfileID(u"ZZZZZZZZ"), AI_NOT_SUPPORTED);
    EXPECT_EQ(info.GetUserProfileID(&text), AI_OK);
    EXPECT_EQ(N(text), "ABCDEFGH");
    EXPECT_EQ(info.GetLastErrorCode(), 0);
    text = u"x";
    info.GetLastErrorDesc(&text);
    EXPECT_TRUE(text.empty());
    info.GetLastErrorDesc(nullptr);
}

TEST(AppInfo, withoutADescriptionEveryProductQueryAnswersNoProduct)
{
    CLumioAppInfo info(nullptr);
    CStdStrW text = u"kept", second = u"kept";
    long number = 5;
    CFileVersionInfo* version = nullptr;
    EXPECT_EQ(info.GetAppProfileID(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetUserProfileID(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductID(&number), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetParentProductID(&number), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetCompanyName(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductName(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetVersionInfo(&version), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetLanguage(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetParentProductName(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductRegPath(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetParentProductRegPath(&text), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductTag(&text, &second), AI_NO_PRODUCT);
    EXPECT_EQ(N(text), "kept");
    EXPECT_EQ(N(second), "kept");
    EXPECT_EQ(number, 5);
    EXPECT_EQ(version, nullptr);
    EXPECT_EQ(info.SetUserProfileID(u"x"), AI_NOT_SUPPORTED);
    EXPECT_EQ(info.GetCompanyID(&number), AI_NOT_SUPPORTED);
}

TEST(AppInfo, aMissingOutParameterIsRefusedAndNothingElseIsWritten)
{
    const ProductDescription d = Description(0x78, 1033, u"ABCDEFGH");
    CLumioAppInfo info(&d);
    CStdStrW kept = u"kept";
    EXPECT_EQ(info.GetAppProfileID(nullptr), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetUserProfileID(nullptr), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductID(nullptr), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetVersionInfo(nullptr), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductRegPath(nullptr), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductTag(&kept, nullptr), AI_NO_PRODUCT);
    EXPECT_EQ(info.GetProductTag(nullptr, &kept), AI_NO_PRODUCT);
    EXPECT_EQ(N(kept), "kept") << "neither tag is written when one has nowhere to go";
}

class ProgramDescription : public ShellTest
{
};

TEST_F(ProgramDescription, carriesTheRunningProgramsVersionAndTheInstallationsProfileId)
{
    {
        const ProductDescription fixed = MakeLumioProductDescription(1033);
        EXPECT_EQ(N(fixed.profileId.GetString()), "L1200000") << "none stored";
        EXPECT_GE(fixed.profileId.GetLength(), kLeastProfileIdLength);
        EXPECT_EQ(N(fixed.languageCode.GetString()), "en");
        int numbers[4] = {};
        CFileVersionInfo self;
        ASSERT_EQ(self.GetFixedFileInfo(numbers), 0);
        int described[4] = {-1, -1, -1, -1};
        ASSERT_NE(fixed.version, nullptr);
        ASSERT_EQ(fixed.version->GetFixedFileInfo(described), 0);
        EXPECT_EQ(std::vector<int>(described, described + 4), std::vector<int>(numbers, numbers + 4));
        EXPECT_EQ(fixed.currentRevision, numbers[2]);
        EXPECT_EQ(N(fixed.tag[1].GetString()), std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
                                                    std::to_string(numbers[2]) + "." + std::to_string(numbers[3]));
        EXPECT_EQ(N(fixed.productKey.GetString()), "Lumio\\120");
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const char16_t id[] = u"XQ99ABCDE";
    RegSetValueExW(key, u"ProfileID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id), sizeof id);
    RegCloseKey(key);
    const ProductDescription stored = MakeLumioProductDescription(1031);
    EXPECT_EQ(N(stored.profileId.GetString()), "XQ99ABCDE");
    EXPECT_EQ(N(stored.languageCode.GetString()), "de");
    CLumioAppInfo info(&stored);
    CStdStrW app;
    ASSERT_EQ(info.GetAppProfileID(&app), AI_OK);
    EXPECT_EQ(N(app), "X07810CDE"); // product 120 = "078", language 1031 gives "10"
}

TEST_F(ProgramDescription, theApplicationHandsOutOneInformationObjectOverItsDescription)
{
    IAppInfo* info = App().GetAppInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(App().GetAppInfo(), info) << "one per application";
    long product = 0;
    EXPECT_EQ(info->GetProductID(&product), AI_OK);
    EXPECT_EQ(product, 120);
    CStdStrW path;
    EXPECT_EQ(info->GetProductRegPath(&path), AI_OK);
    EXPECT_EQ(N(path), std::string("Software\\Vor Systems\\Lumio\\120\\"));
    EXPECT_EQ(N(path), N(LUMIO_PRODUCT_KEY) + "\\") << "the key the program's settings use";
}

} // namespace app_info_test
