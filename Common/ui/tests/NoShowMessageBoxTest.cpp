#include "Common/ui/NoShowMessageBox.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

namespace no_show_message_box_test {

namespace
{
// Answers its own question at once, for the modal runs.
template <class Box> class CAnsweringBox : public Box
{
public:
    using Box::Box;
    int answer = IDOK;

protected:
    BOOL OnInitDialog() override
    {
        Box::OnInitDialog();
        this->PostMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
        return TRUE;
    }
};

class MessageBoxes : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 500, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    static void ClickItem(CDialog& box, int id)
    {
        CRect r;
        box.GetDlgItem(id)->GetClientRect(&r);
        win::test::Click(win::test::ScreenPoint(box.GetDlgItem(id)->m_hWnd, 5, r.Height() / 2));
        win::test::PumpUntilIdle();
    }
    static CString Text(CDialog& box, int id)
    {
        CString s;
        box.GetDlgItem(id)->GetWindowText(s);
        return s;
    }
    LanguageModule texts{uitest::ControlsSource("string 900 \"The pictures were copied.\"\n"
                                                "string 901 \"Copy\"\n"
                                                "string 902 \"Do not ask again\"\n")};
    HINSTANCE previous = nullptr;
    CWnd parent;
};

const HICON kExclamation = LoadIconW(nullptr, IDI_EXCLAMATION);
} // namespace

TEST_F(MessageBoxes, theNoticeShowsItsTextsAndIconAndReportsTheBox)
{
    CNoShowMessageBox box(&parent, 900, 901, 32515);
    ASSERT_TRUE(box.Create(CNoShowMessageBox::IDD, &parent));
    box.ShowWindow(SW_SHOW);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(box, 7701), CString(u"The pictures were copied."));
    CString caption;
    box.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"Copy"));
    EXPECT_EQ(reinterpret_cast<HICON>(box.GetDlgItem(7703)->SendMessage(STM_GETICON)), kExclamation);
    EXPECT_FALSE(box.GetNoShow());
    ClickItem(box, 7702);
    EXPECT_TRUE(box.GetNoShow());
    win::test::SavePng(win::test::RenderWindow(box.m_hWnd), uitest::PngPath("message-box-no-show"));
    ClickItem(box, 7702);
    EXPECT_FALSE(box.GetNoShow());
    box.DestroyWindow();

    CAnsweringBox<CNoShowMessageBox> modal(&parent, 900, 901, 32515);
    EXPECT_EQ(modal.Show(), IDOK);
}

TEST_F(MessageBoxes, theQuestionShowsTheCheckItWillReturn)
{
    struct Case
    {
        bool checked;
        bool disableCancel;
        bool cancelEnabled;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{true, true, false},
                         Case{false, true, true}})
    {
        COkCancelNoShowMessageBox box(900, 902, 901, 32515, {c.checked, false, c.disableCancel}, &parent);
        ASSERT_TRUE(box.Create(COkCancelNoShowMessageBox::IDD, &parent));
        box.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
        EXPECT_EQ(box.IsDlgButtonChecked(31002), c.checked ? BST_CHECKED : BST_UNCHECKED) << "shown as it is";
        EXPECT_EQ(box.GetChecked(), c.checked);
        EXPECT_EQ(box.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE, c.cancelEnabled) << c.checked;
        EXPECT_EQ(Text(box, 31002), CString(u"Do not ask again"));
        EXPECT_EQ(reinterpret_cast<HICON>(box.GetDlgItem(31003)->SendMessage(STM_GETICON)), kExclamation);
        ClickItem(box, 31002);
        EXPECT_EQ(box.GetChecked(), !c.checked);
        if (c.disableCancel)
        {
            EXPECT_EQ(box.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE, c.checked) << "greyed only while checked";
        }
        ClickItem(box, 31002);
        EXPECT_EQ(box.GetChecked(), c.checked);
        EXPECT_EQ(box.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE, c.cancelEnabled);
        box.DestroyWindow();
    }
}

TEST_F(MessageBoxes, anEmptyLabelHidesTheBoxAndCustomLabelsReplaceTheButtons)
{
    COkCancelNoShowMessageBox box(u"Delete the pictures?", u"", u"Delete", 32514, {true, true, false}, &parent);
    ASSERT_TRUE(box.Create(COkCancelNoShowMessageBox::IDD, &parent));
    box.ShowWindow(SW_SHOW);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(box.GetDlgItem(31002)->IsWindowVisible());
    EXPECT_TRUE(box.GetChecked()) << "the initial value stays";
    EXPECT_EQ(Text(box, IDOK), CString(u"&Yes"));
    EXPECT_EQ(Text(box, IDCANCEL), CString(u"&No"));
    EXPECT_EQ(Text(box, 31001), CString(u"Delete the pictures?"));
    win::test::SavePng(win::test::RenderWindow(box.m_hWnd), uitest::PngPath("message-box-ok-cancel"));
    box.DestroyWindow();

    COkCancelNoShowMessageBox ownIcon(u"?", u"x", u"t", 7012, {}, &parent);
    ASSERT_TRUE(ownIcon.Create(COkCancelNoShowMessageBox::IDD, &parent));
    EXPECT_EQ(ownIcon.GetDlgItem(31003)->SendMessage(STM_GETICON), 0) << "only system icons";
    ownIcon.DestroyWindow();

    CAnsweringBox<COkCancelNoShowMessageBox> modal(u"?", u"x", u"t", 32516, COkCancelNoShowMessageBox::Options{},
                                                   &parent);
    modal.answer = IDCANCEL;
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
}

} // namespace no_show_message_box_test
