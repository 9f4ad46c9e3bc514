// A library's own language file beside the program, the English one where
// the program's language has none, and the default module only where the
// library ships nothing.
#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/TextConvert.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "LanguageModule.h"

#include <gtest/gtest.h>

#include <string>

namespace library_texts_test {

namespace
{
constexpr UINT kNameText = 1109; // "Name" in the foundation's texts
constexpr LANGID kChinese = 2052;

std::string N(const CWideString& s) { return s.GetText() ? win32::Utf16ToUtf8(s.GetText()) : std::string(); }

class LibraryTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousLanguage = GetProgramLanguage();
        previousModule = win::GetDefaultResourceModule();
        SetStringResourceLoader(&LoadStringW);
    }
    void TearDown() override
    {
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previousModule);
        SetProgramLanguage(previousLanguage);
    }
    LANGID previousLanguage = 0;
    HINSTANCE previousModule = nullptr;
};
} // namespace

TEST_F(LibraryTextsTest, findsTheLibrarysFileInTheProgramsLanguageOrInEnglish)
{
    SetProgramLanguage(0);
    EXPECT_EQ(GetProgramLanguage(), 1033) << "no language says English";
    HINSTANCE english = LibraryTexts("Foundation");
    ASSERT_NE(english, nullptr) << "1033/Foundation.lrs is built beside the tests";
    EXPECT_EQ(LibraryTexts("Foundation"), english) << "loaded once";
    EXPECT_EQ(N(LoadLibraryString({english}, kNameText)), "Name");

    // A language the library has no file for falls back to its English one.
    SetProgramLanguage(kChinese);
    HINSTANCE fallback = LibraryTexts("Foundation");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(N(LoadLibraryString({fallback}, kNameText)), "Name");

    EXPECT_EQ(LibraryTexts("NoSuchLibrary"), nullptr);
    EXPECT_EQ(LibraryTexts(""), nullptr);
    EXPECT_EQ(LibraryTexts(nullptr), nullptr);
}

TEST_F(LibraryTextsTest, asksTheDefaultModuleOnlyWhereNoLibraryFileIsInstalled)
{
    SetProgramLanguage(1033);
    HINSTANCE foundation = LibraryTexts("Foundation");
    ASSERT_NE(foundation, nullptr);
    // A program's own texts as the default module: "Name" and a number the
    // foundation's file lacks.
    LanguageModule program("string 1109 \"Title\"\nstring 64999 \"Program only\"\n");
    ASSERT_NE(program.module, nullptr);
    win::SetDefaultResourceModule(program.module);
    // Where the library's file is installed it answers, and a number it lacks
    // stays empty: the same number means something else in the program.
    EXPECT_EQ(N(LoadLibraryString({foundation}, kNameText)), "Name");
    EXPECT_EQ(N(LoadLibraryString({foundation}, 64999)), "");
    // The first installed file holding the number answers.
    EXPECT_EQ(N(LoadLibraryString({LibraryTexts("NoSuchLibrary"), foundation}, kNameText)), "Name");
    // Only a library that ships no file reads the default module.
    EXPECT_EQ(N(LoadLibraryString({LibraryTexts("NoSuchLibrary")}, kNameText)), "Title");
    EXPECT_EQ(N(LoadLibraryString({}, 64999)), "Program only");
}

} // namespace library_texts_test
