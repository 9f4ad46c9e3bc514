// The develop page on the real edit engine and an edit view, offscreen, on
// a goexif camera JPEG: the fixture the page's and the groups' tests share.
#pragma once

#include "Products/Lumio/edit/developmode/DevelopModeGroup.h"
#include "Products/Lumio/edit/developmode/DevelopExposureGroup.h"
#include "Products/Lumio/edit/developmode/DevelopKeyboard.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/tests/EditEngineSupport.h"
#include "Products/Lumio/edit/tests/EditTestSupport.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"

#include <cstdlib>
#include <memory>

namespace develop_page_test
{
using namespace edittest;

// The DIB factory has to be there before a fixture loads a picture and has to outlast the last
// one. A global environment runs around all the tests of the program, not around each.
class FactoryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CreateDIBFactory(); }
    void TearDown() override { DestroyDIBFactory(); }
};
// Once in the program, whichever test file includes this.
inline const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FactoryEnvironment);

namespace
{

// Gives back what the command prints to standard output. The exit status is dropped, and a pipe
// that does not open gives the same empty string as a command that prints nothing.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        ::pclose(f);
    }
    // Line ends go from the end alone, so that a one-row answer equals a plain literal; those
    // between rows stay.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string N(const CString& s)
{
    std::string out;
    for (WCHAR c : std::u16string(s.GetString()))
        out += c < 128 ? char(c) : '?';
    return out;
}

// Compares pixels row by row through GetScanLine and leaves out any padding after them: at 24 bits
// a 320 pixel row is 960 bytes. Two null pictures do not count as the same.
bool SameBytes(const CDIBPtr& a, const CDIBPtr& b)
{
    if (a.IsNull() || b.IsNull() || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitCount() != b->GetBitCount())
        return false;
    const size_t row = size_t(a->GetWidth()) * size_t(a->GetBitCount() / 8);
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), row) != 0)
            return false;
    return true;
}
} // namespace

class TheDevelopPage : public EditUiTest
{
protected:
    int HostWidth() const override { return 900; }
    int HostHeight() const override { return 700; }
    void SetUp() override
    {
        EditUiTest::SetUp();
        registryDir = folder + "/reg";
        std::filesystem::create_directories(registryDir);
        ::setenv("LUMIO_REGISTRY_DIR", registryDir.c_str(), 1);
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{260, 0, 860, 450}, &host, 100));
        // The "!" makes convert ignore the aspect ratio, so the picture is exactly 320 x 240; the
        // crop test's numbers rest on that.
        photo = LoadWithConvert(kLensInfo, folder, "-resize 320x240!");
        ASSERT_FALSE(photo.IsNull());
        viewer.original = photo;
        ASSERT_TRUE(engine.Init({.host = &viewer, .view = &view}));
        engine.SetSource(photo, CDIBPtr());
        // The maker has to be registered before OpenPanelGroup asks the engine for "DEVELOP" by
        // name; TearDown takes it out again.
        RegisterDevelopModeGroup();
        win::test::UseTestClock();
        engine.OpenPanelGroup(u"DEVELOP", -1, 0, 1);
        group = CDevelopModeGroup::FromEngine(engine);
        ASSERT_NE(group, nullptr);
        CWnd* window = nullptr;
        ASSERT_EQ(group->CreateFilterWindow(&host, &window, 1), 1);
        page = &group->GetPage();
        ::MoveWindow(page->m_hWnd, 0, 0, 250, 650, TRUE);
        page->ShowWindow(SW_SHOW);
        // HandleKey answers only while the page counts as the foreground window, which an
        // offscreen test has to claim.
        page->SetForegroundTest(1);
        engine.DevelopModePrepareForNewImage(false, u"", photo->GetWidth(), photo->GetHeight());
        Settle();
        exposure = static_cast<CDevelopTuneTab*>(page->GetTab(CDevelopPage::kTabTune))->GetExposureGroup();
        ASSERT_NE(exposure, nullptr);
        ASSERT_NE(exposure->m_hWnd, nullptr);
    }
    void TearDown() override
    {
        // The engine closes while the view's window still exists.
        engine.Close(false);
        CEditMgr::SetGroupMaker(u"DEVELOP", nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        view.DestroyWindow();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        EditUiTest::TearDown();
    }
    // The engine's timers due in the next `ms` run, and every message posted.
    void Wait(int ms)
    {
        // Single milliseconds, so that a timer started while another is handled can still fall due
        // within the same wait.
        for (int i = 0; i < ms; ++i)
        {
            win::test::AdvanceClock(1);
            win::test::PumpUntilIdle();
        }
    }
    // The order matters: the timers run first and may start background work, then that work is
    // waited for, then the messages it posted are handled.
    void Settle()
    {
        Wait(60);
        page->GetBackground().Wait(INFINITE);
        win::test::PumpUntilIdle();
    }
    // A user's move of the exposure group's slider to `position`.
    void MoveSlider(UINT id, int position)
    {
        CFancySlider& slider = exposure->GetSlider(id);
        slider.SetPos(position);
        ::SendMessageW(exposure->m_hWnd, kFancySliderChanged, reinterpret_cast<WPARAM>(slider.m_hWnd), 0);
    }
    // The condition stands inside a double-quoted shell argument, so it takes single quotes for
    // its strings. A single backslash before a letter passes through the shell unchanged.
    std::string Registry(const std::string& where)
    {
        return Shell("sqlite3 '" + registryDir + "/registry.db' \"select key || '|' || value || '|' || type from registry where " +
                     where + "\"");
    }
    std::string RegistryData(const std::string& where)
    {
        return Shell("sqlite3 '" + registryDir + "/registry.db' \"select data from registry where " + where + "\"");
    }

    std::string registryDir;
    CEditDIBView view;
    CRecordingHost viewer;
    // Declared after the view and the host it points to, and so destroyed before them.
    CEditMgr engine;
    CDIBPtr photo;
    // These three are borrowed: they are found through the engine in SetUp and not used after it
    // closes.
    CDevelopModeGroup* group = nullptr;
    CDevelopPage* page = nullptr;
    CDevelopExposureGroup* exposure = nullptr;
};

} // namespace develop_page_test
