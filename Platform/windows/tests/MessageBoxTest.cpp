#include "Support.h"

#include "Platform/windows/MessageBox.h"

namespace message_box_test {

using namespace support;

namespace
{
class AMessageBox : public WindowTest
{
protected:
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        WindowTest::TearDown();
    }
};
} // namespace

TEST_F(AMessageBox, isAnsweredByTheTestHookWithTheOwnerDisabled)
{
    HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    win::MessageBoxRequest seen{};
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        seen = r;
        return IDNO;
    });
    EXPECT_EQ(MessageBoxW(owner, u"Delete the picture?", u"Lumio", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seen.owner, owner);
    EXPECT_EQ(seen.text, u"Delete the picture?");
    EXPECT_EQ(seen.caption, u"Lumio");
    EXPECT_EQ(seen.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(AMessageBox, answerNotAmongItsButtonsGivesTheDefaultButton)
{
    struct Case
    {
        UINT type;
        int answer;
        int result;
    };
    const Case cases[] = {
        {MB_OK, IDYES, IDOK},
        {MB_OKCANCEL, IDCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDOK, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDRETRY, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, IDOK, IDABORT}, // no fourth button: the first
        {MB_RETRYCANCEL, IDRETRY, IDRETRY},
        {MB_CANCELTRYCONTINUE, IDCONTINUE, IDCONTINUE},
    };
    for (const auto& c : cases)
    {
        win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) { return c.answer; });
        EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Lumio", c.type), c.result) << std::hex << c.type;
    }
}

TEST_F(AMessageBox, refusesAnUnknownButtonSet)
{
    win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDOK; });
    EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Lumio", 0x0000000F), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(AMessageBox, withoutTheHookRunsAModalLoopEndedByTheKeyboard)
{
    HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    struct Case
    {
        UINT type;
        std::vector<int> keys;
        int result;
    };
    const Case cases[] = {
        {MB_YESNO, {VK_RETURN}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES}, // no way out but the buttons
    };
    for (const auto& c : cases)
    {
        bool ownerEnabledInside = true;
        // Keys arrive from a timer while the box's own loop runs.
        win::test::UseRealClock();
        static std::vector<int> pending;
        static HWND ownerHandle;
        static bool* enabledFlag;
        pending = c.keys;
        ownerHandle = owner;
        enabledFlag = &ownerEnabledInside;
        UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
            *enabledFlag = IsWindowEnabled(ownerHandle) != 0;
            if (pending.empty())
                return;
            win::test::KeyDown(pending.front());
            win::test::KeyUp(pending.front());
            pending.erase(pending.begin());
        });
        EXPECT_EQ(MessageBoxW(owner, u"Keep the changes?", u"Lumio", c.type), c.result) << std::hex << c.type;
        KillTimer(nullptr, timer);
        EXPECT_FALSE(ownerEnabledInside);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), owner);
    }
}

} // namespace message_box_test
