// The real Lumio12 with its batch wizard, for the end-to-end runs: a fixture
// that starts the program offscreen on the test's folder "pics", opens
// Tools > Batch Process (Alt+T, B) on the list's whole selection and hands
// back the wizard's window; the last used profile it opens with; clicks,
// typing and texts of the program's windows; the main page's operation rows
// chosen by a click and their ticks read from the list's render.
#pragma once

#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"

#include <functional>

namespace batchprogramtest
{
using namespace tooltest;
namespace input = win::test::input;

// The list's first picture, where a click selects it.
inline constexpr POINT kFirstCell{56, 48};

class BatchWizardProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        // The program leaves the batch process (feature 38) off; its tests turn it on.
        Set("LUMIO_TEST_FEATURES", "38");
    }
    void TearDown() override
    {
        // A failure can leave the wizard open, and the program refuses the
        // tray's Exit while it is: Cancel closes it first.
        if (pid > 0 && Running(pid) && openWizard && IsWindow(openWizard))
        {
            // The finish page hides Cancel: Finish closes the wizard there.
            const bool cancelShows = InfoOf(win::GetRemoteDlgItem(openWizard, IDCANCEL)).visible;
            EXPECT_TRUE(Click(openWizard, cancelShows ? IDCANCEL : ID_WIZFINISH));
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(openWizard) || !Running(pid); }, kProcessHangGuardMs));
        }
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
    }

    // Saves the profile `edit` sets up under `name`, its words in the
    // program's language as the program writes them, and makes it the one
    // the wizard opens with. False when it could not be saved.
    bool SaveLastUsedProfile(const char16_t* name, const std::function<void(CBatchProfile&)>& edit)
    {
        const HINSTANCE previousTexts = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(AfxGetResourceHandle());
        SetStringResourceLoader(&LoadStringW);
        bool saved = false;
        {
            BatchProfileManager profiles;
            profiles.ResetCurrentProfile();
            if (CBatchProfile* profile = profiles.GetCurrentProfile())
            {
                edit(*profile);
                saved = profiles.SaveCurrentProfile(name);
            }
        }
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previousTexts);
        CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\BatchProcessor")
            .SetString(u"LastUsedProfile", name);
        return saved;
    }

    // Starts the program on "pics", selects every picture of its list and
    // chooses Tools > Batch Process: the wizard's window once it shows, or
    // null (a failure is recorded).
    HWND OpenBatchWizard()
    {
        pid = Launch(program, {Path("pics")});
        EXPECT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                                         !Running(pid); },
                            kProcessHangGuardMs));
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                            kProcessHangGuardMs));
        const HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
        EXPECT_NE(list, nullptr);
        if (!list || !input::MouseClick(list, kFirstCell) || !input::KeyClick(list, 'A', input::kControl) ||
            !input::KeyClick(list, 'T', input::kAlt))
            return nullptr;
        const auto menus = [&] {
            return input::ShownRemoteWindows(window,
                                             [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
        };
        if (!WaitFor([&] { return !menus().empty(); }) || !input::KeyClick(menus().front().hwnd, 'B'))
            return nullptr;
        const std::u16string caption = batchtools::ToolText(CBatchProcessWizard::kCaption);
        openWizard =
            input::WaitForRemoteWindow(
                window, [&](const input::RemoteWindowInfo& w) { return w.className == u"#32770" && w.text == caption; },
                kProcessHangGuardMs)
                .hwnd;
        EXPECT_NE(openWizard, nullptr) << JournalText();
        return openWizard;
    }

    // A click into the middle of a window of the program.
    bool ClickMiddle(HWND control)
    {
        RECT r{};
        if (!control || !win::GetRemoteWindowRect(control, &r))
            return false;
        return input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
    }
    bool Click(HWND dialog, int id) { return ClickMiddle(win::GetRemoteDlgItem(dialog, id)); }
    // A button of the wizard's sheet (Next, Finish ...) clicked once it
    // shows and may be pressed, as a user sees it. A page sets the sheet's
    // buttons by a posted message, so a page can show before they do: the
    // finish page shows its counts while Next still stands where Finish
    // will, and a click there then does nothing.
    bool ClickWizardButton(HWND wizard, int id)
    {
        const HWND button = win::GetRemoteDlgItem(wizard, id);
        if (!button || !WaitFor([&] {
                const input::RemoteWindowInfo info = InfoOf(button);
                return info.visible && info.enabled;
            }, kProcessHangGuardMs))
            return false;
        return ClickMiddle(button);
    }

    // The shown window of the wizard with that control id (and, when given,
    // that parent: an operation page's ids repeat the main page's).
    static HWND ShownControl(HWND wizard, int id, HWND parent = nullptr)
    {
        const auto found = input::ShownRemoteWindows(wizard, [&](const input::RemoteWindowInfo& w) {
            return w.id == id && (!parent || w.parent == parent);
        });
        return found.empty() ? nullptr : found.front().hwnd;
    }
    HWND WaitShownControl(HWND wizard, int id, HWND parent = nullptr)
    {
        HWND found = nullptr;
        WaitFor([&] { return (found = ShownControl(wizard, id, parent)) != nullptr; }, kProcessHangGuardMs);
        return found;
    }
    // What the program tells of one of its windows (parent, enabled ...).
    static input::RemoteWindowInfo InfoOf(HWND window)
    {
        for (const auto& w : input::ListRemoteWindows(window))
            if (w.hwnd == window)
                return w;
        return {};
    }
    static HWND ParentOf(HWND window) { return InfoOf(window).parent; }
    // The main page's row of an operation type chosen by a click, as a user
    // does: the first row (the source) is clicked, and the band the
    // selection paints in the list's render gives the rows' height.
    bool ChooseOperationRow(HWND wizard, int type)
    {
        const HWND list = ShownControl(wizard, CBatchProcessMainPage::kOperationList);
        constexpr int kProbeX = 150, kFirstRowY = 8;
        if (!list || !input::MouseClick(list, POINT{kProbeX, kFirstRowY}))
            return false;
        int top = -1, bottom = -1;
        if (!WaitFor([&] { return HighlightBand(list, top, bottom) && top < kFirstRowY && bottom >= kFirstRowY; },
                     kProcessHangGuardMs))
            return false;
        firstRowTop = top;
        rowHeight = bottom - top + 1;
        return input::MouseClick(list, POINT{kProbeX, top + (type + 1) * rowHeight + rowHeight / 2});
    }
    // Waits until the type's row shows the tick in its box (left of its
    // text): the page's change reached the operation's settings.
    bool OperationRowTicked(HWND wizard, int type)
    {
        const HWND list = ShownControl(wizard, CBatchProcessMainPage::kOperationList);
        const std::string png = Artifact("batch-wizard-program-row.png");
        constexpr int kBoxEnd = 40;
        return list && rowHeight > 0 && WaitFor([&] {
                   if (!win::RenderRemoteWindow(list, png))
                       return false;
                   const win::test::Image image = win::test::LoadPng(png);
                   const int top = firstRowTop + (type + 1) * rowHeight;
                   for (int y = top; y < top + rowHeight && y < image.height; ++y)
                       for (int x = 0; x < kBoxEnd && x < image.width; ++x)
                           if (image.At(x, y) == RGB(0, 0, 0))
                               return true;
                   return false;
               }, kProcessHangGuardMs);
    }
    // A drop-down list's item by its index, with the keys.
    bool ChooseItem(HWND combo, int index)
    {
        if (!ClickMiddle(combo) || !input::KeyClick(combo, VK_HOME))
            return false;
        for (int i = 0; i < index; ++i)
            if (!input::KeyClick(combo, VK_DOWN))
                return false;
        return input::KeyClick(combo, VK_RETURN);
    }
    // An edit's (or an editable combo box's) whole text selected and typed
    // over, as a user does.
    bool TypeOver(HWND edit, const std::u16string& text)
    {
        return ClickMiddle(edit) && input::KeyClick(edit, VK_END) && input::KeyClick(edit, VK_HOME, input::kShift) &&
               input::TypeKeys(edit, text);
    }
    // The rows of the operation list's render in the highlight colour (the
    // selected row of the focused list).
    bool HighlightBand(HWND list, int& top, int& bottom)
    {
        const std::string png = Artifact("batch-wizard-program-list.png");
        if (!win::RenderRemoteWindow(list, png))
            return false;
        const win::test::Image image = win::test::LoadPng(png);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const int probe = image.width * 3 / 4;
        top = bottom = -1;
        for (int y = 0; y < image.height; ++y)
            if (image.At(probe, y) == highlight)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return top >= 0;
    }
    int firstRowTop = 0, rowHeight = 0;
    // The sheet's page of that index (its child IDC_PROPSHEET_FIRST_PAGE +
    // index) once it is made and holds that control.
    HWND PageWith(HWND wizard, int index, int control)
    {
        HWND page = nullptr;
        WaitFor([&] {
            page = win::GetRemoteDlgItem(wizard, IDC_PROPSHEET_FIRST_PAGE + index);
            return page && win::GetRemoteDlgItem(page, control) != nullptr;
        },
                kProcessHangGuardMs);
        return page && win::GetRemoteDlgItem(page, control) ? page : nullptr;
    }
    static std::u16string RemoteText(HWND window)
    {
        WCHAR text[512] = {};
        if (window)
            GetWindowTextW(window, text, 512);
        return text;
    }

    pid_t pid = 0;
    HWND window = nullptr;
    HWND openWizard = nullptr; // the last one OpenBatchWizard opened
};
} // namespace batchprogramtest
