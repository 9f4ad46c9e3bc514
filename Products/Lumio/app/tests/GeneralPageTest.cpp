// The general page: gamma, output formats and their sample, the update
// agreement, the decoder plug-ins' settings, the camera-file previews.
#include "OptionsDialogSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsNewDisplayDlg.h"

#include <dlfcn.h>

namespace general_page_test {

namespace
{
using namespace optionstest;
using G = COptionsNewDisplayDlg;

class GeneralPage : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        SetFeatureAvailable(G::kRawPreviewFeature, 1);
        UseLocale("en_US.UTF-8");
    }
    void TearDown() override
    {
        SetUpdateCheckRunner(nullptr);
        if (const char* old = previousLocale.empty() ? nullptr : previousLocale.c_str())
            ::setenv("LC_ALL", old, 1);
        else
            ::unsetenv("LC_ALL");
        ReloadUserRegionalSettings();
        OptionsDialogTest::TearDown();
    }
    void UseLocale(const char* name)
    {
        if (!localeSaved)
        {
            const char* old = std::getenv("LC_ALL");
            previousLocale = old ? old : "";
            localeSaved = true;
        }
        ::setenv("LC_ALL", name, 1);
        ReloadUserRegionalSettings();
    }
    INT_PTR Run(const std::function<void(ScriptedOptionsDlg&, G*)>& script, COptions* given = nullptr)
    {
        COptions own(kProductKeyPath);
        COptions* store = given ? given : &own;
        ScriptedOptionsDlg dialog(store, 1, [&](ScriptedOptionsDlg& d) { script(d, static_cast<G*>(d.FindPage(G::IDD))); });
        dialog.onlyPages = {G::IDD};
        dialog.SetStartPage(int(G::IDD));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        if (!given)
            store->SaveAll(); // as the host does
        return result;
    }
    static void Click(CWnd* page, int id, bool check)
    {
        page->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page->m_hWnd, id)));
    }
    static void Notify(CWnd* page, int id, int code)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), LPARAM(::GetDlgItem(page->m_hWnd, id)));
    }
    static CString Text(CWnd* page, int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    // Types into a format combo as the user does: the text changes, the
    // combo tells its page before and after.
    static void Type(CWnd* page, int combo, const char16_t* text)
    {
        page->SetDlgItemText(combo, text);
        const int end = int(std::u16string(text).size());
        page->SendDlgItemMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(WORD(end), WORD(end)));
        Notify(page, combo, CBN_EDITUPDATE);
        Notify(page, combo, CBN_EDITCHANGE);
    }
    std::string Value(const char* name) const { return Find(kProductKeyPath, name).hex; }
    DWORD KeyDword(const WCHAR* key, const WCHAR* name, DWORD missing) const
    {
        return CSettingsKey(HKEY_CURRENT_USER, key).GetDWORD(name, missing);
    }

    DWORD changeFlags = 0;
    std::string previousLocale;
    bool localeSaved = false;
};

TEST_F(GeneralPage, gammaIsReadInTheLocalesDecimalsAndRefusedOutsideItsRange)
{
    struct Case
    {
        const char* locale;
        const char16_t* typed;
        bool accepted;
        double stored;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", u"1,5", true, 1.5},   {"en_US.UTF-8", u"2.25", true, 2.25}, {"en_US.UTF-8", u"0.1", true, 0.1},
        {"en_US.UTF-8", u"3", true, 3.0},     {"en_US.UTF-8", u"0.05", false, 0},  {"en_US.UTF-8", u"3.01", false, 0},
        {"en_US.UTF-8", u"", false, 0},       {"en_US.UTF-8", u"1a", false, 0},    {"de_DE.UTF-8", u"1.5", true, 1.5},
        {"en_US.UTF-8", u"-1", false, 0},
    };
    for (const Case& c : cases)
    {
        UseLocale(c.locale);
        asked.clear();
        bool stayedOpen = false;
        const INT_PTR result = Run([&](ScriptedOptionsDlg& d, G* page) {
            ASSERT_NE(page, nullptr);
            page->SetDlgItemText(G::kGammaEdit, c.typed);
            d.Command(IDOK);
            stayedOpen = ::IsWindow(d.m_hWnd) && d.GetSelectedPage() == page;
            if (stayedOpen && !c.accepted)
            {
                EXPECT_EQ(::GetFocus(), ::GetDlgItem(page->m_hWnd, G::kGammaEdit)) << Narrow(c.typed);
                d.Command(IDCANCEL);
            }
        });
        if (c.accepted)
        {
            EXPECT_TRUE(asked.empty()) << Narrow(c.typed);
            EXPECT_EQ(result, IDOK) << Narrow(c.typed);
            COptions reader(kProductKeyPath);
            EXPECT_DOUBLE_EQ(reader.GetDisplayOptions().Get()->gammaVal, c.stored) << Narrow(c.typed);
        }
        else
        {
            ASSERT_EQ(asked.size(), 1u) << Narrow(c.typed);
            EXPECT_EQ(asked[0].text, std::u16string(LoadAppString(G::kGammaRefusal)));
            EXPECT_EQ(result, IDCANCEL) << Narrow(c.typed);
        }
    }
}

TEST_F(GeneralPage, aStoredGammaShowsClampedAndTheArrowsWriteTheLocalesText)
{
    UseLocale("de_DE.UTF-8");
    {
        COptions writer(kProductKeyPath);
        writer.GetDisplayOptions().Get()->gammaVal = 7.5;
        writer.GetDisplayOptions().Get()->useGamma = 1;
        writer.SaveAll();
    }
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G* page) {
                  EXPECT_EQ(Text(page, G::kGammaEdit), CString(u"3,00"));
                  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, G::kGammaEdit)));
                  // A step of the arrows shows the position it reports.
                  NMUPDOWN step{};
                  step.hdr.hwndFrom = ::GetDlgItem(page->m_hWnd, G::kGammaSpin);
                  step.hdr.idFrom = G::kGammaSpin;
                  step.hdr.code = UDN_DELTAPOS;
                  step.iPos = 145;
                  step.iDelta = 1;
                  page->SendMessage(WM_NOTIFY, G::kGammaSpin, reinterpret_cast<LPARAM>(&step));
                  EXPECT_EQ(Text(page, G::kGammaEdit), CString(u"1,45"));
                  // Typing moves the arrows' position.
                  page->SetDlgItemText(G::kGammaEdit, u"2,5");
                  EXPECT_EQ(int(page->SendDlgItemMessage(G::kGammaSpin, UDM_GETPOS32, 0, 0)), 250);
                  Click(page, G::kUseGamma, false);
                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, G::kGammaEdit)));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_GENERAL_DISPLAY | OCF_GENERAL_DISPLAY_2 | OCF_GENERAL_DISPLAY_3));
    COptions reader(kProductKeyPath);
    EXPECT_DOUBLE_EQ(reader.GetDisplayOptions().Get()->gammaVal, 2.5);
    EXPECT_EQ(reader.GetDisplayOptions().Get()->useGamma, 0);
}

TEST_F(GeneralPage, theFormatCombosRefuseWhatAPictureCannotHoldAndTheSampleFollows)
{
    {
        COptions writer(kProductKeyPath);
        auto* b = writer.GetBrowserOptions().Get();
        b->outputCustomFormatSelected = 1;
        b->outputCustomDateFormat = u"yyyy/MM/dd";
        b->outputCustomTimeFormat = u"HH:mm:ss";
        writer.SaveAll();
    }
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G* page) {
                  SYSTEMTIME when{2009, 3, 2, 17, 15, 7, 9, 0};
                  page->SetSampleTime(when);
                  EXPECT_EQ(int(page->SendDlgItemMessage(G::kDateFormat, CB_GETCOUNT, 0, 0)), 28);
                  EXPECT_EQ(int(page->SendDlgItemMessage(G::kTimeFormat, CB_GETCOUNT, 0, 0)), 5) << "en_US has AM/PM";
                  EXPECT_EQ(Selection(page, G::kDateFormat), 0);
                  // Accepted: the picture letters and marks between them.
                  Type(page, G::kDateFormat, u"dd.MM.yy");
                  EXPECT_EQ(Text(page, G::kDateFormat), CString(u"dd.MM.yy"));
                  EXPECT_EQ(Text(page, G::kSample), LoadAppString(G::kSampleLabel) + u": 17.03.09 15:07:09");
                  // Refused: a digit, or a letter no date picture knows; the text goes back.
                  for (const char16_t* bad : {u"dd.MM.yy1", u"dd.MM.yyx", u"dd.MM.yyh"})
                  {
                      Type(page, G::kDateFormat, bad);
                      EXPECT_EQ(Text(page, G::kDateFormat), CString(u"dd.MM.yy")) << Narrow(bad);
                      const DWORD sel = DWORD(page->SendDlgItemMessage(G::kDateFormat, CB_GETEDITSEL, 0, 0));
                      EXPECT_EQ(LOWORD(sel), 8) << "the caret one step back";
                  }
                  // The time combo knows h, H, m, s and t.
                  Type(page, G::kTimeFormat, u"h:mm tt");
                  EXPECT_EQ(Text(page, G::kTimeFormat), CString(u"h:mm tt"));
                  Type(page, G::kTimeFormat, u"h:mm ttd");
                  EXPECT_EQ(Text(page, G::kTimeFormat), CString(u"h:mm tt"));
                  EXPECT_EQ(Text(page, G::kSample), LoadAppString(G::kSampleLabel) + u": 17.03.09 3:07 PM");
                  // The last date entry is no date at all: the time alone.
                  Select(page, G::kDateFormat, 27);
                  Notify(page, G::kDateFormat, CBN_SELCHANGE);
                  EXPECT_EQ(Text(page, G::kSample), LoadAppString(G::kSampleLabel) + u": 3:07 PM");
                  d.SavePicture("options-general");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("OutputCustomDateFormat"), TextHex(u"none"));
    EXPECT_EQ(Value("OutputCustomTimeFormat"), TextHex(u"h:mm tt"));

    // The system's formats: the combos are off and the sample is the locale's.
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G* page) {
                  Click(page, G::kSystemFormats, true);
                  page->CheckDlgButton(G::kCustomFormats, BST_UNCHECKED);
                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, G::kDateFormat)));
                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, G::kTimeFormat)));
                  WCHAR local[256];
                  SYSTEMTIME when{2009, 3, 2, 17, 15, 7, 9, 0};
                  page->SetSampleTime(when);
                  page->UpdateSampleText();
                  FormatDateTimeLocal(when, local, 256, TRUE, TRUE);
                  EXPECT_EQ(page->GetSampleText(), LoadAppString(G::kSampleLabel) + u": " + local);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("OutputCustomFormatSelected"), DwordHex(0));
}

TEST_F(GeneralPage, aLocaleWithoutAmPmOffersThreeTimes)
{
    UseLocale("de_DE.UTF-8");
    EXPECT_FALSE(G::LocaleHasAmPm());
    Run([&](ScriptedOptionsDlg& d, G* page) {
        EXPECT_EQ(int(page->SendDlgItemMessage(G::kTimeFormat, CB_GETCOUNT, 0, 0)), 3);
        d.Command(IDCANCEL);
    });
    UseLocale("en_US.UTF-8");
    EXPECT_TRUE(G::LocaleHasAmPm());
}

TEST_F(GeneralPage, okAsksEveryLoadedDecoderToReadItsSettingsAgainAndWritesAutoUpdateWithoutCounting)
{
    auto& manager = GetPlugInManager();
    auto load = [&](const char* name) {
        auto* plugIn = new ID_PlugIn;
        const std::string file = std::string(LUMIO_APP_TEST_PLUGIN_DIR) + "/" + name + ".lpx";
        const std::u16string path = CString(file.c_str(), int(file.size())).GetString();
        std::copy(path.begin(), path.end(), plugIn->path);
        plugIn->path[path.size()] = 0;
        EXPECT_EQ(plugIn->Load(), PLUGIN_LOADED) << name;
        manager.AddDecoderPlugIn(plugIn);
        return plugIn;
    };
    load("plain_decoder");
    ID_PlugIn* counting = load("reload_decoder");
    ASSERT_NE(counting->module, nullptr);
    auto count = reinterpret_cast<int (*)()>(::dlsym(counting->module, "TestReloadCount"));
    ASSERT_NE(count, nullptr);
    const int before = count();

    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G*) { d.Command(IDOK); }), IDCANCEL) << "no change";
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(KeyDword(G::kUpdateKey, u"DoAutoUpdate", 7), 1u) << "written anyway";

    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G* page) {
                  page->CheckDlgButton(G::kAutoUpdate, BST_UNCHECKED);
                  d.Command(IDOK);
              }),
              IDCANCEL)
        << "automatic updates alone do not count as a change";
    EXPECT_EQ(KeyDword(G::kUpdateKey, u"DoAutoUpdate", 7), 0u);
    EXPECT_EQ(count(), before + 2);

    // EXIF rotation goes to the standard decoder's key and adds its bit.
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G* page) {
                  EXPECT_EQ(page->IsDlgButtonChecked(G::kExifRotate), UINT(BST_CHECKED)) << "on when missing";
                  page->CheckDlgButton(G::kExifRotate, BST_UNCHECKED);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(KeyDword(G::kStandardDecoderKey, u"ExifRotate", 7), 0u);
    EXPECT_EQ(changeFlags,
              DWORD(OCF_GENERAL_DISPLAY | OCF_GENERAL_DISPLAY_2 | OCF_GENERAL_DISPLAY_3 | OCF_GENERAL_DISPLAY_4));
    manager.Close();
}

TEST_F(GeneralPage, theAgreementStepRunsTheUpdateCheckAndTheBoxFollowsTheAnswer)
{
    CSettingsKey(HKEY_CURRENT_USER, G::kUpdateKey).SetDWORD(u"DoAutoUpdate", 0);
    for (DWORD accepts : {0u, 1u})
    {
        CSettingsKey(HKEY_CURRENT_USER, G::kUpdateKey).SetDWORD(u"AgreementAccepted", 0);
        int checks = 0;
        SetUpdateCheckRunner([&](HWND) {
            ++checks;
            CSettingsKey(HKEY_CURRENT_USER, G::kUpdateKey).SetDWORD(u"AgreementAccepted", accepts);
        });
        asked.clear();
        Run([&](ScriptedOptionsDlg& d, G* page) {
            Click(page, G::kAutoUpdate, true);
            EXPECT_EQ(page->IsDlgButtonChecked(G::kAutoUpdate), UINT(accepts ? BST_CHECKED : BST_UNCHECKED));
            d.Command(IDCANCEL);
        });
        EXPECT_EQ(checks, 1);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, std::u16string(LoadAppString(G::kAgreementText)));
    }
    // Already accepted: nothing is asked.
    int checks = 0;
    SetUpdateCheckRunner([&](HWND) { ++checks; });
    asked.clear();
    Run([&](ScriptedOptionsDlg& d, G* page) {
        Click(page, G::kAutoUpdate, false);
        Click(page, G::kAutoUpdate, true);
        d.Command(IDCANCEL);
    });
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(asked.empty());
}

TEST_F(GeneralPage, cameraPreviewsFollowTheirFeatureAndDefaultsReenableTheWarningsAtOnce)
{
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G* page) {
                  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, G::kRawEmbedded)));
                  Click(page, G::kRawDeveloped, true);
                  page->CheckDlgButton(G::kRawEmbedded, BST_UNCHECKED);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Value("UseRAWEmbeddedPreview"), DwordHex(0));
    EXPECT_NE(changeFlags & OCF_LIST_AGAIN, 0u);

    SetFeatureAvailable(G::kRawPreviewFeature, 0);
    {
        COptions writer(kProductKeyPath);
        writer.GetGenericOptions().Get()->autoRotateBrowserWarning = 0;
        writer.GetGenericOptions().Get()->autoRotateViewerWarning = 0;
        writer.SaveAll();
    }
    COptions store(kProductKeyPath);
    EXPECT_EQ(Run([&](ScriptedOptionsDlg& d, G* page) {
                  for (int id : {G::kRawLabel, G::kRawEmbedded, G::kRawDeveloped})
                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, id))) << id;
                  d.Command(COptionsDlg::kDefaultsCommand);
                  d.Command(IDCANCEL);
              }, &store),
              IDCANCEL);
    EXPECT_EQ(store.GetGenericOptions().Get()->autoRotateBrowserWarning, 1);
    EXPECT_EQ(store.GetGenericOptions().Get()->autoRotateViewerWarning, 1);
    EXPECT_EQ(Value("UseRAWEmbeddedPreview"), DwordHex(0)) << "not written";
}
} // namespace

} // namespace general_page_test
