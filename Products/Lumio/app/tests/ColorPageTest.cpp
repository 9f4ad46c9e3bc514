// The colour-management page, in the Options dialog and on its own, over the
// profiles of the colour directory (icc-profiles-free, colord-data,
// libgs-common).
#include "OptionsDialogSupport.h"

#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsColorMgtDlg.h"

#include <algorithm>
#include <cwctype>
#include <set>

namespace color_page_test {

namespace
{
using namespace optionstest;
using Page = COptionsColorMgtDlg;
const std::string kColorDirectory = "/usr/share/color/icc";

CString ListText(CWnd* page, int list, int item)
{
    const int length = int(page->SendDlgItemMessage(list, CB_GETLBTEXTLEN, WPARAM(item)));
    std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
    page->SendDlgItemMessage(list, CB_GETLBTEXT, WPARAM(item), reinterpret_cast<LPARAM>(text.data()));
    return CString(text.c_str());
}

bool Enabled(CWnd* page, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)) != FALSE;
}

// Whether a is before b when case is folded as CompareNoCase folds it.
bool NoCaseLess(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) < 0;
}

class ColorPage : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(CLumioColorManager::kColorManagementFeature, 1);
        SetColorManagementSink([this](const ColorManagementSettings& s) { handed.push_back(s); });
    }
    void TearDown() override
    {
        SetColorManagementSink(nullptr);
        OptionsDialogTest::TearDown();
    }
    INT_PTR Run(const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script)
    {
        COptions store(kProductKeyPath);
        ScriptedOptionsDlg dialog(&store, 1, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(Page::IDD)); });
        dialog.onlyPages = {Page::IDD};
        dialog.SetStartPage(Page::IDD);
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        return result;
    }
    void Store(const std::function<void(CColorMgtOptions&)>& change)
    {
        COptions writer(kProductKeyPath);
        auto group = writer.GetColorMgtOptions();
        change(*group.Get());
        group.Get()->Save();
    }
    std::vector<ColorManagementSettings> handed;
    DWORD changeFlags = 0;
};

TEST_F(ColorPage, listsEveryProfileOfTheColourDirectoryInCaseInsensitiveOrderWithTheLastSrgbAsDefault)
{
    // The profiles as find(1) sees them, names inside the directory.
    std::set<std::string> expected;
    std::istringstream found(RunCommand("cd " + kColorDirectory + " && find . -type f \\( -iname '*.icc' -o -iname '*.icm' \\) | cut -c3-"));
    for (std::string line; std::getline(found, line);)
        expected.insert(line);
    ASSERT_GT(expected.size(), 40u);
    ASSERT_TRUE(expected.count("ghostscript/ps_rgb.icc")) << "libgs-common";

    Run([&](ScriptedOptionsDlg& d, CWnd* page) {
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_hWnd, nullptr);
        for (int list : {Page::kInputList, Page::kMonitorList, Page::kPrinterList, Page::kProofList})
        {
            const int count = int(page->SendDlgItemMessage(list, CB_GETCOUNT));
            ASSERT_EQ(size_t(count), expected.size()) << list;
            std::set<std::string> shown;
            for (int i = 0; i < count; ++i)
            {
                shown.insert(ListText(page, list, i).ToUtf8());
                if (i > 0)
                {
                    EXPECT_FALSE(NoCaseLess(ListText(page, list, i), ListText(page, list, i - 1))) << i;
                }
            }
            EXPECT_EQ(shown, expected);
            // The last name beginning with "sRGB" is the default of every list.
            CString lastSrgb;
            for (int i = 0; i < count; ++i)
                if (ListText(page, list, i).Left(4) == CString(u"sRGB"))
                    lastSrgb = ListText(page, list, i);
            EXPECT_EQ(lastSrgb, CString(u"sRGB.icc"));
            EXPECT_EQ(ListText(page, list, int(page->SendDlgItemMessage(list, CB_GETCURSEL))), lastSrgb);
        }
        EXPECT_EQ(int(page->SendDlgItemMessage(Page::kBasicIntentList, CB_GETCURSEL)), 0);
        EXPECT_EQ(int(page->SendDlgItemMessage(Page::kProofIntentList, CB_GETCURSEL)), 1);
        d.SavePicture("options-colour-management");
        d.Command(IDCANCEL);
    });
}

TEST_F(ColorPage, enablesItsControlsWithColourManagementAndTheProofControlsOnlyWhenProofing)
{
    Run([&](ScriptedOptionsDlg& d, CWnd* page) {
        const int others[] = {Page::kPreview, Page::kUseEmbedded, Page::kInputList, Page::kMonitorList,
                              Page::kPrinterList, Page::kBasicIntentList, Page::kBasicMode, Page::kProofMode};
        const int proof[] = {Page::kProofList, Page::kProofIntentList, Page::kProofLabel, Page::kProofIntentLabel};
        EXPECT_TRUE(Enabled(page, Page::kEnable));
        for (int id : others)
            EXPECT_FALSE(Enabled(page, id)) << id;
        for (int id : proof)
            EXPECT_FALSE(Enabled(page, id)) << id;
        page->CheckDlgButton(Page::kEnable, BST_CHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::kEnable, BN_CLICKED), 0);
        for (int id : others)
            EXPECT_TRUE(Enabled(page, id)) << id;
        for (int id : proof)
            EXPECT_FALSE(Enabled(page, id)) << "basic mode " << id;
        page->CheckDlgButton(Page::kBasicMode, BST_UNCHECKED);
        page->CheckDlgButton(Page::kProofMode, BST_CHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::kProofMode, BN_CLICKED), 0);
        for (int id : proof)
            EXPECT_TRUE(Enabled(page, id)) << "proofing " << id;
        d.SavePicture("options-colour-management-proofing");
        d.Command(IDCANCEL);
    });
}

TEST_F(ColorPage, handsTheSettingsOnOnlyWhenAValueTheEngineUsesChanged)
{
    // Every profile stored as the list shows it, so that only the changes of a case differ.
    Store([](CColorMgtOptions& o) {
        o.enabled = 1;
        o.enabledPreview = 1;
        o.inputProfile = o.monitorProfile = o.printerProfile = o.proofProfile = u"/usr/share/color/icc/sRGB.icc";
    });
    struct Case
    {
        const char* what;
        int list;
        const char16_t* choose; // the list entry to select
        DWORD flags;
        bool handed;
        const char* value;
    };
    const Case cases[] = {
        {"the proof profile", Page::kProofList, u"colord/ProPhotoRGB.icc", OCF_COLOR_MANAGEMENT, false, "ColorMgt-ProofProfile"},
        {"the printer profile", Page::kPrinterList, u"ghostscript/default_cmyk.icc", OCF_COLOR_MANAGEMENT, false, "ColorMgt-PrinterProfile"},
        {"the input profile", Page::kInputList, u"compatibleWithAdobeRGB1998.icc", OCF_COLOR_MANAGEMENT | OCF_COLOR_PROFILES, true, "ColorMgt-InputProfile"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, CWnd* page) {
                      const LRESULT item = page->SendDlgItemMessage(c.list, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                                    reinterpret_cast<LPARAM>(c.choose));
                      ASSERT_NE(item, CB_ERR) << c.what;
                      page->SendDlgItemMessage(c.list, CB_SETCURSEL, WPARAM(item));
                      handed.clear(); // the group hands its settings over when it loads, too
                      d.Command(IDOK);
                  }),
                  IDOK)
            << c.what;
        EXPECT_EQ(changeFlags, c.flags) << c.what;
        EXPECT_EQ(handed.size(), c.handed ? 1u : 0u) << c.what;
        // A profile value is always a full path inside the colour directory.
        EXPECT_EQ(Find(kProductKeyPath, c.value).hex,
                  TextHex(win32::Utf8ToUtf16(kColorDirectory + "/" + CString(c.choose).ToUtf8())))
            << c.what;
    }
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed[0].inputProfile, CString(u"/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"));
    EXPECT_EQ(handed[0].enabled, 1);

    // Changing only the proofing mode: bit 17 alone.
    Run([&](ScriptedOptionsDlg& d, CWnd* page) {
        page->CheckDlgButton(Page::kBasicMode, BST_UNCHECKED);
        page->CheckDlgButton(Page::kProofMode, BST_CHECKED);
        handed.clear();
        d.Command(IDOK);
    });
    EXPECT_EQ(changeFlags, DWORD(OCF_COLOR_MANAGEMENT));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(Find(kProductKeyPath, "ColorMgt-Proof").hex, DwordHex(1));
}

TEST_F(ColorPage, describesEachProfileInSixLinesAndListsThemAllSeparatedByEmptyLines)
{
    CString info;
    COptionsColorMgtDlg::BuildProfileInfo(u"/usr/share/color/icc/ghostscript/ps_rgb.icc", info);
    const CString expected = CString(u"File:\t\t/usr/share/color/icc/ghostscript/ps_rgb.icc\r\n") +
                             u"Device:\t\tArtifex PS RGB Profile\r\nDescription:\tArtifex PS RGB Profile\r\n" +
                             u"Rendering intent:\t\tPerceptual\r\nDevice class:\t\tDisplay device\r\nColour space:\tRGB";
    EXPECT_EQ(info, expected);
    COptionsColorMgtDlg::BuildProfileInfo(u"/nowhere/none.icc", info);
    EXPECT_TRUE(info.IsEmpty());

    Run([&](ScriptedOptionsDlg& d, CWnd* page) {
        auto* colour = static_cast<COptionsColorMgtDlg*>(page);
        const CString text = colour->ProfileListText();
        EXPECT_EQ(text.Left(43), CString(u"Colour directory:\r\n/usr/share/color/icc\r\n\r\n"));
        int blocks = 0;
        for (int at = 0; (at = text.Find(u"\r\n\r\nFile:", at)) >= 0; ++at)
            ++blocks;
        EXPECT_EQ(blocks, int(colour->GetProfilePaths().GetSize()) - 1 + 1); // after the heading, one per profile
        EXPECT_EQ(text.Right(4), CString(u"\r\n\r\n"));
        // The tooltip of the input list describes the selected profile, tabs made blanks.
        EXPECT_EQ(colour->GetTooltipText(0).Find(u'\t'), -1);
        EXPECT_GE(colour->GetTooltipText(0).Find(u"sRGB.icc"), 0);
        // The window of all descriptions shows the same text.
        std::u16string shown;
        d.PostStep([&] {
            HWND window = ::GetActiveWindow();
            ASSERT_NE(window, d.m_hWnd);
            win::test::PumpUntilIdle();
            win::test::SavePng(win::test::RenderWindow(window),
                               std::string(LUMIO_BINARY_DIR) + "/app-pictures/options-colour-profiles.png");
            const int length = ::GetWindowTextLengthW(::GetDlgItem(window, CColorProfileListDlg::kText));
            shown.assign(size_t(std::max(length, 0)) + 1, u'\0');
            ::GetWindowTextW(::GetDlgItem(window, CColorProfileListDlg::kText), shown.data(), length + 1);
            shown.resize(size_t(std::max(length, 0)));
            ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::kProfileInfo, BN_CLICKED), 0);
        EXPECT_EQ(CString(shown.c_str()), text);
        d.Command(IDCANCEL);
    });
}

TEST_F(ColorPage, runsOnItsOwnForTheColourManagerAndSavesAtOnceOnOk)
{
    COptions store(kProductKeyPath);
    CLumioColorManager manager;
    manager.CreateDisplayColorSpace(&store, nullptr);
    static bool previewEnabled;
    static bool buttonsShown;
    previewEnabled = true;
    buttonsShown = false;
    // Once the dialog is up: switch colour management on and press OK.
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        HWND dialog = ::FindWindowW(nullptr, u"Colour management");
        ASSERT_NE(dialog, nullptr);
        ::CheckDlgButton(dialog, Page::kEnable, BST_CHECKED);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(Page::kEnable, BN_CLICKED), 0);
        previewEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, Page::kPreview)) != FALSE;
        buttonsShown = ::IsWindowVisible(::GetDlgItem(dialog, IDOK)) && ::IsWindowVisible(::GetDlgItem(dialog, 4034));
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(manager.ShowOptionsDialog(nullptr));
    EXPECT_FALSE(previewEnabled) << "the preview switch stays off on its own";
    EXPECT_TRUE(buttonsShown);
    EXPECT_EQ(Find(kProductKeyPath, "ColorMgt-Enabled").hex, DwordHex(1)) << "saved at once";
    EXPECT_TRUE(manager.IsEnabled());

    // The comparison pane: its own group, and whether it changed.
    CLumioCompareColorManager pane;
    pane.InitForPane(&store, 1, nullptr);
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        HWND dialog = ::FindWindowW(nullptr, u"Colour management");
        ASSERT_NE(dialog, nullptr);
        ::SendDlgItemMessageW(dialog, Page::kBasicIntentList, CB_SETCURSEL, 2, 0);
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(pane.ShowOptionsDialog(nullptr));
    EXPECT_EQ(Find(kProductKeyPath, "ColorMgt-BasicIntent").hex, DwordHex(2)); // the panes' groups share the values
}

TEST_F(ColorPage, namesTheDefaultPrintersDriverBesideThePrinterList)
{
    CString plainLabel;
    auto labelWith = [&](std::vector<win::test::TestPrinter> printers, const std::u16string& defaultPrinter) {
        win::test::SetPrinters(std::move(printers), defaultPrinter);
        CString label;
        Run([&](ScriptedOptionsDlg& d, CWnd* page) {
            page->GetDlgItemText(Page::kPrinterLabel, label);
            if (label != plainLabel && !plainLabel.IsEmpty())
                d.SavePicture("options-colour-management-printer");
            d.Command(IDCANCEL);
        });
        return label;
    };
    const CString plain = labelWith({}, u"");
    plainLabel = plain;
    win::test::UseSystemPrinters();
    ASSERT_FALSE(plain.IsEmpty());
    struct Case
    {
        const char* what;
        std::vector<win::test::TestPrinter> printers;
        std::u16string defaultPrinter;
        const char16_t* added;
    };
    const std::u16string longName(270, u'p');
    const Case cases[] = {
        {"the default's driver", {{u"Office", u"HP LaserJet 4"}, {u"Proofs", u"Epson Stylus Pro"}}, u"Proofs",
         u" (Epson Stylus Pro)"},
        {"a default without a driver", {{u"Proofs", u""}}, u"Proofs", u""},
        {"no default", {{u"Proofs", u"Epson"}}, u"", u""},
        {"names match exactly", {{u"Proofs", u"Epson"}}, u"proofs", u""},
        {"a name longer than the label takes", {{longName, u"Epson"}}, longName, u""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(labelWith(c.printers, c.defaultPrinter), plain + c.added) << c.what;
        win::test::UseSystemPrinters();
    }
}
} // namespace

} // namespace color_page_test
