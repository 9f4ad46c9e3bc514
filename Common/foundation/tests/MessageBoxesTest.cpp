#include "Common/foundation/MessageBoxes.h"

#include "Common/foundation/TextConvert.h"
#include "LanguageModule.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace message_boxes_test {

namespace
{
const char* const Texts = R"(
string 101 "Small"
string 102 "Medium"
string 103 "Large"
string 110 "The picture %s has %d pages."
string 120 "A caption that is longer than eighty characters, so that a short caption buffer has to cut it off here."
string 3002 "That name is not allowed."
)";

// A list window that keeps what CB_ADDSTRING gives it, answering the new index.
std::vector<std::u16string> g_items;
LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == 0x0143)
    {
        g_items.emplace_back(reinterpret_cast<LPCWSTR>(lParam));
        return static_cast<LRESULT>(g_items.size() - 1);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeList(HINSTANCE module)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ListProc;
    wc.hInstance = module;
    wc.lpszClassName = u"RecordingList";
    RegisterClassW(&wc);
    g_items.clear();
    return CreateWindowExW(0, u"RecordingList", u"", 0, 0, 0, 50, 50, nullptr, nullptr, module, nullptr);
}

// Records every box instead of showing it and answers with `answer`.
class MessageBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    void TearDown() override { win::SetMessageBoxAnswerer(previous); }

    LanguageModule lang{Texts};
    std::vector<win::MessageBoxRequest> boxes;
    int answer = IDOK;
    win::MessageBoxAnswerer previous;
};

TEST_F(MessageBoxes, showTextsLoadedByNumberWithTheirCaptionLimits)
{
    answer = IDNO;
    EXPECT_EQ(ResourceMessageBox(lang.module, nullptr, 110, 120, MB_YESNO), IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The picture %s has %d pages.");
    EXPECT_EQ(boxes[0].caption, std::u16string(u"A caption that is longer than eighty characters, so that a short caption buffer has to cut it off here.").substr(0, 79));
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO));
}

TEST_F(MessageBoxes, combineGivenAndLoadedTexts)
{
    struct Case
    {
        int which;
        std::u16string text;
        std::u16string caption;
    };
    const std::u16string longCaption =
        u"A caption that is longer than eighty characters, so that a short caption buffer has to cut it off here.";
    const Case cases[] = {
        {0, u"Given text", longCaption}, // the caption keeps up to 255 characters here
        {1, u"Small", u"Given caption"},
        {2, u"", u""}, // missing strings load as empty texts
    };
    MessageBoxWithResourceCaption(lang.module, nullptr, u"Given text", 120, MB_OK);
    ResourceMessageBoxText(lang.module, nullptr, 101, u"Given caption", MB_OK);
    ResourceMessageBox(lang.module, nullptr, 999, 998, MB_OK);
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& c : cases)
    {
        EXPECT_EQ(boxes[c.which].text, c.text) << c.which;
        EXPECT_EQ(boxes[c.which].caption, c.caption) << c.which;
    }
}

TEST_F(MessageBoxes, ownerIsDisabledWhileTheBoxIsUp)
{
    HWND owner = MakeList(nullptr);
    ASSERT_NE(owner, nullptr);
    ResourceMessageBox(lang.module, owner, 101, 102, MB_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_TRUE(boxes[0].ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
    UnregisterClassW(u"RecordingList", nullptr);
}

TEST_F(MessageBoxes, systemErrorTextUsesTheLowSixteenBitsAndFallsBackToUnknown)
{
    ShowSystemErrorMessage(ERROR_FILE_NOT_FOUND, MB_OK);
    ShowSystemErrorMessage(0x00070000u | ERROR_FILE_NOT_FOUND, MB_OK);
    ShowSystemErrorMessage(0xBEEF, MB_OK);
    ShowSystemErrorWithResourceCaption(lang.module, 102, 0xBEEF);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_NE(boxes[0].text, u"An unknown error occurred");
    EXPECT_EQ(boxes[1].text, boxes[0].text);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[2].text, u"An unknown error occurred");
    EXPECT_EQ(boxes[3].text, u"An unknown error occurred");
    EXPECT_EQ(boxes[3].caption, u"Medium");
    EXPECT_EQ(boxes[3].type, static_cast<UINT>(MB_OK));
}

TEST_F(MessageBoxes, lastErrorBoxIsShownOnlyWhenTheSystemHasAText)
{
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ShowLastErrorMessage(nullptr, u"Saving"));
    SetLastError(0xBEEF);
    EXPECT_FALSE(ShowLastErrorMessage(nullptr, u"Saving"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Saving");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    WCHAR text[256];
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetLastErrorText(text, 256), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(std::u16string(text), boxes[0].text);
}

TEST_F(MessageBoxes, errorWithResourceShowsTheInvalidNameTextAfterAnInvalidName)
{
    SetLastError(ERROR_INVALID_NAME);
    EXPECT_TRUE(ShowErrorWithResource(lang.module, nullptr, 103));
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ShowErrorWithResource(lang.module, nullptr, 103));
    SetLastError(0xBEEF);
    EXPECT_FALSE(ShowErrorWithResource(lang.module, nullptr, 103));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"That name is not allowed.");
    EXPECT_EQ(boxes[0].caption, u"Large");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_NE(boxes[1].text, u"That name is not allowed.");
    EXPECT_EQ(boxes[1].caption, u"Large");
}

TEST(AFormattedResourceString, formatsItsArgumentsOrLeavesTheOutputAlone)
{
    win::test::InitGui();
    LanguageModule lang{Texts};
    WCHAR out[64] = u"untouched";
    LoadAndFormatString(out, lang.module, 999, u"x.jpg", 3);
    EXPECT_EQ(std::u16string(out), u"untouched");
    LoadAndFormatString(out, lang.module, 110, u"x.jpg", 3);
    EXPECT_EQ(std::u16string(out), win32::Format(u"The picture %s has %d pages.", u"x.jpg", 3));
    EXPECT_EQ(std::u16string(out), u"The picture x.jpg has 3 pages.");
}

TEST(AFormattedResourceString, isBoundedByTheOutputSize)
{
    win::test::InitGui();
    LanguageModule lang{Texts};
    struct Case
    {
        UINT id;
        size_t size;
        HRESULT result;
        std::u16string text;
    };
    const Case cases[] = {
        {110, 64, S_OK, u"The picture a has 12 pages."},
        {110, 12, STRSAFE_E_INSUFFICIENT_BUFFER, u"The picture"},
        {999, 64, E_INVALIDARG, u""},
        {110, 0, E_INVALIDARG, u""},
    };
    for (const auto& c : cases)
    {
        WCHAR out[64] = {};
        EXPECT_EQ(LoadAndFormatStringN(out, c.size, lang.module, c.id, u"a", 12), c.result) << c.id << " " << c.size;
        EXPECT_EQ(std::u16string(out), c.text) << c.id << " " << c.size;
    }
}

TEST(AComboBoxFromResources, getsTheListedStringsOfItsOwnModuleInOrder)
{
    win::test::InitGui();
    LanguageModule lang{Texts};
    HWND list = MakeList(lang.module);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(FillComboFromStringIds(list, 101, 102, -1, 103), -1);
    EXPECT_EQ(g_items, (std::vector<std::u16string>{u"Small", u"Medium"}));
    EXPECT_EQ(AddStringResourceToCombo(list, 103, lang.module), 2);
    EXPECT_EQ(AddStringResourceToCombo(list, 999, lang.module), 0);
    EXPECT_EQ(g_items.size(), 3u);
    DestroyWindow(list);
    UnregisterClassW(u"RecordingList", lang.module);
}

TEST(AComboBoxFromResources, fillsARealComboBoxList)
{
    win::test::InitGui();
    InitCommonControls();
    LanguageModule lang{Texts};
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", CBS_DROPDOWNLIST, 0, 0, 120, 100, nullptr, nullptr,
                                 lang.module, nullptr);
    ASSERT_NE(combo, nullptr);
    FillComboFromStringIds(combo, 103, 101, -1);
    EXPECT_EQ(AddStringResourceToCombo(combo, 102, lang.module), 2);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    const std::u16string expected[] = {u"Large", u"Small", u"Medium"};
    for (int i = 0; i < 3; ++i)
    {
        WCHAR text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(text), expected[i]) << i;
    }
    DestroyWindow(combo);
}

TEST(TheLanguageLibraryStrings, reachTheFoundationStringLoader)
{
    win::test::InitGui();
    LanguageModule lang{Texts};
    win::SetDefaultResourceModule(lang.module);
    UseLanguageLibraryStrings();
    EXPECT_EQ(std::u16string(LoadResourceString(nullptr, 102).GetText()), u"Medium");
    EXPECT_EQ(std::u16string(LoadResourceString(lang.module, 103).GetText()), u"Large");
    SetStringResourceLoader(nullptr);
    win::SetDefaultResourceModule(nullptr);
}

TEST(TheEnglishTexts, holdTheInvalidNameText)
{
    std::ifstream in(LUMIO_SOURCE_DIR "/Resources/1033/Foundation.lrc");
    std::stringstream source;
    source << in.rdbuf();
    win::test::InitGui();
    LanguageModule lang{source.str()};
    WCHAR text[256];
    EXPECT_GT(LoadStringW(lang.module, IDS_ERROR_INVALID_NAME, text, 256), 0);
}
} // namespace

} // namespace message_boxes_test
