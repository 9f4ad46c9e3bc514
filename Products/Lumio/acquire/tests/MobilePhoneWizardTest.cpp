// The phone photo wizard offscreen over a real phone folder: the folders
// chosen in the folder browser, the copy page's pass to its end, the finish
// page's count, the refusals of the welcome page, and going Back and on
// again without changes continuing the listing (run mode 2). Every page is
// rendered into the test artifacts.

#include "Products/Lumio/acquire/MobilePhoneWizard.h"

#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/MobilePhoneSync.h"
#include "Products/Lumio/acquire/tests/AcquireFixture.h"
#include "Products/Lumio/app/AppServices.h"

#include <utime.h>

namespace acquiretest
{
namespace
{
class PhoneWizard : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        phone = dir + "/phone";
        pictures = dir + "/pictures";
        for (int i = 1; i <= 5; ++i)
            MakeJpeg(phone + "/DCIM/100PHOTO/IMG_000" + std::to_string(i) + ".JPG", "32x24");
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(N(r.text));
            return boxAnswer;
        });
        win::SetCommonDialogAnswerer([this](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
            if (r.kind != win::CommonDialogKind::Folder || folders.empty())
                return false;
            a.paths = {W(folders.front())};
            folders.erase(folders.begin());
            return true;
        });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        AcquireTest::TearDown();
    }

    std::unique_ptr<CMobilePhoneSync> NewEngine()
    {
        CMobilePhoneSyncOptions o;
        o.productKey = kProductKeyPath;
        o.dataManager = catalog.get();
        return std::make_unique<CMobilePhoneSync>(o);
    }

    // Runs the wizard with `script` once it is up.
    static INT_PTR Run(CMobilePhoneWizardSheet& sheet, std::function<void()> script)
    {
        static std::function<void()> current;
        current = std::move(script);
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            current();
        });
        return sheet.DoModal();
    }
    static void Press(CWnd& page, int id)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page.m_hWnd, id)));
    }
    static bool ButtonOn(CPropertySheet& sheet, int id)
    {
        HWND button = ::GetDlgItem(sheet.m_hWnd, id);
        return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
    }
    static std::string Text(HWND page, int id)
    {
        WCHAR text[512] = {};
        ::GetWindowTextW(::GetDlgItem(page, id), text, 512);
        return N(text);
    }
    std::string AppText(UINT id) { return N(LoadAppString(id).GetString()); }

    std::string phone, pictures;
    std::vector<std::string> boxes, folders;
    int boxAnswer = IDOK;
};

// Welcome → copy → finish over five new pictures, then Back and on again.
TEST_F(PhoneWizard, copiesTheNewPhotosAndContinuesAfterBack)
{
    auto engine = NewEngine();
    CMobilePhoneWizardSheet sheet(nullptr, engine.get());
    folders = {phone, pictures};
    int runModeAfterBack = 0;
    const INT_PTR result = Run(sheet, [&] {
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.welcome; }));
        // The page's posted buttons: no folders yet, no Next.
        EXPECT_TRUE(win::test::PumpUntil([&] { return !ButtonOn(sheet, ID_WIZNEXT); }));
        EXPECT_EQ(::IsDlgButtonChecked(sheet.welcome.m_hWnd, CMobilePhoneWelcomePage::kDatedSubfolder), BST_CHECKED);
        Press(sheet.welcome, CMobilePhoneWelcomePage::kBrowseSource);
        Press(sheet.welcome, CMobilePhoneWelcomePage::kBrowseDestination);
        EXPECT_EQ(Text(sheet.welcome.m_hWnd, CMobilePhoneWelcomePage::kSourceText), phone);
        ASSERT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZNEXT); }));
        ::CheckDlgButton(sheet.welcome.m_hWnd, CMobilePhoneWelcomePage::kDatedSubfolder, BST_UNCHECKED);
        SaveRender(sheet.m_hWnd, "phone-wizard-welcome.png");
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.copy; }));
        // The pass runs to its end; Back and Next come back.
        ASSERT_TRUE(win::test::PumpUntil(
            [&] { return sheet.copy.ListedCount() == 5 && ButtonOn(sheet, ID_WIZNEXT) && !sheet.copy.Copying(); },
            60000));
        EXPECT_TRUE(ButtonOn(sheet, ID_WIZBACK));
        SaveRender(sheet.m_hWnd, "phone-wizard-copy.png");
        // Back and on again without changes: only what is still new, nothing.
        sheet.PressButton(PSBTN_BACK);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.welcome; }));
        ASSERT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZNEXT); }));
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.copy; }));
        runModeAfterBack = engine->runMode;
        ASSERT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZNEXT) && !sheet.copy.Copying(); }, 60000));
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.finish; }));
        // The finish page posts its buttons: wait for them, not for idle.
        EXPECT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZFINISH); }));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, IDCANCEL)));
        SaveRender(sheet.m_hWnd, "phone-wizard-finish.png");
        ::CheckDlgButton(sheet.finish.m_hWnd, CMobilePhoneFinishPage::kBrowse, BST_UNCHECKED);
        sheet.PressButton(PSBTN_FINISH);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(runModeAfterBack, kPhoneRunContinue);
    EXPECT_TRUE(boxes.empty());
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(fs::exists(pictures + "/DCIM/100PHOTO/IMG_000" + std::to_string(i) + ".JPG")) << i;
    EXPECT_EQ(engine->GetCopiedCount(), 5);
    EXPECT_FALSE(engine->browseAtEnd);
    engine.reset();
    // The settings the wizard left.
    auto again = NewEngine();
    EXPECT_EQ(again->sourceFolder, W(phone));
    EXPECT_EQ(again->destinationFolder, W(pictures));
    EXPECT_FALSE(again->datedSubfolder);
}

// Same, nested or missing folders and a destination that cannot be made
// keep the wizard on its first page with their texts.
TEST_F(PhoneWizard, theWelcomePageRefusesFoldersItCannotUse)
{
    WriteFile(dir + "/a-file", "x");
    struct Case
    {
        std::string source, destination;
        UINT text;
    } cases[] = {
        {phone, phone, 866},
        {phone, phone + "/DCIM/copies", 38},
        {dir + "/missing", pictures, 874},
        {phone, dir + "/a-file/pictures", 3001},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination);
        boxes.clear();
        auto engine = NewEngine();
        engine->sourceFolder = W(c.source);
        engine->destinationFolder = W(c.destination);
        CMobilePhoneWizardSheet sheet(nullptr, engine.get());
        const INT_PTR result = Run(sheet, [&] {
            ASSERT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZNEXT); }));
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return !boxes.empty(); }));
            win::test::PumpUntilIdle();
            EXPECT_EQ(sheet.GetActivePage(), &sheet.welcome);
            sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_NE(result, ID_WIZFINISH);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], AppText(c.text));
    }
}
} // namespace
} // namespace acquiretest
