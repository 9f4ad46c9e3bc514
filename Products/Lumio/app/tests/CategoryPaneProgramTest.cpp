// The built Lumio12 on a folder: the browser docks the category pane, whose
// tree shows the catalog's headings as coloured bands (rendered to
// test-artifacts/category-pane-program.png).
#include "ShellTestSupport.h"

#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"

#include <algorithm>
#include <map>
#include <vector>

namespace category_pane_program_test {

using namespace shelltest;

namespace
{
constexpr int kCategoriesPane = 2002;
constexpr UINT kNewCategory = 2083;
constexpr int kNameEdit = 3536;

class ACategoryPaneInTheProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1");
        program = ProgramFolder("program");
        Put("pics/note.txt", "a file");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    std::string program;
};
} // namespace

TEST_F(ACategoryPaneInTheProgram, isDockedInTheBrowserWithItsHeadings)
{
    const pid_t first = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                   !Running(first);
        },
        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr);
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND pane = win::GetRemoteDlgItem(window, kCategoriesPane);
            tree = pane ? win::GetRemoteChildOfClass(pane, u"SysTreeView32") : nullptr;
            return tree != nullptr || !Running(first);
        },
        kProcessHangGuardMs))
        << "no category tree in the pane";
    ASSERT_NE(tree, nullptr);
    WCHAR text[64] = {};
    GetWindowTextW(tree, text, 64);
    EXPECT_EQ(std::u16string(text), u"Categories");
    // Three headings (categories, ratings, special items): rows whose middle
    // stretch is one colour that is not the tree's white.
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-pane-program.png";
    int bands = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(tree, png))
                return false;
            const win::test::Image shot = win::test::LoadPng(png);
            if (shot.width < 120 || shot.height < 60)
                return false;
            bands = 0;
            bool inBand = false;
            for (int y = 0; y < shot.height; ++y)
            {
                const COLORREF c = shot.At(shot.width / 2, y);
                bool uniform = c != RGB(255, 255, 255);
                for (int x = shot.width / 2; uniform && x < shot.width - 8; x += 4)
                    uniform = shot.At(x, y) == c;
                if (uniform && !inBand)
                    ++bands;
                inBand = uniform;
            }
            return bands >= 3;
        },
        kProcessHangGuardMs))
        << bands << " bands in " << png;

    // Command 2083 opens the create dialog; the name typed there becomes a
    // new category root in the catalog.
    HWND pane = win::GetRemoteDlgItem(window, kCategoriesPane);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(PostMessageW(pane, WM_COMMAND, kNewCategory, 0));
    namespace input = win::test::input;
    const input::RemoteWindowInfo dialog =
        input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"New Category"; });
    ASSERT_NE(dialog.hwnd, nullptr) << "no create dialog";
    HWND name = win::GetRemoteDlgItem(dialog.hwnd, kNameEdit);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        WCHAR typed[64] = {};
        GetWindowTextW(name, typed, 64);
        return std::u16string(typed) == u"New Category";
    }, kProcessHangGuardMs)) << "the default name";
    ASSERT_TRUE(input::TypeKeys(name, u"Harbour walks"));
    ASSERT_TRUE(WaitFor([&] {
        WCHAR typed[64] = {};
        GetWindowTextW(name, typed, 64);
        return std::u16string(typed) == u"Harbour walks";
    }, kProcessHangGuardMs)) << "the typed name replaces the selected default";
    const std::string dialogPng = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-create-program.png";
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, dialogPng));
    ASSERT_TRUE(input::KeyClick(name, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.hwnd); }, kProcessHangGuardMs)) << "the dialog stays open";
    EXPECT_TRUE(win::RenderRemoteWindow(tree, png));

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_NE(Wait(first), -1);
    EXPECT_EQ(CrashDetected(), 0u);
    // The catalog the program kept holds the new root.
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(W(root + "/data/Vor Systems/Catalogs/120/Default").c_str(), CDBConnectionCore::ACCESS_READ_ONLY),
              DB_OK);
    CollectionClass<CDBCategoryRootRec> roots;
    ASSERT_EQ(core.GetCategoryInterface()->GetCategoryRootList(&roots), DB_OK);
    std::vector<std::u16string> names;
    for (const CDBCategoryRootRec* r : roots.Items())
        names.emplace_back(r->NAME.GetString());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Harbour walks"), names.end());
}
} // namespace category_pane_program_test
