// CDialog with data exchange: values round-trip between members and
// controls, a failed validation keeps the dialog open on the failing
// control, modal and modeless runs, and the control classes over a dialog's
// controls.

#include "DialogTemplates.h"

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace dialog_test {

namespace
{
namespace fs = std::filesystem;
enum
{
    IdName = 100,
    IdCount = 101,
    IdKeep = 102,
    IdSmall = 103,
    IdMedium = 104,
    IdLarge = 105,
    IdFormat = 106,
    IdQuality = 107,
    IdGamma = 108,
    IdList = 109,
    IdBar = 110,
    IdSpin = 111,
    IdProgress = 112,
    IdTabs = 113,
    IdHeader = 114,
    IdLabel = 115,
};

using mfctest::Item;

win::DialogTemplate ExportTemplate()
{
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
    t.cx = 240;
    t.cy = 150;
    t.caption = u"Export";
    t.fontPoints = 8;
    t.items = {
        Item(u"Edit", IdName, u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 7, 120, 14),
        Item(u"Edit", IdCount, u"", WS_TABSTOP | WS_BORDER, 7, 25, 40, 14),
        Item(u"Button", IdKeep, u"&Keep the date", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 43, 80, 10),
        Item(u"Button", IdSmall, u"&Small", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 57, 60, 10),
        Item(u"Button", IdMedium, u"&Medium", BS_AUTORADIOBUTTON, 7, 69, 60, 10),
        Item(u"Button", IdLarge, u"&Large", BS_AUTORADIOBUTTON, 7, 81, 60, 10),
        Item(u"ComboBox", IdFormat, u"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 130, 7, 100, 60),
        Item(u"msctls_trackbar32", IdQuality, u"", WS_TABSTOP, 130, 25, 100, 16),
        Item(u"Edit", IdGamma, u"", WS_TABSTOP | WS_BORDER, 130, 45, 40, 14),
        Item(u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 130, 129, 50, 14),
        Item(u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 184, 129, 50, 14),
    };
    return t;
}

// A dialog whose exchange and whose test steps are given by the test. Each
// step runs from a timer, after the input the previous step queued.
class CExportDlg : public CDialog
{
public:
    CString m_name = u"holiday";
    int m_count = 12;
    int m_keep = 1;
    int m_size = 2;
    int m_format = 1;
    int m_quality = 75;
    double m_gamma = 2.2;
    CComboBox m_formatBox;
    std::function<void(CDataExchange*)> exchange;
    std::vector<std::function<void(CExportDlg&)>> steps;
    std::size_t step = 0;

    void DoDataExchange(CDataExchange* pDX) override
    {
        if (exchange)
        {
            exchange(pDX);
            return;
        }
        DDX_Text(pDX, IdName, m_name);
        DDV_MaxChars(pDX, m_name, 20);
        DDX_Text(pDX, IdCount, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 99);
        DDX_Check(pDX, IdKeep, m_keep);
        DDX_Radio(pDX, IdSmall, m_size);
        DDX_Control(pDX, IdFormat, m_formatBox);
        DDX_CBIndex(pDX, IdFormat, m_format);
        DDX_Slider(pDX, IdQuality, m_quality);
        DDX_Text(pDX, IdGamma, m_gamma);
        DDV_MinMaxDouble(pDX, m_gamma, 0.1, 10.0);
    }
    BOOL OnInitDialog() override
    {
        for (const char16_t* f : {u"JPEG", u"PNG", u"TIFF"})
            SendDlgItemMessage(IdFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
        BOOL r = CDialog::OnInitDialog();
        if (!steps.empty())
            ::SetTimer(m_hWnd, 1, 1, nullptr);
        return r;
    }
    void OnTimer(UINT_PTR)
    {
        ::KillTimer(m_hWnd, 1);
        if (step < steps.size())
            steps[step++](*this);
        if (step < steps.size() && m_hWnd)
            ::SetTimer(m_hWnd, 1, 1, nullptr);
    }
    CString Text(int id) const
    {
        CString s;
        GetDlgItemText(id, s);
        return s;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExportDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

void Press(int vk)
{
    win::test::KeyDown(vk);
    win::test::KeyUp(vk);
}

class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            told.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        win::test::PumpUntilIdle();
        CWnd::DeleteTempMap();
    }
    std::vector<std::u16string> told;
};

TEST_F(Dialogs, fillTheirControlsFromTheMembersAndReadThemBackOnOk)
{
    CExportDlg dlg;
    dlg.InitModalIndirect(ExportTemplate());
    CString shownName, shownCount, shownGamma;
    int shownKeep = -1, shownSize = -1, shownFormat = -1, shownQuality = -1;
    dlg.steps.push_back([&](CExportDlg& d) {
        shownName = d.Text(IdName);
        shownCount = d.Text(IdCount);
        shownGamma = d.Text(IdGamma);
        shownKeep = static_cast<int>(d.IsDlgButtonChecked(IdKeep));
        shownSize = d.GetCheckedRadioButton(IdSmall, IdLarge);
        shownFormat = d.m_formatBox.GetCurSel();
        shownQuality = static_cast<int>(d.SendDlgItemMessage(IdQuality, TBM_GETPOS));
        d.SetDlgItemText(IdName, u"summer");
        d.SetDlgItemText(IdCount, u" 40 ");
        d.CheckDlgButton(IdKeep, BST_UNCHECKED);
        d.CheckRadioButton(IdSmall, IdLarge, IdSmall);
        d.m_formatBox.SetCurSel(2);
        d.SendDlgItemMessage(IdQuality, TBM_SETPOS, TRUE, 30);
        d.SetDlgItemText(IdGamma, u"1.5");
        Press(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownName, CString(u"holiday"));
    EXPECT_EQ(shownCount, CString(u"12"));
    EXPECT_EQ(shownGamma, CString(u"2.2"));
    EXPECT_EQ(shownKeep, 1);
    EXPECT_EQ(shownSize, IdLarge);
    EXPECT_EQ(shownFormat, 1);
    EXPECT_EQ(shownQuality, 75);

    EXPECT_EQ(dlg.m_name, CString(u"summer"));
    EXPECT_EQ(dlg.m_count, 40);
    EXPECT_EQ(dlg.m_keep, 0);
    EXPECT_EQ(dlg.m_size, 0);
    EXPECT_EQ(dlg.m_format, 2);
    EXPECT_EQ(dlg.m_quality, 30);
    EXPECT_DOUBLE_EQ(dlg.m_gamma, 1.5);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_formatBox.m_hWnd, nullptr); // detached when its window went
}

TEST_F(Dialogs, stayOpenOnTheFailingControlWhenAValueIsRefused)
{
    CExportDlg dlg;
    dlg.InitModalIndirect(ExportTemplate());
    bool openAfterRefusal = false;
    HWND focusAfterRefusal = nullptr, countEdit = nullptr;
    DWORD selection = 0;
    CString nameAfterRefusal;
    int keepAfterRefusal = -1;
    dlg.steps.push_back([&](CExportDlg& d) {
        d.SetDlgItemText(IdName, u"summer");
        d.SetDlgItemText(IdCount, u"250");
        d.CheckDlgButton(IdKeep, BST_UNCHECKED);
        Press(VK_RETURN);
    });
    dlg.steps.push_back([&](CExportDlg& d) {
        openAfterRefusal = ::IsWindow(d.m_hWnd) && ::IsWindowVisible(d.m_hWnd);
        countEdit = ::GetDlgItem(d.m_hWnd, IdCount);
        focusAfterRefusal = ::GetFocus();
        selection = static_cast<DWORD>(::SendMessageW(countEdit, EM_GETSEL, 0, 0));
        nameAfterRefusal = d.m_name;
        keepAfterRefusal = d.m_keep;
        d.SetDlgItemText(IdCount, u"42");
        Press(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(focusAfterRefusal, countEdit);
    EXPECT_EQ(selection, static_cast<DWORD>(MAKELONG(0, 3))); // the whole text selected
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], u"Enter an integer between 1 and 99.");
    // Members before the failing control took their new values, those after it not yet.
    EXPECT_EQ(nameAfterRefusal, CString(u"summer"));
    EXPECT_EQ(keepAfterRefusal, 1);
    EXPECT_EQ(dlg.m_count, 42);
    EXPECT_EQ(dlg.m_keep, 0);
}

TEST_F(Dialogs, leaveTheMembersAloneOnCancelAndFailWithoutATemplate)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CExportDlg dlg;
    dlg.InitModalIndirect(ExportTemplate(), &owner);
    BOOL ownerEnabled = TRUE;
    dlg.steps.push_back([&](CExportDlg& d) {
        ownerEnabled = owner.IsWindowEnabled();
        d.SetDlgItemText(IdName, u"changed");
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_name, CString(u"holiday"));

    CExportDlg missing;
    missing.m_lpszTemplateName = MAKEINTRESOURCEW(4711);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(4711u));
    EXPECT_EQ(missing.m_hWnd, nullptr);
    owner.DestroyWindow();
}

struct TextCase
{
    const char16_t* count;
    const char16_t* gamma;
    bool ok;
    const char16_t* told; // the message, when refused
};

TEST_F(Dialogs, acceptOnlyWholeNumbersInRange)
{
    CExportDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(ExportTemplate()));
    const TextCase cases[] = {
        {u"7", u"1", true, u""},
        {u"  8\t", u" 0.5 ", true, u""},
        {u"-3", u"1", false, u"Enter an integer between 1 and 99."},
        {u"12x", u"1", false, u"Enter an integer."},
        {u"", u"1", false, u"Enter an integer."},
        {u"99999999999", u"1", false, u"Enter an integer."},
        {u"5", u"1e1", true, u""},
        {u"5", u"abc", false, u"Enter a number."},
        {u"5", u"12.5", false, u"Enter a number between 0.1 and 10."},
    };
    for (const auto& c : cases)
    {
        told.clear();
        dlg.m_count = -1;
        dlg.SetDlgItemText(IdCount, c.count);
        dlg.SetDlgItemText(IdGamma, c.gamma);
        EXPECT_EQ(dlg.UpdateData(TRUE), c.ok ? TRUE : FALSE) << std::string(c.count, c.count + 0) << c.ok;
        if (c.ok)
            EXPECT_TRUE(told.empty());
        else
        {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], std::u16string(c.told));
        }
    }
    // Loading never validates: an out-of-range member still reaches its control.
    dlg.m_count = 500;
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.Text(IdCount), CString(u"500"));
    // DDV_MaxChars limits the edit box when loading and refuses longer text when saving.
    EXPECT_EQ(::SendDlgItemMessageW(dlg.m_hWnd, IdName, EM_GETLIMITTEXT, 0, 0), 20);
    dlg.m_count = 5;
    dlg.m_gamma = 2;
    dlg.UpdateData(FALSE);
    dlg.SetDlgItemText(IdName, u"a name far longer than twenty");
    told.clear();
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], u"Enter no more than 20 characters.");
    dlg.DestroyWindow();
}

TEST_F(Dialogs, exchangeUnsignedValuesTextsOfListsAndAttachControlsOnlyWhereTheyExist)
{
    CExportDlg dlg;
    UINT size = 0;
    CString format = u"PNG";
    dlg.exchange = [&](CDataExchange* pDX) {
        DDX_Text(pDX, IdCount, size);
        DDX_CBString(pDX, IdFormat, format);
    };
    ASSERT_TRUE(dlg.CreateIndirect(ExportTemplate()));
    EXPECT_EQ(::SendDlgItemMessageW(dlg.m_hWnd, IdFormat, CB_GETCURSEL, 0, 0), 1);
    struct Case
    {
        const char16_t* text;
        bool ok;
        UINT value;
    };
    const Case cases[] = {{u"4000000000", true, 4000000000u}, {u"-1", false, 0}, {u"4294967296", false, 0}};
    for (const auto& c : cases)
    {
        size = 0;
        dlg.SetDlgItemText(IdCount, c.text);
        EXPECT_EQ(dlg.UpdateData(TRUE), c.ok ? TRUE : FALSE);
        EXPECT_EQ(size, c.value);
    }
    ::SendDlgItemMessageW(dlg.m_hWnd, IdFormat, CB_SETCURSEL, 2, 0);
    dlg.SetDlgItemText(IdCount, u"3");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(format, CString(u"TIFF"));

    // A control the template does not have cannot be attached.
    CButton nowhere;
    dlg.exchange = [&](CDataExchange* pDX) { DDX_Control(pDX, 999, nowhere); };
    bool thrown = false;
    try
    {
        dlg.UpdateData(FALSE);
    }
    catch (CNotSupportedException* e)
    {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    dlg.DestroyWindow();
}

TEST_F(Dialogs, runModelessWithTheDialogManagerReachedThroughPreTranslateMessage)
{
    CExportDlg dlg;
    win::DialogTemplate t = ExportTemplate();
    t.style |= WS_VISIBLE;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.Text(IdName), CString(u"holiday"));
    dlg.SetDlgItemText(IdCount, u"33");
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, IdName));
    Press(VK_RETURN);
    // The program's loop: filters first, as CWinThread::PumpMessage does.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!CWnd::WalkPreTranslateTree(nullptr, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    EXPECT_EQ(dlg.m_count, 33);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd)); // a modeless dialog is hidden, not destroyed
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(Dialogs, comeFromTheResourceModuleByNumber)
{
    fs::path dir = fs::temp_directory_path() / ("lumio-mfc-dialog-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream((dir / "d.lrc").string()) << R"(dialog 300 0 0 160 60 caption "Find" font 8 "MS Shell Dlg" style WS_POPUP|WS_CAPTION|DS_MODALFRAME
  control 100 "Edit" "" 7 7 146 14 style WS_TABSTOP|WS_BORDER|WS_VISIBLE
  control 1 "Button" "Find" 49 40 50 14 style WS_TABSTOP|BS_DEFPUSHBUTTON|WS_VISIBLE
  control 2 "Button" "Close" 103 40 50 14 style WS_TABSTOP|WS_VISIBLE
end
)";
    std::string error;
    auto data = win::CompileResourceFile((dir / "d.lrc").string(), error);
    ASSERT_EQ(error, "");
    {
        std::ofstream out((dir / "d.lrs").string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    HINSTANCE module = win::LoadResourceModule((dir / "d.lrs").string());
    ASSERT_NE(module, nullptr);
    HINSTANCE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    CExportDlg dlg;
    dlg.m_lpszTemplateName = MAKEINTRESOURCEW(300);
    dlg.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 100, dlg.m_name); };
    CString caption;
    dlg.steps.push_back([&](CExportDlg& d) {
        d.GetWindowText(caption);
        d.SetDlgItemText(100, u"beach");
        Press(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(caption, CString(u"Find"));
    EXPECT_EQ(dlg.m_name, CString(u"beach"));
    AfxSetResourceHandle(saved);
    win::FreeResourceModule(module);
    fs::remove_all(dir);
}

// ---- control classes -------------------------------------------------------------------------------

win::DialogTemplate ControlsTemplate()
{
    win::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 300;
    t.cy = 200;
    t.items = {
        Item(u"Static", IdLabel, u"Label", SS_LEFT, 2, 2, 40, 8),
        Item(u"Button", IdKeep, u"Keep", BS_AUTOCHECKBOX | WS_TABSTOP, 2, 12, 60, 10),
        Item(u"Edit", IdName, u"", WS_BORDER | WS_TABSTOP, 2, 24, 80, 14),
        Item(u"ListBox", IdList, u"", WS_BORDER | LBS_NOTIFY, 2, 40, 80, 60),
        Item(u"ComboBox", IdFormat, u"", CBS_DROPDOWN, 90, 2, 80, 60),
        Item(u"ScrollBar", IdBar, u"", SBS_HORZ, 90, 20, 80, 10),
        Item(u"msctls_trackbar32", IdQuality, u"", 0, 90, 32, 80, 16),
        Item(u"msctls_updown32", IdSpin, u"", 0, 90, 50, 10, 14),
        Item(u"msctls_progress32", IdProgress, u"", 0, 90, 66, 80, 10),
        Item(u"SysTabControl32", IdTabs, u"", 0, 180, 2, 110, 80),
        Item(u"SysHeader32", IdHeader, u"", 0, 180, 90, 110, 14),
    };
    return t;
}

class CControlsDlg : public CDialog
{
public:
    CStatic label;
    CButton keep;
    CEdit name;
    CListBox list;
    CComboBox combo;
    CScrollBar bar;
    CSliderCtrl slider;
    CSpinButtonCtrl spin;
    CProgressCtrl progress;
    CTabCtrl tabs;
    CHeaderCtrl header;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IdLabel, label);
        DDX_Control(pDX, IdKeep, keep);
        DDX_Control(pDX, IdName, name);
        DDX_Control(pDX, IdList, list);
        DDX_Control(pDX, IdFormat, combo);
        DDX_Control(pDX, IdBar, bar);
        DDX_Control(pDX, IdQuality, slider);
        DDX_Control(pDX, IdSpin, spin);
        DDX_Control(pDX, IdProgress, progress);
        DDX_Control(pDX, IdTabs, tabs);
        DDX_Control(pDX, IdHeader, header);
    }
};

TEST_F(Dialogs, controlClassesDriveTheControlsTheyAreAttachedTo)
{
    CControlsDlg d;
    ASSERT_TRUE(d.CreateIndirect(ControlsTemplate()));
    ASSERT_NE(d.header.m_hWnd, nullptr);

    d.keep.SetCheck(BST_CHECKED);
    EXPECT_EQ(d.IsDlgButtonChecked(IdKeep), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(d.keep.GetCheck(), BST_CHECKED);

    d.name.SetWindowText(u"holiday.jpg");
    d.name.SetSel(0, 7);
    int from = -1, to = -1;
    d.name.GetSel(from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 7);
    d.name.ReplaceSel(u"beach");
    CString text;
    d.name.GetWindowText(text);
    EXPECT_EQ(text, CString(u"beach.jpg"));

    d.list.AddString(u"Alpha");
    d.list.AddString(u"Beta");
    d.list.SetItemData(1, 77);
    EXPECT_EQ(d.list.GetCount(), 2);
    d.list.GetText(1, text);
    EXPECT_EQ(text, CString(u"Beta"));
    EXPECT_EQ(d.list.GetItemData(1), 77u);
    EXPECT_EQ(d.list.FindStringExact(-1, u"alpha"), 0);

    d.combo.AddString(u"JPEG");
    d.combo.AddString(u"PNG");
    EXPECT_EQ(d.combo.SelectString(-1, u"pn"), 1);
    d.combo.GetLBText(d.combo.GetCurSel(), text);
    EXPECT_EQ(text, CString(u"PNG"));

    d.bar.SetScrollRange(0, 50);
    d.bar.SetScrollPos(70);
    EXPECT_EQ(d.bar.GetScrollPos(), 50);
    SCROLLINFO si{};
    si.fMask = SIF_PAGE;
    si.nPage = 11;
    d.bar.SetScrollInfo(&si);
    EXPECT_EQ(d.bar.GetScrollLimit(), 40);
    EXPECT_EQ(d.bar.GetScrollPos(), 40);

    d.slider.SetRange(10, 20, TRUE);
    d.slider.SetPos(25);
    EXPECT_EQ(d.slider.GetPos(), 20);

    d.spin.SetRange32(-5, 5);
    d.spin.SetPos32(3);
    int lo = 0, hi = 0;
    d.spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 5);
    EXPECT_EQ(d.spin.GetPos32(), 3);

    d.progress.SetRange32(0, 200);
    d.progress.SetPos(150);
    d.progress.GetRange(lo, hi);
    EXPECT_EQ(hi, 200);
    EXPECT_EQ(d.progress.GetPos(), 150);

    EXPECT_EQ(d.tabs.InsertItem(0, u"General"), 0);
    EXPECT_EQ(d.tabs.InsertItem(1, u"Display"), 1);
    d.tabs.SetCurSel(1);
    EXPECT_EQ(d.tabs.GetCurSel(), 1);
    EXPECT_EQ(d.tabs.GetItemCount(), 2);

    HDITEMW column{};
    column.mask = HDI_WIDTH | HDI_TEXT;
    column.cxy = 70;
    column.pszText = const_cast<LPWSTR>(u"Name");
    EXPECT_EQ(d.header.InsertItem(0, &column), 0);
    CRect r;
    ASSERT_TRUE(d.header.GetItemRect(0, &r));
    EXPECT_EQ(r.Width(), 70);

    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&d));
    ASSERT_TRUE(tips.AddTool(&d.keep, u"Keeps the date the picture was taken"));
    EXPECT_EQ(tips.GetToolCount(), 1);
    tips.GetText(text, &d.keep);
    EXPECT_EQ(text, CString(u"Keeps the date the picture was taken"));
    tips.UpdateTipText(u"Keep", &d.keep);
    tips.GetText(text, &d.keep);
    EXPECT_EQ(text, CString(u"Keep"));
    tips.DelTool(&d.keep);
    EXPECT_EQ(tips.GetToolCount(), 0);
    EXPECT_FALSE(tips.AddTool(nullptr, u"nothing"));
    tips.DestroyWindow();
    d.DestroyWindow();
}
} // namespace

} // namespace dialog_test
