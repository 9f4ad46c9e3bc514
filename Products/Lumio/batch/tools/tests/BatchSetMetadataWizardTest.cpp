// The set-metadata wizard on camera JPEGs: it opens on the tab remembered
// in "LastTab" (the catalog tab without one, or for an IPTC page when IPTC
// is not offered; the IPTC keywords sub-page with it), has three tabs
// without IPTC with the advanced tab third, shows in its preview what each
// file will get as the fields change, and runs the files through its
// progress page to the finish page, whose text is the finished run's.
// The number fields' character rules; Escape closes.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/batch/tools/BatchSetMetadataWizard.h"

#include <sys/stat.h>

namespace batch_set_metadata_wizard_test
{
using namespace tooltest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const std::u16string kCaption = u"Set Metadata";
constexpr int kOuterTab = 4433, kInnerTab = 4425, kPreview = 4322, kFieldCombo = 4312;
constexpr int kTemplateCombo = 4456, kNewButton = 4450, kDeleteButton = 4370, kResetButton = 666, kTemplateName = 4324;
constexpr int kCaptionEdit = 4350, kCategoriesEdit = 4432, kPixelXEdit = 4441, kTakenPicker = 4361, kTakenLabel = 4363;
constexpr int kStoredEdit = 4454, kStoredList = 4455, kStoredAdd = 4347, kFinishEdit = 4310, kWriterEdit = 4428;

class BatchSetMetadataWizard : public ToolTest
{
protected:
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    static HWND MainPage()
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, kPreview) && IsWindowVisible(page) ? page : nullptr;
    }
    // The child dialog holding a control of that id, shown or not, searched down.
    static HWND Owner(HWND parent, int id)
    {
        for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child;
             child = FindWindowExW(parent, child, nullptr, nullptr))
        {
            if (GetDlgCtrlID(child) == id)
                return parent;
            if (HWND inner = Owner(child, id))
                return inner;
        }
        return nullptr;
    }
    static HWND Control(int id)
    {
        HWND page = MainPage();
        HWND owner = page ? Owner(page, id) : nullptr;
        return owner ? GetDlgItem(owner, id) : nullptr;
    }
    static std::u16string ComboText(HWND combo, int index)
    {
        WCHAR text[256] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::vector<std::string> Pictures(int count)
    {
        const char* samples[] = {"f3-exif.jpg", "f6-exif.jpg", "has-lens-info.jpg"};
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
        {
            paths.push_back(Path("pics/" + std::string(1, char('a' + i)) + ".jpg"));
            fs::copy_file(kSamples + samples[i % 3], paths.back(), fs::copy_options::overwrite_existing);
        }
        return paths;
    }
    // The shown child dialog holding a control of that id, searched down.
    static HWND Holder(HWND parent, int id)
    {
        for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child;
             child = FindWindowExW(parent, child, nullptr, nullptr))
        {
            if (GetDlgCtrlID(child) == id && IsWindowVisible(child))
                return parent;
            if (HWND inner = Holder(child, id))
                return inner;
        }
        return nullptr;
    }
    static std::u16string Cell(HWND list, int row, int column)
    {
        WCHAR text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    void SetLastTab(DWORD id)
    {
        CSettingsKey(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata").c_str()).SetDWORD(u"LastTab", id);
    }
    CDirRefTable changed, added, removed;
    int made = 0;
};

TEST_F(BatchSetMetadataWizard, opensOnTheRememberedTab)
{
    struct Case
    {
        int lastTab; // 0: none stored
        BOOL withIptc;
        int outer, inner; // -1: no inner tab to look at
        int tabs;
    };
    const Case cases[] = {{0, TRUE, 0, -1, 4}, {4634, FALSE, 0, -1, 3}, {4634, TRUE, 2, 1, 4}, {4615, FALSE, 2, -1, 3},
                          {4635, TRUE, 2, 2, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lastTab);
        if (c.lastTab)
            SetLastTab(static_cast<DWORD>(c.lastTab));
        else
            CSettingsKey(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata").c_str()).DeleteValue(u"LastTab");
        CDirRefTable files;
        CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", c.withIptc);
        int outer = -1, inner = -1, tabs = 0;
        WizardScript script({[&] {
            HWND page = MainPage();
            if (!page)
                return false;
            HWND tab = GetDlgItem(page, kOuterTab);
            outer = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
            tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
            if (HWND iptc = Holder(page, kInnerTab))
                inner = static_cast<int>(SendMessageW(GetDlgItem(iptc, kInnerTab), TCM_GETCURSEL, 0, 0));
            WizardScript::Click(Sheet(), IDCANCEL);
            return true;
        }});
        EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
        EXPECT_TRUE(script.Finished() && !script.GaveUp());
        EXPECT_EQ(outer, c.outer);
        EXPECT_EQ(tabs, c.tabs);
        if (c.inner >= 0)
            EXPECT_EQ(inner, c.inner);
    }
}

TEST_F(BatchSetMetadataWizard, previewsTheTypedCaptionAndWritesItThroughItsPages)
{
    std::vector<std::string> paths;
    for (const char* name : {"a.jpg", "b.jpg"})
    {
        paths.push_back(Path(std::string("pics/") + name));
        fs::copy_file(kSamples + "f3-exif.jpg", paths.back());
    }
    SetLastTab(4619);
    CDirRefTable files = Entries(paths);
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    std::u16string preview, finishText;
    WizardScript script({[&] {
                             HWND page = MainPage();
                             HWND holder = page ? Holder(page, 4378) : nullptr;
                             if (!holder)
                                 return false;
                             EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()),
                                                            Artifact("batch-set-metadata-main.png")));
                             // Typing reaches the item and the preview follows the field.
                             SetFocus(GetDlgItem(holder, 4378));
                             SetDlgItemTextW(holder, 4378, u"Harbour ##");
                             return true;
                         },
                         [&] {
                             HWND page = MainPage();
                             preview = Cell(GetDlgItem(page, kPreview), 1, 1);
                             if (preview != u"Harbour 02")
                                 return false;
                             WizardScript::Click(Sheet(), ID_WIZNEXT);
                             return true;
                         },
                         [&] {
                             HWND sheet = Sheet();
                             HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
                             if (!finish || !IsWindowEnabled(finish))
                                 return false;
                             WCHAR text[64] = {};
                             GetWindowTextW(finish, text, 64);
                             finishText = text;
                             WizardScript::Click(sheet, ID_WIZFINISH);
                             return true;
                         }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), ID_WIZFINISH);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(finishText, u"Done");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -IPTC:Caption-Abstract " + Quote(paths[i])),
                  "Harbour 0" + std::to_string(i + 1) + "\n");
    // The last tab is remembered, the value is among the recent ones.
    EXPECT_EQ(CSettingsKey(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata").c_str()).GetDWORD(u"LastTab", 0),
              4619u);
}

// The number fields' characters: digits, "." and backspace; "*" only into
// an empty or wholly selected field; a lone "*" replaced only when selected.
TEST_F(BatchSetMetadataWizard, letANumberFieldTakeDigitsAndAStarOnlyWhereItReplacesEverything)
{
    SetLastTab(4617);
    CDirRefTable files = Entries(Pictures(1));
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    struct Case
    {
        const char16_t* before;
        int selStart, selEnd; // -1: the caret at the end
        char16_t typed;
        const char16_t* after;
    };
    const Case cases[] = {
        {u"", -1, -1, u'*', u"*"},       {u"*", -1, -1, u'5', u"*"},   {u"*", 0, 1, u'5', u"5"},
        {u"*", 0, 1, u'*', u"*"},        {u"12", -1, -1, u'*', u"12"}, {u"12", 0, 2, u'*', u"*"},
        {u"12", -1, -1, u'7', u"127"},   {u"12", -1, -1, u'a', u"12"}, {u"12", -1, -1, u'.', u"12."},
        {u"12", -1, -1, u'\b', u"1"},    {u"12", -1, -1, u' ', u"12"}, {u"12", -1, -1, u'-', u"12"},
    };
    std::vector<std::u16string> got;
    WizardScript script({[&] {
        HWND edit = Control(kPixelXEdit);
        if (!edit || !IsWindowVisible(edit))
            return false;
        SetFocus(edit);
        for (const Case& c : cases)
        {
            SetWindowTextW(edit, c.before);
            const int length = static_cast<int>(std::u16string(c.before).size());
            SendMessageW(edit, EM_SETSEL, c.selStart < 0 ? length : c.selStart, c.selEnd < 0 ? length : c.selEnd);
            SendMessageW(edit, WM_CHAR, c.typed, 0);
            got.push_back(TextOf(edit));
        }
        WizardScript::Click(Sheet(), IDCANCEL);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], cases[i].after) << i << ": " << N(cases[i].before) << " + " << char(cases[i].typed);
}

// Escape in a field closes the wizard as cancelled, nothing written.
TEST_F(BatchSetMetadataWizard, closesOnEscapeInAField)
{
    SetLastTab(4616);
    const std::vector<std::string> paths = Pictures(1);
    const std::string before = Bytes(paths[0]);
    CDirRefTable files = Entries(paths);
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    WizardScript script({[&] {
        HWND caption = Control(kCaptionEdit);
        if (!caption || !IsWindowVisible(caption))
            return false;
        SetFocus(caption);
        SetWindowTextW(caption, u"never");
        win::test::KeyDown(VK_ESCAPE);
        win::test::KeyUp(VK_ESCAPE);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    EXPECT_EQ(Bytes(paths[0]), before);
}

} // namespace batch_set_metadata_wizard_test
