#include "Common/foundation/AppWindowRoutines.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A language module with the texts the checks show, and the boxes they show.
class Checks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        win::RegisterStandardControls();
        dir = fs::temp_directory_path() / ("checks_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "s.lrc") << "string 1110 \"not a number\"\nstring 1118 \"empty\"\n"
                                        "string 1119 \"bad character\"\nstring 604 \"dots\"\n"
                                        "string 1109 \"New name\"\n";
        std::string error;
        auto data = win::CompileResourceFile((dir / "s.lrc").string(), error);
        ASSERT_EQ(error, "");
        {
            std::ofstream out((dir / "s.lrs").string(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        module = win::LoadResourceModule((dir / "s.lrs").string());
        ASSERT_NE(module, nullptr);
        owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            shown.push_back(r.text);
            captions.push_back(r.caption);
            icons.push_back(r.type & MB_ICONMASK);
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        if (owner)
            DestroyWindow(owner);
        if (module)
            win::FreeResourceModule(module);
        fs::remove_all(dir);
    }
    fs::path dir;
    HINSTANCE module = nullptr;
    HWND owner = nullptr;
    std::vector<std::u16string> shown, captions;
    std::vector<UINT> icons;
};
} // namespace

TEST_F(Checks, numbersArePlainDecimals)
{
    struct Case
    {
        const char16_t* text;
        int result;
    };
    const Case cases[] = {{u"-12.5", 1}, {u"+", 1}, {u"", 1}, {u"42", 1}, {u".5", 1},
                          {u"1.2.3", 0}, {u"1e5", 0}, {u"--1", 0}, {u"1-", 0}, {u" 1", 0}};
    for (const auto& c : cases)
    {
        shown.clear();
        EXPECT_EQ(ValidateNumber(module, owner, u"Width", c.text), c.result)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(shown.size(), c.result ? 0u : 1u);
    }
    EXPECT_EQ(shown.back(), u"not a number");
    EXPECT_EQ(captions.back(), u"Width");
    EXPECT_EQ(icons.back(), static_cast<UINT>(MB_ICONEXCLAMATION));
    shown.clear();
    EXPECT_EQ(ValidateNumber(module, nullptr, u"Width", u"x"), 0); // no owner: no box
    EXPECT_TRUE(shown.empty());
}

TEST_F(Checks, fileNamesAreRefusedWithTheRightText)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* message; // null: accepted
    };
    const Case cases[] = {
        {u"  ", u"empty"},        {u"", u"empty"},          {u"a:b", u"bad character"},
        {u"..", u"dots"},         {u" . ", u"dots"},        {u" holiday", nullptr},
        {u"x|y", u"bad character"}, {u"photo.jpg", nullptr}, {u"a\\b", u"bad character"},
    };
    for (const auto& c : cases)
    {
        shown.clear();
        EXPECT_EQ(ValidateFileName(module, owner, c.name, u"Rename"), c.message ? 0 : 1);
        if (c.message)
        {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.message);
        }
        else
            EXPECT_TRUE(shown.empty());
    }
    shown.clear();
    captions.clear();
    EXPECT_EQ(ValidateFileNameDefault(module, owner, u"a?"), 0);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], u"New name");
    EXPECT_EQ(ValidateFileName(module, nullptr, u"a?", u"Rename"), 0);
    EXPECT_EQ(shown.size(), 1u); // no owner: refused without a box
}

TEST(RetriedPosting, postsOnceOnSuccessAndGivesUpAfterTheAttempts)
{
    win::test::InitGui();
    win::RegisterStandardControls();
    HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const UINT WM_RETRY = WM_APP + 3;
    EXPECT_TRUE(PostMessageRetry(w, WM_RETRY, 1, 2, 3));
    MSG m;
    int count = 0;
    while (PeekMessageW(&m, w, WM_RETRY, WM_RETRY, PM_REMOVE))
        ++count;
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(PostMessageRetry(reinterpret_cast<HWND>(0x5151), WM_RETRY, 0, 0, 3)); // no such window
    EXPECT_EQ(PostMessageRetry(w, WM_RETRY, 0, 0, 0), 0);
    EXPECT_EQ(PostMessageRetry(w, WM_RETRY, 0, 0, -2), -2);
    EXPECT_FALSE(PeekMessageW(&m, w, WM_RETRY, WM_RETRY, PM_REMOVE));
    DestroyWindow(w);
}

TEST(WindowRaising, showsTheWindowOnTop)
{
    win::test::InitGui();
    win::RegisterStandardControls();
    HWND below = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    HWND raised = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RaiseWindow(raised);
    EXPECT_TRUE(IsWindowVisible(raised));
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), raised);
    DestroyWindow(raised);
    DestroyWindow(below);
}

TEST(TheWaitCursor, isShownWhileItLivesAndThenTheOneBefore)
{
    win::test::InitGui();
    HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    SetCursor(cross);
    {
        ScopedWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
        wait.Set(0);
        EXPECT_EQ(GetCursor(), cross);
        wait.Set(1);
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), cross);
    SetCursor(nullptr);
    {
        ScopedWaitCursor wait;
    }
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW)); // none before: the arrow
}
