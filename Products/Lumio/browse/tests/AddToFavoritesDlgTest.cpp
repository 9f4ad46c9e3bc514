// The add-to-favourites dialog driven by messages: the name proposed from the
// item, OK off while the name is blank, a name no file may have refused with
// warning 1119 (the dialog stays), and the name handed back: a folder's as
// typed, a file's with the shortcut's extension.
#include "BrowseTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/AddToFavoritesDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace AddToFavoritesDlgTest_test
{
using namespace browsetest;
namespace fs = std::filesystem;

// Runs a test's script inside the dialog's own modal loop: OnInitDialog posts kRunScript,
// WindowProc catches it and hands the script this dialog, and the script types, presses and checks
// until a press closes the dialog and DoModal returns. A script must therefore end with a press
// that is accepted, or DoModal keeps waiting.
class Scripted : public CAddToFavoritesDlg
{
public:
    static constexpr UINT kRunScript = WM_APP + 62;
    Scripted(const DirEntryRefCountPtr& entry, std::function<void(Scripted&)> script)
        : CAddToFavoritesDlg(nullptr, nullptr, entry), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL r = CAddToFavoritesDlg::OnInitDialog();
        // Posted, not sent: the script runs only after OnInitDialog has returned and messages are
        // being pumped, so it sees the finished dialog.
        PostMessage(kRunScript);
        return r;
    }
    HWND Item(int id) { return ::GetDlgItem(m_hWnd, id); }
    // Sent straight to the dialog, so its handler has run on return. Whether the button is enabled
    // isn't looked at here; scripts check that themselves.
    void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id))); }
    void Type(const std::u16string& text)
    {
        ::SetWindowTextW(Item(kNameEdit), text.c_str());
        // Reports the edit's change explicitly, so the dialog has reacted to the new text before
        // Type returns.
        SendMessage(WM_COMMAND, MAKEWPARAM(kNameEdit, EN_CHANGE), reinterpret_cast<LPARAM>(Item(kNameEdit)));
    }
    std::u16string Text(int id)
    {
        // One character more than the text, for the terminator; the second resize cuts it off
        // again. "Photo.jpg" gets a buffer of 10 and ends as 9.
        std::u16string t(static_cast<size_t>(::GetWindowTextLengthW(Item(id))) + 1, u'\0');
        t.resize(static_cast<size_t>(::GetWindowTextW(Item(id), t.data(), static_cast<int>(t.size()))));
        return t;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CAddToFavoritesDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(Scripted&)> script;
};

class AddToFavoritesDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm.Initialize();
        // Answers each warning with OK at once and records its text, so no box waits for a user in
        // the middle of a script.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            warnings.push_back(request.text);
            return IDOK;
        });
        fs::create_directories(folder.Path("Holiday"));
        std::ofstream(folder.Path("Photo.jpg")) << "x";
    }
    // The answerer captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { win::SetMessageBoxAnswerer(previous); }
    DirEntryRefCountPtr Entry(const std::string& name)
    {
        return dm.GetDirEntry(win32::Utf8ToUtf16(folder.Path(name)).c_str());
    }

    // Members are built in this order and destroyed in reverse, so the registry, texts and folder
    // outlive the data manager.
    PrivateRegistry registry;
    ProgramTexts texts;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::vector<std::u16string> warnings;
    win::MessageBoxAnswerer previous;
};

TEST_F(AddToFavoritesDialog, proposesTheItemsNameAndHandsBackAFilesWithTheShortcutsExtension)
{
    struct Case
    {
        const char* item;
        const char16_t* proposed;
        const char16_t* typed; // null: the proposal kept
        const char16_t* name;
    };
    // Only the last extension gives way: "Best.of.2007.jpg" becomes "Best.of.2007.desktop", while
    // "Photo" simply gains one.
    const Case cases[] = {
        {"Photo.jpg", u"Photo.jpg", nullptr, u"Photo.desktop"},
        {"Photo.jpg", u"Photo.jpg", u"Photo", u"Photo.desktop"},
        {"Photo.jpg", u"Photo.jpg", u"Best.of.2007.jpg", u"Best.of.2007.desktop"},
        {"Holiday", u"Holiday", nullptr, u"Holiday"},
        {"Holiday", u"Holiday", u"Summer 2007", u"Summer 2007"},
    };
    for (const Case& c : cases)
    {
        Scripted dialog(Entry(c.item), [&](Scripted& d) {
            EXPECT_EQ(d.Text(CAddToFavoritesDlg::kNameEdit), c.proposed) << c.item;
            EXPECT_EQ(d.Text(CAddToFavoritesDlg::kPathText), win32::Utf8ToUtf16(folder.Path(c.item))) << c.item;
            EXPECT_TRUE(::GetWindowLongW(d.Item(CAddToFavoritesDlg::kPathText), GWL_STYLE) & SS_PATHELLIPSIS);
            if (c.typed)
                d.Type(c.typed);
            d.Press(IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.item;
        // Read after the dialog has closed, so the name must outlive the edit control.
        EXPECT_EQ(dialog.GetName(), c.name) << c.item;
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AddToFavoritesDialog, keepsOkOffForABlankNameAndRefusesOneNoFileMayHave)
{
    Scripted dialog(Entry("Photo.jpg"), [&](Scripted& d) {
        d.Type(u"   ");
        // EXPECT rather than ASSERT: a failed ASSERT would leave the script before its last press,
        // and the dialog would stay open.
        EXPECT_FALSE(::IsWindowEnabled(d.Item(IDOK))) << "a blank name";
        d.Type(u"a:b");
        // The colon doesn't turn OK off; the name is refused only when OK is pressed.
        EXPECT_TRUE(::IsWindowEnabled(d.Item(IDOK)));
        d.Press(IDOK);
        // Refused: the warning, the dialog still open, the edit focused.
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(::IsWindow(d.m_hWnd));
        EXPECT_EQ(::GetFocus(), d.Item(CAddToFavoritesDlg::kNameEdit));
        d.Type(u"ab");
        d.Press(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(warnings.size(), 1u);
    WCHAR expected[256] = {};
    LoadStringW(ProgramTexts::Module(), CAddToFavoritesDlg::kTextBadName, expected, 256);
    EXPECT_EQ(warnings[0], expected);
    // LoadStringW leaves the buffer empty when the text is missing, and two empty strings would
    // pass the comparison above.
    EXPECT_FALSE(warnings[0].empty());
    EXPECT_EQ(dialog.GetName(), u"ab.desktop");
}

TEST(AFavouriteName, dropsTheCharactersNoFileNameHolds)
{
    // Forbidden characters are dropped, not replaced, and only the last path component counts,
    // even before a trailing slash.
    EXPECT_EQ(CAddToFavoritesDlg::ProposedName(u"/p/a*b?c.jpg"), u"abc.jpg");
    EXPECT_EQ(CAddToFavoritesDlg::ProposedName(u"/p/Holiday/"), u"Holiday");
    EXPECT_EQ(CAddToFavoritesDlg::WithLinkExtension(u"noext"), u"noext.desktop");
}
} // namespace AddToFavoritesDlgTest_test
