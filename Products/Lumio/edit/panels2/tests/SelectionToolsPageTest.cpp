// The selections group's page through the engine, over a real pane of the
// viewer (its main and preview views) on a camera photograph: saved
// selections are 8-bit grey BMPs of the picture's size as ImageMagick reads
// them, listed only for that size and loaded back equal; names that are no
// file name of the folder are refused; a 24-bit BMP loads as its grey;
// replacing asks first; deleting; inversion, select none, going back to the
// selection before (twice toggles), the mask shown while the button is held;
// the tools and the wand's options reach the host and are kept in the
// registry; the page only for 24-bit, 48-bit and grey 8-bit pictures.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/SelectionToolsPage.h"
#include "Products/Lumio/edit/tests/EditFakes.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/PixelFormatConversion.h"

#include <filesystem>
#include <tuple>

namespace selection_tools_page_test {
namespace
{
using namespace panels2test;

// The viewer as the page uses it: its pane, its tool choice and its reset.
class CSelectionHost : public CHistoryHost
{
public:
    CViewTabManager* GetTabManager() override { return pane; }
    void SelectTool(int kind, int, UINT flags) override { tools.emplace_back(kind, flags); }
    int ResetSelection(int test) override
    {
        if (test || !pane)
            return 0;
        ++resets;
        const CDIBPtr picture = pane->GetMainView()->GetImage();
        pane->GetMainView()->ReplaceSelection(new CSelectionMask(picture->GetWidth(), picture->GetHeight()));
        pane->GetPreviewView()->ReplaceSelection(new CSelectionMask(picture->GetWidth(), picture->GetHeight()));
        return 0;
    }
    CViewTabManager* pane = nullptr;
    std::vector<std::pair<int, UINT>> tools;
    int resets = 0;
};

class TheSelectionTools : public panelstest::PanelsTest
{
protected:
    static void SetUpTestSuite() { LoadStandardPlugIns(); }
    static void TearDownTestSuite() { GetPlugInManager().Close(); }
    void SetUp() override
    {
        PanelsTest::SetUp();
        dataHome = folder + "/data";
        std::filesystem::create_directories(dataHome);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-auto-orient -resize 320x240");
        ASSERT_FALSE(photo.IsNull());
        ASSERT_TRUE(pane.Create(&host, RECT{0, 0, 300, 400}));
        pane.CreateChildren();
        pane.SetHost(&viewHost);
        pane.SelectTab(CViewTabManager::MainTabIndex(), TRUE);
        app.pane = &pane;
        app.original = photo;
        ASSERT_TRUE(frame.Create(kFrameTemplate, &host));
        ::SetWindowPos(frame.m_hWnd, nullptr, 300, 0, 200, 500, SWP_NOZORDER);
        frame.ShowWindow(SW_SHOW);
        main().ReplaceImage(photo, true);
        ASSERT_TRUE(engine.Init({.host = &app, .view = &main()}));
        engine.SetPanelHost(&panelHost);
        frame.SetEngine(&engine);
        engine.SetSource(photo, CDIBPtr());
        // As the viewer does: the selection a tool replaces goes to the engine.
        main().SetReplacedSelectionTaker([this](CSelectionMask* old) { engine.FreeSelection(old); });
        main().ReplaceSelection(new CSelectionMask(photo->GetWidth(), photo->GetHeight()));
        RegisterSelectionPanels();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        engine.Close(false);
        engine.SetPanelHost(nullptr);
        main().SetReplacedSelectionTaker(nullptr);
        CEditMgr::SetGroupMaker(u"SELECTIONS", nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        frame.DestroyWindow();
        pane.ShowCompareTab(TRUE);
        pane.DestroyWindow();
        ::unsetenv("XDG_DATA_HOME");
        PanelsTest::TearDown();
    }
    CEditDIBView& main() { return *pane.GetMainView(); }
    CSelectionToolsDlg& Open()
    {
        engine.ShowFilterGroup(u"SELECTIONS", -1, 0, FALSE);
        win::test::PumpUntilIdle();
        group = dynamic_cast<CSelectionToolsGroup*>(engine.GetActiveFilter());
        EXPECT_NE(group, nullptr);
        EXPECT_TRUE(group && group->HasPage());
        CSelectionToolsDlg& page = group->GetPage();
        page.askName = [this](std::u16string& name) {
            name = typedName;
            return true;
        };
        page.askUser = [this](UINT text, UINT, UINT) {
            questions.push_back(text);
            return questionAnswer;
        };
        return page;
    }
    // A selection a tool makes: a rectangle, with partly selected pixels along its top edge.
    CSelectionMask* Made(RECT r)
    {
        auto* mask = new CSelectionMask(photo->GetWidth(), photo->GetHeight());
        mask->SelectShape(r.left, r.top, r.right, r.bottom, kSelectReplace, kShapeRectangle);
        for (int x = r.left; x < r.right; ++x)
            mask->GetMask()->GetScanLine(photo->GetHeight() - 1 - r.top)[x] = BYTE(x % 254 + 1);
        return mask;
    }
    static std::vector<BYTE> Bytes(const CDIBPtr& mask)
    {
        std::vector<BYTE> out;
        for (int y = 0; y < mask->GetHeight(); ++y)
            out.insert(out.end(), mask->GetScanLine(y), mask->GetScanLine(y) + mask->GetWidth());
        return out;
    }
    std::filesystem::path SizeFolder() const
    {
        return std::filesystem::path(dataHome) / "Vor Systems/Saved Selections" /
               (std::to_string(photo->GetWidth()) + "x" + std::to_string(photo->GetHeight()));
    }
    void Click(CSelectionToolsDlg& page, UINT id)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page.m_hWnd, int(id))));
        win::test::PumpUntilIdle();
    }

    std::string dataHome;
    CDIBPtr photo;
    CViewTabManager pane;
    edittest::FakeHost viewHost;
    CSelectionHost app;
    CFilterDlg frame;
    CFramePanelHost panelHost{&frame};
    CEditMgr engine;
    CSelectionToolsGroup* group = nullptr;
    std::u16string typedName = u"kept";
    std::vector<UINT> questions;
    int questionAnswer = IDOK;
    std::vector<std::u16string> boxes;
};

TEST_F(TheSelectionTools, SavesAGreyBmpOfThePictureSizeListsItOnlyForThatSizeAndLoadsItBackEqual)
{
    CSelectionToolsDlg& page = Open();
    main().PutNewSelection(Made(RECT{40, 30, 200, 150}));
    const std::vector<BYTE> saved = Bytes(main().GetSelection()->GetMask());
    page.SaveSelection();
    const std::filesystem::path file = SizeFolder() / "kept.bmp";
    ASSERT_TRUE(std::filesystem::exists(file));
    // ImageMagick reads an 8-bit grey picture of the size with the mask's values.
    EXPECT_EQ(lumiotest::PeerOutput("identify -format '%m %w %h %z %[type]' '" + file.string() + "'"),
              "BMP3 " + std::to_string(photo->GetWidth()) + " " + std::to_string(photo->GetHeight()) + " 8 Grayscale");
    // Stored as 8 bits a pixel with the grey ramp as its colour table.
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u + 1024u);
    EXPECT_EQ(BYTE(bytes[28]), 8); // biBitCount
    bool ramp = true;
    for (int i = 0; i < 256; ++i)
        ramp = ramp && BYTE(bytes[54 + 4 * i]) == i && BYTE(bytes[55 + 4 * i]) == i && BYTE(bytes[56 + 4 * i]) == i;
    EXPECT_TRUE(ramp);
    EXPECT_EQ(lumiotest::PeerOutput("convert '" + file.string() + "' -crop 1x1+100+30 -format '%[fx:int(255*p)]' info:"),
              std::to_string(100 % 254 + 1));
    EXPECT_EQ(page.GetListedNames(), std::vector<std::u16string>{u"kept"});
    // Another size lists nothing; a file of another size in this size's folder is not listed.
    EXPECT_TRUE(savedselections::List(photo->GetWidth() + 1, photo->GetHeight()).empty());
    ASSERT_EQ(edittest::Run("convert -size 10x10 xc:gray 'BMP3:" + (SizeFolder() / "small.bmp").string() + "'"), 0);
    page.ListSavedSelections();
    EXPECT_EQ(page.GetListedNames(), std::vector<std::u16string>{u"kept"});

    // Loaded back: the view's selection holds exactly the saved bytes.
    page.SelectNone();
    ASSERT_TRUE(main().GetSelection());
    EXPECT_TRUE(main().GetSelection()->IsEmpty());
    ASSERT_TRUE(page.LoadSavedSelection(0));
    ASSERT_TRUE(main().GetSelection());
    EXPECT_EQ(Bytes(main().GetSelection()->GetMask()), saved);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, kSelDelete)));
    // The engine applies through it.
    ASSERT_FALSE(engine.GetSelectionMask().IsNull());
    EXPECT_EQ(Bytes(engine.GetSelectionMask()), saved);
}

TEST_F(TheSelectionTools, RefusesNamesThatAreNoFileOfTheFolderAndLoadsA24BitFileAsItsGrey)
{
    CSelectionToolsDlg& page = Open();
    main().PutNewSelection(Made(RECT{10, 10, 60, 60}));
    for (const std::u16string name : {u"../x", u"a/b", u"", u"  ", u"..", u"c:d"})
    {
        typedName = name;
        boxes.clear();
        page.SaveSelection();
        EXPECT_EQ(boxes.size(), 1u) << win32::Utf16ToUtf8(name); // the user is told why
    }
    // Nothing written, inside the folder or beside it.
    EXPECT_TRUE(std::filesystem::is_empty(SizeFolder()));
    EXPECT_FALSE(std::filesystem::exists(SizeFolder().parent_path() / "x.bmp"));
    EXPECT_FALSE(std::filesystem::exists(SizeFolder() / "a"));
    EXPECT_TRUE(page.GetListedNames().empty());

    // A 24-bit BMP of the size (a grey ramp stored as colour) gives its grey, not its bytes.
    const std::string size = std::to_string(photo->GetWidth()) + "x" + std::to_string(photo->GetHeight());
    const std::filesystem::path colour = SizeFolder() / "colour.bmp";
    ASSERT_EQ(edittest::Run("convert -size " + size + " gradient:white-black -type TrueColor 'BMP3:" +
                            colour.string() + "'"),
              0);
    ASSERT_EQ(lumiotest::PeerOutput("identify -format '%z %[channels]' '" + colour.string() + "'").substr(0, 5), "8 srg");
    page.ListSavedSelections();
    ASSERT_EQ(page.GetListedNames(), std::vector<std::u16string>{u"colour"});
    ASSERT_TRUE(page.LoadSavedSelection(0));
    const CSelectionMask* loaded = main().GetSelection();
    ASSERT_TRUE(loaded);
    const std::string grey =
        lumiotest::PeerOutput("convert '" + colour.string() + "' -colorspace Gray -depth 8 gray:- | od -An -tu1 -v -w1 "
                              "| awk 'NR==1 || NR==" +
                              std::to_string(photo->GetWidth() * (photo->GetHeight() / 2) + 1) + "' | tr -d ' \\n'");
    EXPECT_EQ(grey, std::to_string(loaded->ValueAt(0, 0)) + std::to_string(loaded->ValueAt(0, photo->GetHeight() / 2)));
    EXPECT_GT(loaded->ValueAt(0, 0), 250);
    EXPECT_LT(loaded->ValueAt(0, photo->GetHeight() - 1), 5);
}

TEST_F(TheSelectionTools, AsksBeforeReplacingAndDeletesTheChosenEntry)
{
    CSelectionToolsDlg& page = Open();
    main().PutNewSelection(Made(RECT{10, 10, 60, 60}));
    page.SaveSelection();
    const std::filesystem::path file = SizeFolder() / "kept.bmp";
    const auto first = lumiotest::PeerOutput("md5sum < '" + file.string() + "'");
    main().PutNewSelection(Made(RECT{100, 100, 160, 160}));
    questionAnswer = IDCANCEL;
    page.SaveSelection();
    EXPECT_EQ(questions, std::vector<UINT>{kTextSelReplaceQuestion});
    EXPECT_EQ(lumiotest::PeerOutput("md5sum < '" + file.string() + "'"), first);
    questionAnswer = IDOK;
    page.SaveSelection();
    EXPECT_NE(lumiotest::PeerOutput("md5sum < '" + file.string() + "'"), first);

    // Delete: nothing chosen does nothing; the chosen entry on Yes only.
    questions.clear();
    page.DeleteSavedSelection();
    EXPECT_TRUE(questions.empty());
    ::SendDlgItemMessageW(page.m_hWnd, kSelSavedList, CB_SETCURSEL, 0, 0);
    questionAnswer = IDNO;
    page.DeleteSavedSelection();
    EXPECT_TRUE(std::filesystem::exists(file));
    ::SendDlgItemMessageW(page.m_hWnd, kSelSavedList, CB_SETCURSEL, 0, 0);
    questionAnswer = IDYES;
    page.DeleteSavedSelection();
    EXPECT_EQ(questions, (std::vector<UINT>{kTextSelDeleteQuestion, kTextSelDeleteQuestion}));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(page.GetListedNames().empty());
}

TEST_F(TheSelectionTools, InvertsClearsGoesBackToThePreviousAndShowsTheMaskWhileHeld)
{
    CSelectionToolsDlg& page = Open();
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, kSelPrevious)));
    main().PutNewSelection(Made(RECT{10, 10, 60, 60}));
    const std::vector<BYTE> first = Bytes(main().GetSelection()->GetMask());
    main().PutNewSelection(Made(RECT{100, 100, 160, 160}));
    const std::vector<BYTE> second = Bytes(main().GetSelection()->GetMask());
    ASSERT_TRUE(page.HasPreviousSelection());
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, kSelPrevious)));
    // Back, and back again: the last two selections in turn.
    Click(page, kSelPrevious);
    EXPECT_EQ(Bytes(main().GetSelection()->GetMask()), first);
    EXPECT_EQ(Bytes(engine.GetSelectionMask()), first);
    page.SelectionsCommand();
    EXPECT_EQ(Bytes(main().GetSelection()->GetMask()), second);

    // Inverted: 255 - v everywhere, and the engine applies through it.
    Click(page, kSelInvert);
    std::vector<BYTE> inverted = second;
    for (BYTE& v : inverted)
        v = BYTE(255 - v);
    EXPECT_EQ(Bytes(main().GetSelection()->GetMask()), inverted);
    EXPECT_EQ(Bytes(engine.GetSelectionMask()), inverted);
    Click(page, kSelInvert);

    // Held: the view shows the mask's picture instead of the selection; released, as before.
    CSelectionMask* current = main().GetSelection();
    page.SendMessage(kSelShowMaskPressed, kSelShowMask, 1);
    EXPECT_TRUE(page.IsHoldingMask());
    EXPECT_EQ(main().GetSelection(), nullptr);
    EXPECT_EQ(main().GetEditImage(), current->GetMask());
    page.SendMessage(kSelShowMaskPressed, kSelShowMask, 0);
    EXPECT_FALSE(page.IsHoldingMask());
    EXPECT_EQ(main().GetSelection(), current);
    EXPECT_TRUE(main().GetEditImage().IsNull());

    // None: every pixel 0, the host's masks reset, the engine applies to the whole picture.
    Click(page, kSelNone);
    EXPECT_EQ(app.resets, 1);
    ASSERT_TRUE(main().GetSelection());
    EXPECT_TRUE(main().GetSelection()->IsEmpty());
    EXPECT_TRUE(engine.GetSelectionMask().IsNull());
    // Held with nothing selected: nothing changes, nor on release.
    CSelectionMask* empty = main().GetSelection();
    page.SendMessage(kSelShowMaskPressed, kSelShowMask, 1);
    EXPECT_FALSE(page.IsHoldingMask());
    EXPECT_EQ(main().GetSelection(), empty);
    page.SendMessage(kSelShowMaskPressed, kSelShowMask, 0);
    EXPECT_EQ(main().GetSelection(), empty);
    EXPECT_TRUE(main().GetEditImage().IsNull());
}

TEST_F(TheSelectionTools, ChoosesTheHostsToolsAndWandOptionsAndKeepsThemForTheNextTime)
{
    {
        CSelectionToolsDlg& page = Open();
        ASSERT_FALSE(app.tools.empty());
        EXPECT_EQ(app.tools.back(), std::make_pair(kHostToolFreehand, 0u)); // freehand at start
        EXPECT_EQ(CViewTabManager::CompareTabIndex(), -1);                 // the unedited tab leaves
        Click(page, kSelRectangle);
        EXPECT_EQ(app.tools.back(), std::make_pair(kHostToolRectangle, 0u));
        ::CheckDlgButton(page.m_hWnd, kSelShapeRectangle, BST_UNCHECKED);
        ::CheckDlgButton(page.m_hWnd, kSelShapeEllipse, BST_CHECKED);
        Click(page, kSelShapeEllipse);
        EXPECT_EQ(app.tools.back(), std::make_pair(kHostToolRectangle, kRectToolEllipse));
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, kSelShapeEllipse)));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, kSelWandMode)));
        Click(page, kSelMagicWand);
        EXPECT_EQ(app.tools.back(), std::make_pair(kHostToolWand, 0u));
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, kSelWandMode)));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, kSelShapeEllipse)));
        // The wand's options into the host's record.
        auto* slider = static_cast<CFancySlider*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, kSelWandThreshold)));
        slider->SetPos(57);
        page.SendMessage(kFancySliderChanged, WPARAM(slider->m_hWnd), 0);
        ::CheckDlgButton(page.m_hWnd, kSelWandConnected, BST_UNCHECKED);
        ::CheckDlgButton(page.m_hWnd, kSelWandEverywhere, BST_CHECKED);
        Click(page, kSelWandEverywhere);
        ::SendDlgItemMessageW(page.m_hWnd, kSelWandMode, CB_SETCURSEL, 1, 0);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(kSelWandMode, CBN_SELCHANGE), 0);
        EXPECT_EQ(app.toolSettings.wandTolerance, 57);
        EXPECT_EQ(app.toolSettings.wandAllSimilar, 1);
        EXPECT_EQ(app.toolSettings.wandDistanceMode, kWandBrightness);
        EXPECT_EQ(page.GetColourMode(), kWandBrightness);
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(dir);
        win::test::SavePng(win::test::RenderWindow(frame.m_hWnd), dir + "/panels2-selection-tools.png");
    }
    // Closed: the unedited tab comes back and the choices are stored.
    engine.ShowFilterGroup(u"NOISE", -1, 0, FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CViewTabManager::CompareTabIndex(), 0);
    const std::string stored = Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\Selections");
    EXPECT_NE(stored.find("ToolType|REG_DWORD|3"), std::string::npos) << stored;
    EXPECT_NE(stored.find("MagicWandThreshold|REG_DWORD|57"), std::string::npos) << stored;
    EXPECT_NE(stored.find("MagicWandType|REG_DWORD|1"), std::string::npos) << stored;

    // Opened again: the wand with its options.
    app.tools.clear();
    CSelectionToolsDlg& again = Open();
    EXPECT_EQ(again.GetToolType(), kSelTypeMagicWand);
    EXPECT_TRUE(::IsDlgButtonChecked(again.m_hWnd, kSelMagicWand));
    EXPECT_EQ(app.tools.back(), std::make_pair(kHostToolWand, 0u));
    EXPECT_EQ(app.toolSettings.wandTolerance, 57);
    EXPECT_EQ(again.GetColourMode(), kWandBrightness);
}

TEST_F(TheSelectionTools, AHiddenStoredToolChoosesNothingAndOnlySomePicturesGetThePage)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSelectionsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD four = 4;
    RegSetValueExW(key, u"ToolType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&four), sizeof four);
    RegCloseKey(key);
    CSelectionToolsDlg& page = Open();
    EXPECT_EQ(page.GetToolType(), kSelType4);
    for (UINT radio : {kSelFreehand, kSelRectangle, kSelMagicWand})
        EXPECT_FALSE(::IsDlgButtonChecked(page.m_hWnd, radio));
    // Only the start's freehand, before the stored choice.
    std::vector<int> chosen;
    for (auto [kind, flags] : app.tools)
        if (kind != 0)
            chosen.push_back(kind);
    EXPECT_EQ(chosen, std::vector<int>{kHostToolFreehand});
    WCHAR text[16] = {};
    ::GetDlgItemTextW(page.m_hWnd, kSelDescription, text, 16);
    EXPECT_EQ(std::u16string(text), u" ");
    // The group's page by pixel format.
    for (auto [format, offered] : {std::pair{PF_RGB24, true}, std::pair{PF_RGB48, true}, std::pair{PF_GREY8, true},
                                   std::pair{PF_RGBA32, false}, std::pair{PF_GREY16, false}})
    {
        CSelectionToolsGroup g(format);
        EXPECT_EQ(g.HasPage(), offered) << format;
    }
}
} // namespace
} // namespace selection_tools_page_test
