// Path completion in a combo box's edit box: what typing at the end of a
// path turns into, and the boxes it refuses.

#include "Common/foundation/ComboAutoComplete.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

namespace combo_auto_complete_test {

namespace
{
namespace fs = std::filesystem;

class PathCompletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        win::RegisterStandardControls();
        folder = lumiotest::MakeTempFolder("complete");
        ASSERT_FALSE(folder.empty());
        fs::create_directory(folder + "/Holiday 2024");
        fs::create_directory(folder + "/Home movies");
        std::ofstream(folder + "/holiday.jpg") << "x";
        std::ofstream(folder + "/.hidden") << "x";
        std::ofstream(folder + "/\xC3\xA9t\xC3\xA9.png") << "x";
        parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 0, 280, 100, parent,
                                nullptr, nullptr, nullptr);
        edit = GetWindow(combo, GW_CHILD);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        fs::remove_all(folder);
    }
    // Puts the text with the caret at its end, types the characters one by
    // one, and answers the text and the selection.
    std::u16string Type(const std::u16string& start, const std::u16string& typed, DWORD* selStart = nullptr)
    {
        SetWindowTextW(edit, start.c_str());
        SendMessageW(edit, EM_SETSEL, start.size(), static_cast<LPARAM>(start.size()));
        for (char16_t c : typed)
            SendMessageW(edit, WM_CHAR, c, 1);
        WCHAR text[600] = {};
        GetWindowTextW(combo, text, 600);
        DWORD a = 0, b = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        if (selStart)
            *selStart = a;
        EXPECT_EQ(b, std::u16string(text).size());
        return text;
    }
    std::u16string Folder() const { return win32::Utf8ToUtf16(folder) + u"/"; }
    std::string folder;
    HWND parent = nullptr, combo = nullptr, edit = nullptr;
};
} // namespace

TEST_F(PathCompletion, appendsTheFirstNameThatGoesOnFromWhatWasTyped)
{
    ASSERT_TRUE(EnableAutoComplete(combo, SHACF_FILESYSTEM));
    const std::u16string f = Folder();
    struct Case
    {
        std::u16string typed;
        std::u16string expected;
        size_t selectedFrom; // where the appended part starts
    };
    const Case cases[] = {
        {u"H", u"Holiday 2024", 1},     // ignoring case, " " before "."
        {u"hol", u"holiday 2024", 3},   // what was typed stays as typed
        {u"Holiday.", u"Holiday.jpg", 8},
        {u"hom", u"home movies", 3},
        {u"\u00e9", u"\u00e9t\u00e9.png", 1},
        {u".", u".hidden", 1},           // hidden names only when asked for
        {u"x", u"x", 1},                 // nothing goes on from it
        {u"Home movies", u"Home movies", 11},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.typed));
        DWORD from = 0;
        EXPECT_EQ(Type(f, c.typed, &from), f + c.expected);
        EXPECT_EQ(from, f.size() + c.selectedFrom);
    }
}

TEST_F(PathCompletion, offersFoldersOnlyWhenAskedAndNothingWhenSwitchedOff)
{
    const std::u16string f = Folder();
    ASSERT_TRUE(EnableAutoComplete(combo, SHACF_FILESYS_DIRS));
    EXPECT_EQ(Type(f, u"holiday."), f + u"holiday.");
    EXPECT_EQ(Type(f, u"h"), f + u"holiday 2024");
    // Called again, the new flags hold.
    ASSERT_TRUE(EnableAutoComplete(combo, SHACF_FILESYSTEM | SHACF_AUTOAPPEND_FORCE_OFF));
    EXPECT_EQ(Type(f, u"h"), f + u"h");
    ASSERT_TRUE(EnableAutoComplete(combo, SHACF_URLALL));
    EXPECT_EQ(Type(f, u"h"), f + u"h");
}

TEST_F(PathCompletion, leavesEditingInsideTheTextAndDeletionAlone)
{
    ASSERT_TRUE(EnableAutoComplete(combo, SHACF_DEFAULT));
    const std::u16string f = Folder();
    // Backspace after "Hol": no completion comes back.
    SetWindowTextW(edit, (f + u"Holx").c_str());
    SendMessageW(edit, EM_SETSEL, f.size() + 4, static_cast<LPARAM>(f.size() + 4));
    SendMessageW(edit, WM_CHAR, 8, 1);
    WCHAR text[600] = {};
    GetWindowTextW(edit, text, 600);
    EXPECT_EQ(std::u16string(text), f + u"Hol");
    // Typing with the caret inside the text completes nothing.
    SetWindowTextW(edit, (f + u"Hx").c_str());
    SendMessageW(edit, EM_SETSEL, f.size() + 1, static_cast<LPARAM>(f.size() + 1));
    SendMessageW(edit, WM_CHAR, u'o', 1);
    GetWindowTextW(edit, text, 600);
    EXPECT_EQ(std::u16string(text), f + u"Hox");
    // A relative text, or a folder that is not there.
    EXPECT_EQ(Type(u"", u"Hol"), u"Hol");
    EXPECT_EQ(Type(u"/no/such/folder/", u"a"), u"/no/such/folder/a");
}

TEST_F(PathCompletion, isRefusedWhereThereIsNoEditBox)
{
    HWND list = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, parent, nullptr,
                                nullptr, nullptr);
    EXPECT_FALSE(EnableAutoComplete(list, SHACF_FILESYSTEM));
    EXPECT_FALSE(EnableAutoComplete(nullptr, SHACF_FILESYSTEM));
    EXPECT_EQ(SHAutoComplete(parent, SHACF_FILESYSTEM), E_INVALIDARG);
    EXPECT_EQ(SHAutoComplete(edit, SHACF_FILESYSTEM), S_OK);
}

} // namespace combo_auto_complete_test
