// The framework's controls used as a person uses them: a dialog holding one
// of each control class, driven by Qt's own key, mouse and wheel events (the
// input harness) through the program's own message loop
// (CWinThread::PumpMessage: PreTranslateMessage and the dialog manager), and
// checked in what the dialog's message map and its data exchange receive.
// Each table's case starts on a new dialog.

#include "DialogTemplates.h"

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/Menu.h"
#include "Platform/mfc/ToolBarCtrl.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ControlInputTest_test
{
namespace input = win::test::input;

enum
{
    IdName = 200,
    IdPlace = 201,
    IdKind = 202,
    IdCopies = 203,
    IdCopiesSpin = 204,
    IdQuality = 205,
    IdKeep = 206,
    IdSmall = 207,
    IdLarge = 208,
    IdFiles = 209,
    IdPictures = 210,
    IdFolders = 211,
    IdPages = 212,
    IdLast = IdPages,
};

enum : UINT
{
    CmdCopy = 40001,
    CmdPaste = 40002, // disabled by its update handler
    CmdRename = 40003,
};

constexpr int kQualityStart = 50, kQualityPage = 10, kCopiesStart = 5;

using mfctest::Item;

win::DialogTemplate PictureTemplate()
{
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 330;
    t.cy = 215;
    t.caption = u"Picture";
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    t.items = {
        Item(u"Edit", IdName, u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 7, 150, 14),
        Item(u"ComboBox", IdPlace, u"", WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 7, 25, 150, 90),
        Item(u"ComboBox", IdKind, u"", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 43, 150, 90),
        Item(u"Edit", IdCopies, u"", WS_TABSTOP | WS_BORDER, 7, 61, 40, 14),
        Item(u"msctls_updown32", IdCopiesSpin, u"", UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_AUTOBUDDY,
             47, 61, 10, 14),
        Item(u"msctls_trackbar32", IdQuality, u"", WS_TABSTOP, 7, 79, 150, 16),
        Item(u"Button", IdKeep, u"&Keep the date", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 99, 100, 10),
        Item(u"Button", IdSmall, u"&Small", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 111, 60, 10),
        Item(u"Button", IdLarge, u"&Large", BS_AUTORADIOBUTTON, 70, 111, 60, 10),
        Item(u"SysTabControl32", IdPages, u"", WS_TABSTOP | WS_GROUP, 7, 125, 150, 40),
        Item(u"ListBox", IdFiles, u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 165, 7, 158, 50),
        Item(u"SysListView32", IdPictures, u"", LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
             165, 61, 158, 60),
        Item(u"SysTreeView32", IdFolders, u"",
             TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 165, 125,
             158, 60),
        Item(u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 218, 194, 50, 14),
        Item(u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 273, 194, 50, 14),
    };
    return t;
}

// The dialog: its members go to the controls and back, and each handler of
// its message map writes what it got into `log`.
class CPictureDlg : public CDialog
{
public:
    CString m_name = u"holiday";
    CString m_place = u"Home";
    int m_kind = 0;
    int m_copies = kCopiesStart;
    int m_quality = kQualityStart;
    int m_keep = 0;
    int m_size = 0;
    int m_file = 0;
    CComboBox m_kindBox;
    CListBox m_files;
    CListCtrl m_pictures;
    CTreeCtrl m_folders;
    CTabCtrl m_pages;
    CSliderCtrl m_qualityBar;
    CSpinButtonCtrl m_spin;

    std::vector<std::string> log;
    int ended = 0;
    std::u16string editedLabel;
    HTREEITEM holidays = nullptr, summer = nullptr;
    CMenu* contextMenu = nullptr;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IdName, m_name);
        DDX_CBString(pDX, IdPlace, m_place);
        DDX_Control(pDX, IdKind, m_kindBox);
        DDX_CBIndex(pDX, IdKind, m_kind);
        DDX_Text(pDX, IdCopies, m_copies);
        DDX_Control(pDX, IdCopiesSpin, m_spin);
        DDX_Control(pDX, IdQuality, m_qualityBar);
        DDX_Slider(pDX, IdQuality, m_quality);
        DDX_Check(pDX, IdKeep, m_keep);
        DDX_Radio(pDX, IdSmall, m_size);
        DDX_Control(pDX, IdFiles, m_files);
        DDX_LBIndex(pDX, IdFiles, m_file);
        DDX_Control(pDX, IdPictures, m_pictures);
        DDX_Control(pDX, IdFolders, m_folders);
        DDX_Control(pDX, IdPages, m_pages);
    }
    BOOL OnInitDialog() override
    {
        for (const char16_t* place : {u"Home", u"Office", u"Garden"})
            SendDlgItemMessage(IdPlace, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(place));
        for (const char16_t* kind : {u"JPEG", u"PNG", u"TIFF", u"WebP"})
            SendDlgItemMessage(IdKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        for (int i = 0; i < 30; ++i)
        {
            const std::u16string file = u"IMG_" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u".JPG";
            SendDlgItemMessage(IdFiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file.c_str()));
        }
        const BOOL focusLeft = CDialog::OnInitDialog();
        m_qualityBar.SetRange(0, 100, TRUE);
        m_qualityBar.SetPageSize(kQualityPage);
        m_qualityBar.SetPos(m_quality);
        m_spin.SetRange32(0, 99);
        m_spin.SetPos32(m_copies);
        m_pictures.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
        m_pictures.InsertColumn(1, u"Size", LVCFMT_RIGHT, 60);
        m_pictures.InsertItem(0, u"one.jpg");
        m_pictures.InsertItem(1, u"two.jpg");
        holidays = m_folders.InsertItem(u"Holidays");
        summer = m_folders.InsertItem(u"Summer", holidays);
        m_folders.InsertItem(u"Work");
        for (const char16_t* page : {u"General", u"Colour", u"Files"})
            m_pages.InsertItem(m_pages.GetItemCount(), page);
        return focusLeft;
    }
    void OnOK() override
    {
        log.push_back("OnOK");
        CDialog::OnOK();
        if (!m_bContinueModal && m_nModalResult == IDOK)
            ended = IDOK;
    }
    void OnCancel() override
    {
        log.push_back("OnCancel");
        ended = IDCANCEL;
        CDialog::OnCancel();
    }
    void Note(const char* what, UINT id) { log.push_back(std::string(what) + " " + std::to_string(id)); }
    void OnEditChange(UINT id) { Note("EN_CHANGE", id); }
    void OnEditText(UINT id) { Note("CBN_EDITCHANGE", id); }
    void OnDropDown(UINT id) { Note("CBN_DROPDOWN", id); }
    void OnCloseUp(UINT id) { Note("CBN_CLOSEUP", id); }
    void OnPicked(UINT id) { Note("CBN_SELCHANGE", id); }
    void OnListPicked(UINT id) { Note("LBN_SELCHANGE", id); }
    void OnListDoubleClick(UINT id) { Note("LBN_DBLCLK", id); }
    void OnClicked(UINT id) { Note("BN_CLICKED", id); }
    void OnEndLabelEdit(NMHDR* header, LRESULT* result)
    {
        const auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        editedLabel = info->item.pszText ? info->item.pszText : u"<cancelled>";
        Note("LVN_ENDLABELEDIT", static_cast<UINT>(header->idFrom));
        *result = TRUE;
    }
    void OnColumnClick(NMHDR* header, LRESULT*)
    {
        Note("LVN_COLUMNCLICK", static_cast<UINT>(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem));
    }
    void OnListViewDoubleClick(NMHDR* header, LRESULT*) { Note("NM_DBLCLK", static_cast<UINT>(header->idFrom)); }
    void OnFolderPicked(NMHDR* header, LRESULT*) { Note("TVN_SELCHANGED", static_cast<UINT>(header->idFrom)); }
    void OnFolderOpened(NMHDR* header, LRESULT*) { Note("TVN_ITEMEXPANDED", static_cast<UINT>(header->idFrom)); }
    void OnPageChanged(NMHDR* header, LRESULT*) { Note("TCN_SELCHANGE", static_cast<UINT>(header->idFrom)); }
    void OnSpinDelta(NMHDR* header, LRESULT*)
    {
        log.push_back("UDN_DELTAPOS " + std::to_string(reinterpret_cast<NMUPDOWN*>(header)->iDelta));
    }
    void OnHScroll(UINT code, UINT, CScrollBar* bar)
    {
        // The bar stands for the slider: the window the control is.
        log.push_back("WM_HSCROLL " + std::to_string(code) +
                      (bar && bar->m_hWnd == m_qualityBar.m_hWnd ? " slider" : " other"));
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        if (code == SB_THUMBPOSITION)
            log.push_back("WM_VSCROLL " + std::to_string(pos) +
                          (bar && bar->m_hWnd == m_spin.m_hWnd ? " spin" : " other"));
    }
    void OnContextMenu(CWnd*, CPoint point)
    {
        log.push_back("WM_CONTEXTMENU");
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, CmdCopy, u"&Copy");
        menu.AppendMenu(MF_STRING, CmdPaste, u"&Paste");
        menu.AppendMenu(MF_STRING, CmdRename, u"&Rename");
        menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    }
    void OnCopy() { Note("command", CmdCopy); }
    void OnPaste() { Note("command", CmdPaste); }
    void OnRename() { Note("command", CmdRename); }
    void OnUpdatePaste(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPictureDlg, CDialog)
ON_CONTROL_RANGE(EN_CHANGE, IdName, IdLast, OnEditChange)
ON_CONTROL_RANGE(CBN_EDITCHANGE, IdPlace, IdKind, OnEditText)
ON_CONTROL_RANGE(CBN_DROPDOWN, IdPlace, IdKind, OnDropDown)
ON_CONTROL_RANGE(CBN_CLOSEUP, IdPlace, IdKind, OnCloseUp)
ON_CONTROL_RANGE(CBN_SELCHANGE, IdPlace, IdKind, OnPicked)
ON_CONTROL_RANGE(LBN_SELCHANGE, IdFiles, IdFiles, OnListPicked)
ON_CONTROL_RANGE(LBN_DBLCLK, IdFiles, IdFiles, OnListDoubleClick)
ON_CONTROL_RANGE(BN_CLICKED, IdKeep, IdLarge, OnClicked)
ON_NOTIFY(LVN_ENDLABELEDITW, IdPictures, OnEndLabelEdit)
ON_NOTIFY(LVN_COLUMNCLICK, IdPictures, OnColumnClick)
ON_NOTIFY(NM_DBLCLK, IdPictures, OnListViewDoubleClick)
ON_NOTIFY(TVN_SELCHANGEDW, IdFolders, OnFolderPicked)
ON_NOTIFY(TVN_ITEMEXPANDEDW, IdFolders, OnFolderOpened)
ON_NOTIFY(TCN_SELCHANGE, IdPages, OnPageChanged)
ON_NOTIFY(UDN_DELTAPOS, IdCopiesSpin, OnSpinDelta)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_CONTEXTMENU()
ON_COMMAND(CmdCopy, OnCopy)
ON_COMMAND(CmdPaste, OnPaste)
ON_COMMAND(CmdRename, OnRename)
ON_UPDATE_COMMAND_UI(CmdPaste, OnUpdatePaste)
END_MESSAGE_MAP()

// A view with scroll bars of its own, a tool bar and tips for two areas:
// its message map writes what it got into `log`.
class CSheetView : public CWnd
{
public:
    static constexpr UINT kBack = 41001, kForward = 41002;
    static constexpr int kToolBar = 300, kBarHeight = 30;
    static constexpr INT_PTR kLeftArea = 1, kRightArea = 2;
    std::vector<std::string> log;
    CToolBarCtrl tools;
    std::u16string asked; // the tip text given on TTN_NEEDTEXT

    int OnCreate(LPCREATESTRUCTW)
    {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
        ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
        tools.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, CRect(0, 0, 200, kBarHeight), this, kToolBar);
        TBBUTTON buttons[2] = {};
        buttons[0].idCommand = static_cast<int>(kBack);
        buttons[0].fsState = TBSTATE_ENABLED;
        buttons[1].idCommand = static_cast<int>(kForward);
        buttons[1].fsState = TBSTATE_ENABLED;
        tools.AddButtons(2, buttons);
        EnableToolTips(TRUE);
        return 0;
    }
    // Below the tool bar: a left and a right half, each a tool.
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* tool) const override
    {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        if (point.y < kBarHeight || !::PtInRect(&client, point))
            return -1;
        const bool left = point.x < client.right / 2;
        tool->hwnd = m_hWnd;
        tool->uId = static_cast<UINT_PTR>(left ? kLeftArea : kRightArea);
        tool->rect = left ? RECT{0, kBarHeight, client.right / 2, client.bottom}
                          : RECT{client.right / 2, kBarHeight, client.right, client.bottom};
        tool->lpszText = left ? const_cast<LPWSTR>(u"The left half") : LPSTR_TEXTCALLBACKW;
        return static_cast<INT_PTR>(tool->uId);
    }
    void OnNeedText(UINT, NMHDR* header, LRESULT*)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        asked = u"The right half";
        info->lpszText = const_cast<LPWSTR>(asked.c_str());
        log.push_back("TTN_NEEDTEXT " + std::to_string(header->idFrom));
    }
    void OnVScroll(UINT code, UINT, CScrollBar* bar)
    {
        if (code != SB_ENDSCROLL)
            log.push_back("WM_VSCROLL " + std::to_string(code) + (bar ? " a control" : ""));
    }
    void OnHScroll(UINT code, UINT, CScrollBar* bar)
    {
        if (code != SB_ENDSCROLL)
            log.push_back("WM_HSCROLL " + std::to_string(code) + (bar ? " a control" : ""));
    }
    BOOL OnMouseWheel(UINT, short delta, CPoint)
    {
        log.push_back("WM_MOUSEWHEEL " + std::to_string(delta));
        return TRUE;
    }
    void OnBack() { log.push_back("command " + std::to_string(kBack)); }
    void OnForward() { log.push_back("command " + std::to_string(kForward)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSheetView, CWnd)
ON_WM_CREATE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_NOTIFY_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnNeedText)
ON_COMMAND(CSheetView::kBack, OnBack)
ON_COMMAND(CSheetView::kForward, OnForward)
END_MESSAGE_MAP()

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool Has(const std::vector<std::string>& log, const std::string& entry)
{
    for (const std::string& e : log)
        if (e == entry)
            return true;
    return false;
}

// Whether `expected` appears in `log` in this order (other entries between).
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& expected)
{
    std::size_t next = 0;
    for (const std::string& e : log)
        if (next < expected.size() && e == expected[next])
            ++next;
    return next == expected.size();
}

std::string Joined(const std::vector<std::string>& log)
{
    std::string all;
    for (const std::string& e : log)
        all += "[" + e + "] ";
    return all;
}

// Public: the tables' cases are lambdas handed the fixture.
class ControlsByHand : public ::testing::Test
{
public:
    void SetUp() override
    {
        win::test::InitGui();
        Open();
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(nullptr);
        Close();
        CWnd::DeleteTempMap();
    }
    // A new dialog, shown and active, its first control focused.
    void Open()
    {
        Close();
        dlg = std::make_unique<CPictureDlg>();
        ASSERT_TRUE(dlg->CreateIndirect(PictureTemplate()));
        app.m_pMainWnd = dlg.get();
        dlg->ShowWindow(SW_SHOW);
        ::SetActiveWindow(dlg->m_hWnd);
        Pump();
        dlg->log.clear();
    }
    void Close()
    {
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        app.m_pMainWnd = nullptr;
        dlg.reset();
        win::test::PumpUntilIdle();
    }
    // The program's own loop runs until nothing is left to do: each message
    // goes through PreTranslateMessage (the dialog manager's keys) first.
    void Pump()
    {
        for (int quiet = 0; quiet < 2;)
        {
            MSG m;
            if (::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
            {
                app.PumpMessage();
                quiet = 0;
            }
            else
                ++quiet;
        }
    }
    HWND Control(int id) const { return ::GetDlgItem(dlg->m_hWnd, id); }
    RECT ClientOf(int id) const
    {
        RECT r{};
        ::GetClientRect(Control(id), &r);
        return r;
    }
    // The shown drop-down list, among this program's top-level windows.
    HWND OpenList() const
    {
        for (HWND h = ::GetWindow(dlg->m_hWnd, GW_HWNDFIRST); h; h = ::GetWindow(h, GW_HWNDNEXT))
        {
            WCHAR name[32] = {};
            ::GetClassNameW(h, name, 32);
            if (std::u16string(name) == u"ComboLBox" && ::IsWindowVisible(h))
                return h;
        }
        return nullptr;
    }
    CString Text(int id) const
    {
        CString s;
        dlg->GetDlgItemText(id, s);
        return s;
    }
    CWinApp app{u"ControlsByHand"};
    std::unique_ptr<CPictureDlg> dlg;
};

// ---- typed text --------------------------------------------------------------------------

// Every printable character and a few beyond ASCII, typed or composed into
// each text field, reach the members exactly when Enter ends the dialog.
TEST_F(ControlsByHand, everyCharacterTypedOrComposedReachesTheMembersWhenEnterEndsTheDialog)
{
    std::u16string printable;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable += c;
    const std::u16string beyond = u" é ü ß 中 😀";
    struct Case
    {
        const char* what;
        int id;
        CString CPictureDlg::*member;
        std::u16string typed, composed;
        const char* change;
    };
    const Case cases[] = {
        {"the name's edit, typed", IdName, &CPictureDlg::m_name, printable + beyond, u"", "EN_CHANGE"},
        {"the name's edit, composed after typing", IdName, &CPictureDlg::m_name, u"Caf", u"é 中文 😀", "EN_CHANGE"},
        {"the place box's edit, typed", IdPlace, &CPictureDlg::m_place, printable + beyond, u"", "CBN_EDITCHANGE"},
        {"the file name a person renames to", IdName, &CPictureDlg::m_name, u"Renamed_one (2)!.JPG", u"",
         "EN_CHANGE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        input::MouseClick(Control(c.id), POINT{6, 6});
        Pump();
        HWND focus = ::GetFocus();
        ASSERT_TRUE(focus == Control(c.id) || ::IsChild(Control(c.id), focus)) << "the click focuses the field";
        input::KeyClick(focus, 'A', input::kControl);
        input::TypeKeys(focus, c.typed);
        if (!c.composed.empty())
            input::Compose(focus, c.composed, u"e");
        Pump();
        EXPECT_TRUE(Has(dlg->log, std::string(c.change) + " " + std::to_string(c.id))) << Joined(dlg->log);
        input::KeyClick(focus, VK_RETURN);
        Pump();
        EXPECT_EQ(dlg->ended, IDOK) << Joined(dlg->log);
        EXPECT_EQ((*dlg).*(c.member), CString((c.typed + c.composed).c_str()));
    }
}

// ---- the dialog manager's keys -----------------------------------------------------------

TEST_F(ControlsByHand, theDialogsKeysMoveTheFocusPressItsButtonsAndEndIt)
{
    struct Case
    {
        const char* what;
        std::function<void(ControlsByHand&)> act;
        std::function<void(ControlsByHand&)> check;
    };
    const Case cases[] = {
        {"Tab from the name to the place box's edit and on to the kind list, Shift+Tab back",
         [](ControlsByHand& t) {
             input::MouseClick(t.Control(IdName), POINT{6, 6});
             input::KeyClick(t.Control(IdName), VK_TAB);
             t.Pump();
             EXPECT_TRUE(::IsChild(t.Control(IdPlace), ::GetFocus()));
             input::KeyClick(::GetFocus(), VK_TAB);
             t.Pump();
             EXPECT_EQ(::GetFocus(), t.Control(IdKind)) << "the box's edit stands for the box";
             input::KeyClick(::GetFocus(), VK_TAB, input::kShift);
             t.Pump();
             EXPECT_TRUE(::IsChild(t.Control(IdPlace), ::GetFocus()));
             input::KeyClick(::GetFocus(), VK_TAB, input::kShift);
         },
         [](ControlsByHand& t) { EXPECT_EQ(::GetFocus(), t.Control(IdName)); }},
        {"Alt+K ticks the check box by its mnemonic",
         [](ControlsByHand& t) { input::KeyClick(t.Control(IdName), 'K', input::kAlt); },
         [](ControlsByHand& t) {
             EXPECT_TRUE(Has(t.dlg->log, "BN_CLICKED " + std::to_string(IdKeep))) << Joined(t.dlg->log);
             input::KeyClick(::GetFocus(), VK_RETURN);
             t.Pump();
             EXPECT_EQ(t.dlg->m_keep, 1);
         }},
        {"Space on the focused check box, then a click on Large",
         [](ControlsByHand& t) {
             input::MouseClick(t.Control(IdKeep), POINT{5, 5});
             input::KeyClick(t.Control(IdKeep), VK_SPACE);
             input::MouseClick(t.Control(IdLarge), POINT{5, 5});
         },
         [](ControlsByHand& t) {
             input::KeyClick(::GetFocus(), VK_RETURN);
             t.Pump();
             EXPECT_EQ(t.dlg->m_keep, 0) << "clicked, then unticked by Space";
             EXPECT_EQ(t.dlg->m_size, 1);
             EXPECT_TRUE(InOrder(t.dlg->log, {"BN_CLICKED " + std::to_string(IdKeep),
                                              "BN_CLICKED " + std::to_string(IdKeep),
                                              "BN_CLICKED " + std::to_string(IdLarge)}))
                 << Joined(t.dlg->log);
         }},
        {"Escape after typing cancels and leaves the members alone",
         [](ControlsByHand& t) {
             input::MouseClick(t.Control(IdName), POINT{6, 6});
             input::TypeKeys(t.Control(IdName), u"_new");
             input::KeyClick(t.Control(IdName), VK_ESCAPE);
         },
         [](ControlsByHand& t) {
             EXPECT_EQ(t.dlg->ended, IDCANCEL);
             EXPECT_EQ(t.dlg->m_name, CString(u"holiday"));
         }},
        {"a click on Cancel",
         [](ControlsByHand& t) { input::MouseClick(t.Control(IDCANCEL), Middle(t.ClientOf(IDCANCEL))); },
         [](ControlsByHand& t) { EXPECT_EQ(t.dlg->ended, IDCANCEL); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        c.act(*this);
        Pump();
        c.check(*this);
    }
}

// ---- drop-down lists ---------------------------------------------------------------------

// Each drop-down opens by its arrow, F4 or Alt+Down, and the last entry
// clicked is the member's when the dialog ends.
TEST_F(ControlsByHand, aDropDownOpensByItsArrowF4OrAltDownAndItsLastEntryClickedIsTheMembers)
{
    struct Case
    {
        const char* what;
        int id;
        int vk; // 0: the arrow clicked
        unsigned modifiers;
    };
    const Case cases[] = {
        {"the kind list's arrow", IdKind, 0, 0},           {"F4 on the kind list", IdKind, VK_F4, 0},
        {"Alt+Down on the kind list", IdKind, VK_DOWN, input::kAlt}, {"the place box's arrow", IdPlace, 0, 0},
        {"F4 in the place box's edit", IdPlace, VK_F4, 0}, {"Alt+Down in the place box's edit", IdPlace, VK_DOWN, input::kAlt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        const RECT box = ClientOf(c.id);
        if (c.vk)
        {
            // Focused without a click: a click on a drop-down list opens it.
            ::SetFocus(Control(c.id));
            Pump();
            input::KeyClick(::GetFocus(), c.vk, c.modifiers);
        }
        else
            input::MouseClick(Control(c.id), POINT{box.right - 6, box.bottom / 2});
        Pump();
        HWND list = OpenList();
        ASSERT_NE(list, nullptr) << "the list shows";
        EXPECT_TRUE(Has(dlg->log, "CBN_DROPDOWN " + std::to_string(c.id))) << Joined(dlg->log);
        const int count = static_cast<int>(::SendMessageW(Control(c.id), CB_GETCOUNT, 0, 0));
        const int row = static_cast<int>(::SendMessageW(Control(c.id), CB_GETITEMHEIGHT, 0, 0));
        input::MouseClick(list, POINT{10, (count - 1) * row + row / 2});
        Pump();
        EXPECT_EQ(OpenList(), nullptr);
        EXPECT_TRUE(InOrder(dlg->log, {"CBN_SELCHANGE " + std::to_string(c.id), "CBN_CLOSEUP " + std::to_string(c.id)}))
            << Joined(dlg->log);
        EXPECT_NE(dlg->ended, IDOK) << "the click on the list does not end the dialog";
        input::KeyClick(::GetFocus(), VK_RETURN);
        Pump();
        ASSERT_EQ(dlg->ended, IDOK);
        if (c.id == IdKind)
            EXPECT_EQ(dlg->m_kind, count - 1);
        else
            EXPECT_EQ(dlg->m_place, CString(u"Garden"));
    }
}

// Enter and Escape on an open list belong to the list: Enter takes the entry
// the keys reached, Escape takes the list back; the dialog stays open.
TEST_F(ControlsByHand, enterAndEscapeOnAnOpenListCloseTheListNotTheDialog)
{
    struct Case
    {
        const char* what;
        int vk;
        int expectedKind;
    };
    const Case cases[] = {{"Enter takes the entry reached", VK_RETURN, 2}, {"Escape goes back", VK_ESCAPE, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        ::SetFocus(Control(IdKind));
        Pump();
        input::KeyClick(Control(IdKind), VK_F4);
        input::KeyClick(Control(IdKind), VK_DOWN);
        input::KeyClick(Control(IdKind), VK_DOWN);
        Pump();
        ASSERT_NE(OpenList(), nullptr);
        input::KeyClick(Control(IdKind), c.vk);
        Pump();
        EXPECT_EQ(OpenList(), nullptr);
        EXPECT_EQ(dlg->ended, 0) << Joined(dlg->log);
        EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
        EXPECT_EQ(dlg->m_kindBox.GetCurSel(), c.expectedKind);
    }
}

// ---- lists, trees, tabs and the list's header --------------------------------------------

TEST_F(ControlsByHand, listsTreesTabsAndHeadersTellTheDialogWhatWasClickedOrPressed)
{
    struct Case
    {
        const char* what;
        std::function<void(ControlsByHand&)> act;
        std::vector<std::string> expected; // in this order in the log
        std::function<void(ControlsByHand&)> check;
    };
    auto row = [](ControlsByHand& t) { return static_cast<int>(::SendMessageW(t.Control(IdFiles), LB_GETITEMHEIGHT, 0, 0)); };
    auto labelOf = [](ControlsByHand& t, int item) {
        RECT r{};
        t.dlg->m_pictures.GetItemRect(item, &r, LVIR_LABEL);
        return Middle(r);
    };
    // F2 on a picture clicked: its label's edit, typed into.
    auto editLabel = [&](ControlsByHand& t, int item, const std::u16string& typed) {
        input::MouseClick(t.Control(IdPictures), labelOf(t, item));
        input::KeyClick(t.Control(IdPictures), VK_F2);
        t.Pump();
        HWND edit = reinterpret_cast<HWND>(::SendMessageW(t.Control(IdPictures), LVM_GETEDITCONTROL, 0, 0));
        EXPECT_NE(edit, nullptr);
        input::KeyClick(edit, 'A', input::kControl);
        input::TypeKeys(edit, typed);
        return edit;
    };
    auto folder = [](ControlsByHand& t, HTREEITEM item) {
        RECT r{};
        t.dlg->m_folders.GetItemRect(item, &r, TRUE);
        return Middle(r);
    };
    const std::string files = std::to_string(IdFiles), pictures = std::to_string(IdPictures),
                      folders = std::to_string(IdFolders), pages = std::to_string(IdPages);
    const Case cases[] = {
        {"a list box entry clicked, then Down",
         [&](ControlsByHand& t) {
             input::MouseClick(t.Control(IdFiles), POINT{10, row(t) + row(t) / 2});
             input::KeyClick(t.Control(IdFiles), VK_DOWN);
         },
         {"LBN_SELCHANGE " + files, "LBN_SELCHANGE " + files},
         [](ControlsByHand& t) {
             input::KeyClick(::GetFocus(), VK_RETURN);
             t.Pump();
             EXPECT_EQ(t.dlg->m_file, 2);
         }},
        {"a list box entry double-clicked",
         [&](ControlsByHand& t) { input::MouseDoubleClick(t.Control(IdFiles), POINT{10, 3 * row(t) + row(t) / 2}); },
         {"LBN_SELCHANGE " + files, "LBN_DBLCLK " + files},
         nullptr},
        {"the wheel over the list box",
         [&](ControlsByHand& t) {
             // The click focuses the list; the wheel then goes to it.
             input::MouseClick(t.Control(IdFiles), POINT{10, row(t) / 2});
             t.Pump();
             input::WheelAt(t.Control(IdFiles), POINT{10, 10}, -WHEEL_DELTA);
         },
         {},
         [](ControlsByHand& t) { EXPECT_GT(t.dlg->m_files.GetTopIndex(), 0); }},
        {"a picture renamed with F2 in the list view, ended with Enter",
         [&](ControlsByHand& t) { input::KeyClick(editLabel(t, 0, u"Renamed_one (2)!.JPG"), VK_RETURN); },
         {"LVN_ENDLABELEDIT " + pictures},
         [](ControlsByHand& t) {
             EXPECT_EQ(t.dlg->editedLabel, u"Renamed_one (2)!.JPG");
             EXPECT_EQ(t.dlg->m_pictures.GetItemText(0, 0), CString(u"Renamed_one (2)!.JPG"));
             EXPECT_EQ(t.dlg->ended, 0) << "Enter ends the label's edit, not the dialog";
         }},
        {"a label edit left by Escape",
         [&](ControlsByHand& t) { input::KeyClick(editLabel(t, 1, u"x"), VK_ESCAPE); },
         {"LVN_ENDLABELEDIT " + pictures},
         [](ControlsByHand& t) {
             EXPECT_EQ(t.dlg->editedLabel, u"<cancelled>");
             EXPECT_EQ(t.dlg->m_pictures.GetItemText(1, 0), CString(u"two.jpg"));
             EXPECT_EQ(t.dlg->ended, 0) << "Escape ends the label's edit, not the dialog";
         }},
        {"a list view item double-clicked",
         [&](ControlsByHand& t) { input::MouseDoubleClick(t.Control(IdPictures), labelOf(t, 1)); },
         {"NM_DBLCLK " + pictures},
         nullptr},
        {"the list view's Size column header clicked",
         [](ControlsByHand& t) {
             HWND header = reinterpret_cast<HWND>(::SendMessageW(t.Control(IdPictures), LVM_GETHEADER, 0, 0));
             ASSERT_NE(header, nullptr);
             input::MouseClick(header, POINT{120 + 30, 8});
         },
         {"LVN_COLUMNCLICK 1"},
         nullptr},
        {"a folder clicked",
         [&](ControlsByHand& t) {
             HTREEITEM work = t.dlg->m_folders.GetNextSiblingItem(t.dlg->holidays);
             input::MouseClick(t.Control(IdFolders), folder(t, work));
         },
         {"TVN_SELCHANGED " + folders},
         [](ControlsByHand& t) {
             EXPECT_EQ(t.dlg->m_folders.GetItemText(t.dlg->m_folders.GetSelectedItem()), CString(u"Work"));
         }},
        {"a folder opened by the Right key, then Down to its child",
         [&](ControlsByHand& t) {
             input::MouseClick(t.Control(IdFolders), folder(t, t.dlg->holidays));
             input::KeyClick(t.Control(IdFolders), VK_RIGHT);
             input::KeyClick(t.Control(IdFolders), VK_DOWN);
         },
         {"TVN_ITEMEXPANDED " + folders, "TVN_SELCHANGED " + folders},
         [](ControlsByHand& t) { EXPECT_EQ(t.dlg->m_folders.GetSelectedItem(), t.dlg->summer); }},
        {"the third tab clicked",
         [](ControlsByHand& t) {
             RECT third{};
             ::SendMessageW(t.Control(IdPages), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
             input::MouseClick(t.Control(IdPages), Middle(third));
         },
         {"TCN_SELCHANGE " + pages},
         [](ControlsByHand& t) { EXPECT_EQ(t.dlg->m_pages.GetCurSel(), 2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        c.act(*this);
        Pump();
        EXPECT_TRUE(InOrder(dlg->log, c.expected)) << Joined(dlg->log);
        if (c.check)
            c.check(*this);
    }
}

// ---- sliders and spins -------------------------------------------------------------------

// A slider and a spin tell the dialog through WM_HSCROLL / WM_VSCROLL with
// their own objects, and their positions are the members' when it ends.
TEST_F(ControlsByHand, aSliderAndASpinScrollTheDialogWithTheirObjectsAndSetTheMembers)
{
    struct Case
    {
        const char* what;
        std::function<void(ControlsByHand&)> act;
        std::vector<std::string> expected;
        int quality, copies;
    };
    const std::string slider = " slider";
    const Case cases[] = {
        {"Right on the slider",
         [](ControlsByHand& t) {
             input::MouseClick(t.Control(IdQuality), Middle(t.ClientOf(IdQuality))); // on the thumb
             input::KeyClick(t.Control(IdQuality), VK_RIGHT);
         },
         {"WM_HSCROLL " + std::to_string(TB_LINEDOWN) + slider}, kQualityStart + 1, kCopiesStart},
        {"Page Down on the slider",
         [](ControlsByHand& t) {
             input::MouseClick(t.Control(IdQuality), Middle(t.ClientOf(IdQuality)));
             input::KeyClick(t.Control(IdQuality), VK_NEXT);
         },
         {"WM_HSCROLL " + std::to_string(TB_PAGEDOWN) + slider}, kQualityStart + kQualityPage, kCopiesStart},
        {"a click on the slider's channel right of its thumb",
         [](ControlsByHand& t) {
             const RECT r = t.ClientOf(IdQuality);
             input::MouseClick(t.Control(IdQuality), POINT{r.right - 8, r.bottom / 2});
         },
         {"WM_HSCROLL " + std::to_string(TB_PAGEDOWN) + slider}, kQualityStart + kQualityPage, kCopiesStart},
        {"the spin's upper arrow clicked",
         [](ControlsByHand& t) { input::MouseClick(t.Control(IdCopiesSpin), POINT{4, 3}); },
         {"UDN_DELTAPOS 1", "WM_VSCROLL " + std::to_string(kCopiesStart + 1) + " spin"}, kQualityStart,
         kCopiesStart + 1},
        {"Up in the spin's buddy",
         [](ControlsByHand& t) {
             input::MouseClick(t.Control(IdCopies), POINT{4, 4});
             input::KeyClick(t.Control(IdCopies), VK_UP);
             input::KeyClick(t.Control(IdCopies), VK_UP);
         },
         {"UDN_DELTAPOS 1", "UDN_DELTAPOS 1"}, kQualityStart, kCopiesStart + 2},
        {"a number typed into the spin's buddy",
         [](ControlsByHand& t) {
             input::MouseClick(t.Control(IdCopies), POINT{4, 4});
             input::KeyClick(t.Control(IdCopies), 'A', input::kControl);
             input::TypeKeys(t.Control(IdCopies), u"12");
         },
         {"EN_CHANGE " + std::to_string(IdCopies)}, kQualityStart, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        c.act(*this);
        Pump();
        EXPECT_TRUE(InOrder(dlg->log, c.expected)) << Joined(dlg->log);
        input::KeyClick(::GetFocus() ? ::GetFocus() : dlg->m_hWnd, VK_RETURN);
        Pump();
        ASSERT_EQ(dlg->ended, IDOK) << Joined(dlg->log);
        EXPECT_EQ(dlg->m_quality, c.quality);
        EXPECT_EQ(dlg->m_copies, c.copies);
    }
}

// ---- menus -------------------------------------------------------------------------------

// A right click asks the dialog for its context menu; the menu follows the
// keys and the pointer, and its update handler's disabled item runs nothing.
TEST_F(ControlsByHand, aContextMenuRunsTheChosenCommandAndNotTheOneItsUpdateHandlerDisabled)
{
    struct Case
    {
        const char* what;
        std::function<void(const win::PopupMenuRequest&)> act;
        std::vector<std::string> ran;
    };
    const std::string copy = "command " + std::to_string(CmdCopy), rename = "command " + std::to_string(CmdRename);
    const Case cases[] = {
        {"the mnemonic of Copy", [](const win::PopupMenuRequest& r) { input::TypeKeys(r.popup, u"c"); }, {copy}},
        {"the mnemonic of the disabled Paste", [](const win::PopupMenuRequest& r) { input::TypeKeys(r.popup, u"p"); },
         {}},
        {"a click on the disabled Paste",
         [](const win::PopupMenuRequest& r) {
             RECT item{};
             win::GetPopupItemRect(r.popup, 1, &item);
             input::MouseClick(r.popup, Middle(item));
         },
         {}},
        {"a click on Rename",
         [](const win::PopupMenuRequest& r) {
             RECT item{};
             win::GetPopupItemRect(r.popup, 2, &item);
             input::MouseClick(r.popup, Middle(item));
         },
         {rename}},
        {"Escape", [](const win::PopupMenuRequest& r) { input::KeyClick(r.popup, VK_ESCAPE); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
            c.act(r);
            return win::kPopupMenuRunLoop;
        });
        RECT client{};
        ::GetClientRect(dlg->m_hWnd, &client);
        // Below the tabs, left of the buttons: the dialog itself.
        input::MouseClick(dlg->m_hWnd, POINT{20, client.bottom - 12}, win::test::Button::Right);
        Pump();
        win::SetPopupMenuAnswerer(nullptr);
        ASSERT_TRUE(Has(dlg->log, "WM_CONTEXTMENU")) << Joined(dlg->log);
        std::vector<std::string> commands;
        for (const std::string& e : dlg->log)
            if (e.rfind("command", 0) == 0)
                commands.push_back(e);
        EXPECT_EQ(commands, c.ran);
    }
}

// ---- a view's scroll bars, wheel, tool bar and tips --------------------------------------

// A view's own scroll bars, drawn in its frame, take the pointer, a view in a
// frame's and a top-level window's alike; the wheel, its tool bar's buttons
// and the tips of its areas reach its message map.
TEST_F(ControlsByHand, aViewsScrollBarsWheelToolBarAndTipsReachItsMessageMap)
{
    Close();
    struct Case
    {
        const char* what;
        std::function<void(CSheetView&)> act;
        std::vector<std::string> expected;
        std::u16string tip; // shown after the pointer rested, when not empty
    };
    auto client = [](CSheetView& v) {
        RECT r{};
        ::GetClientRect(v.m_hWnd, &r);
        return r;
    };
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    const Case cases[] = {
        {"the vertical bar's lower arrow",
         [&](CSheetView& v) { input::MouseClick(v.m_hWnd, POINT{client(v).right + bar / 2, client(v).bottom - 4}); },
         {"WM_VSCROLL " + std::to_string(SB_LINEDOWN)}, u""},
        {"the vertical bar's channel below its thumb",
         [&](CSheetView& v) {
             input::MouseClick(v.m_hWnd, POINT{client(v).right + bar / 2, client(v).bottom - bar - 8});
         },
         {"WM_VSCROLL " + std::to_string(SB_PAGEDOWN)}, u""},
        {"the horizontal bar's right arrow",
         [&](CSheetView& v) { input::MouseClick(v.m_hWnd, POINT{client(v).right - 4, client(v).bottom + bar / 2}); },
         {"WM_HSCROLL " + std::to_string(SB_LINERIGHT)}, u""},
        {"the wheel turned a notch towards the user",
         [&](CSheetView& v) { input::WheelAt(v.m_hWnd, POINT{40, 60}, -WHEEL_DELTA); },
         {"WM_MOUSEWHEEL " + std::to_string(-WHEEL_DELTA)}, u""},
        {"the tool bar's second button",
         [](CSheetView& v) {
             RECT second{};
             v.tools.GetItemRect(1, &second);
             input::MouseClick(v.tools.m_hWnd, Middle(second));
         },
         {"command " + std::to_string(CSheetView::kForward)}, u""},
        {"the pointer resting on the left half",
         [&](CSheetView& v) { input::MouseMoveTo(v.m_hWnd, POINT{20, client(v).bottom - 20}); }, {}, u"The left half"},
        {"the pointer resting on the right half",
         [&](CSheetView& v) { input::MouseMoveTo(v.m_hWnd, POINT{client(v).right - 20, client(v).bottom - 20}); },
         {"TTN_NEEDTEXT " + std::to_string(CSheetView::kRightArea)}, u"The right half"},
    };
    for (const bool topLevel : {false, true})
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(topLevel ? "a top-level window with bars of its own" : "a view in a frame");
        // The view in a frame, as a program's views are, or a window of its own.
        CWnd frame;
        CSheetView view;
        if (topLevel)
            ASSERT_TRUE(view.CreateEx(0, nullptr, u"Sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                                      100, 100, 360, 250, nullptr, nullptr));
        else
        {
            ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                       nullptr, nullptr));
            ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 360,
                                      250, frame.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1))));
        }
        CWnd& top = topLevel ? static_cast<CWnd&>(view) : frame;
        app.m_pMainWnd = &top;
        ::SetActiveWindow(top.m_hWnd);
        ::SetFocus(view.m_hWnd);
        win::test::UseTestClock();
        Pump();
        view.log.clear();
        c.act(view);
        Pump();
        if (!c.tip.empty())
        {
            win::test::AdvanceClock(1000);
            Pump();
            HWND tips = view.GetToolTipWindow();
            ASSERT_NE(tips, nullptr);
            EXPECT_TRUE(::IsWindowVisible(tips));
            WCHAR shown[64] = {};
            ::GetWindowTextW(tips, shown, 64);
            EXPECT_EQ(std::u16string(shown), c.tip);
        }
        win::test::UseRealClock();
        EXPECT_TRUE(InOrder(view.log, c.expected)) << Joined(view.log);
        if (c.what == std::string("the vertical bar's lower arrow"))
        {
            std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
            win::test::SavePng(win::test::RenderWindow(top.m_hWnd),
                               std::string(LUMIO_BINARY_DIR) + "/test-artifacts/view-bars-" +
                                   (topLevel ? "top-level" : "child") + ".png");
        }
        app.m_pMainWnd = nullptr;
        top.DestroyWindow();
        Pump();
    }
}
} // namespace ControlInputTest_test
