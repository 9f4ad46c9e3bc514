// The owner-drawn menu: loading templates, records and separators, changing
// a command everywhere it appears, the icon cache, toolbar icons, mnemonics
// after outside changes, removal by text, measuring, and both looks drawn
// item by item and through the popup window.
#include "Common/ui/BCMenu.h"

#include "Common/foundation/SysVersion.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "UiTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bc_menu_test {

namespace
{
constexpr UINT IDR_EDIT = 900, IDR_TOOLS = 910, IDR_BIG_TOOLS = 920;
constexpr UINT ID_COPY = 901, ID_PASTE = 902, ID_FIND = 903, ID_HELP = 904;
const COLORREF Magenta = RGB(255, 0, 255), Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255);

// Icon pictures side by side: a magenta (transparent) ground with a solid
// block at x 3..12, y 3..11 of each picture, one colour per picture.
win::test::Image Strip(int width, int height, const std::vector<COLORREF>& colours)
{
    win::test::Image img;
    img.width = width * static_cast<int>(colours.size());
    img.height = height;
    img.argb.assign(static_cast<std::size_t>(img.width * height), 0xFFFF00FFu);
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (int y = 3; y < 12; ++y)
            for (int x = 3; x < 13; ++x)
                img.argb[static_cast<std::size_t>(y * img.width + static_cast<int>(i) * width + x)] =
                    0xFF000000u | (GetRValue(colours[i]) << 16) | (GetGValue(colours[i]) << 8) | GetBValue(colours[i]);
    return img;
}

// A language module with the menus, toolbars and pictures of these tests,
// made in a folder of its own and set as the resource module.
class MenuResources
{
public:
    MenuResources()
    {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("lumio-bcmenu-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(win::test::SavePng(Strip(16, 15, {Red, Blue}), (dir / "tools.png").string()));
        EXPECT_TRUE(win::test::SavePng(Strip(24, 24, {Blue}), (dir / "big.png").string()));
        const std::string source = "menu 900\n"
                                   "  popup \"&Edit\"\n"
                                   "    item 901 \"&Copy\\tCtrl+C\"\n"
                                   "    separator\n"
                                   "    item 902 \"&Paste\\tCtrl+V\"\n"
                                   "    popup \"&More\"\n"
                                   "      item 901 \"Copy &again\"\n"
                                   "      item 903 \"&Find\\tCtrl+F\"\n"
                                   "    end\n"
                                   "  end\n"
                                   "  item 904 \"&Help\"\n"
                                   "end\n"
                                   "bitmap 910 \"tools.png\"\n"
                                   "toolbar 910 16 15\n  button 901\n  separator\n  button 903\nend\n"
                                   "bitmap 920 \"big.png\"\n"
                                   "toolbar 920 24 24\n  button 902\nend\n";
        std::string error;
        const auto bytes = win::CompileResourceSource(source, (dir / "menus.lrc").string(), error);
        EXPECT_EQ(error, "");
        std::ofstream((dir / "menus.lrs"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        module = win::LoadResourceModule((dir / "menus.lrs").string());
        EXPECT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    ~MenuResources()
    {
        AfxSetResourceHandle(previous);
        if (module)
            win::FreeResourceModule(module);
        std::filesystem::remove_all(dir);
    }
    MenuResources(const MenuResources&) = delete;
    MenuResources& operator=(const MenuResources&) = delete;

private:
    std::filesystem::path dir;
    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
};

// What a menu tree holds: each record's text, flags and command (a pop-up's
// command replaced by its records), for comparing two loads.
std::string Describe(BCMenu& menu)
{
    std::string out = "[";
    for (int i = 0; i < menu.GetRecordCount(); ++i)
    {
        const BCMenuData* r = menu.GetRecord(i);
        const std::u16string& t = r->Text();
        out += std::string(t.begin(), t.end()) + "|" + std::to_string(r->nFlags) + "|";
        if (BCMenu* sub = (r->nFlags & MF_POPUP) ? menu.GetBCSubMenu(i) : nullptr)
            out += Describe(*sub);
        else
            out += std::to_string(r->nID);
        out += ";";
    }
    return out + "]";
}

UINT SystemType(HMENU menu, UINT item, BOOL byPosition)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    EXPECT_TRUE(GetMenuItemInfoW(menu, item, byPosition, &info));
    return info.fType;
}

int MenuFontWidth(const std::u16string& text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 500;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cx;
}

// The draw style is process-wide: each test sets it and puts it back.
class OwnerDrawnMenu : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previousStyle = BCMenu::GetDrawStyle();
    }
    void TearDown() override
    {
        BCMenu::SetDrawStyle(previousStyle);
        UiTest::TearDown();
    }
    UINT previousStyle = BCMENU_DRAWMODE_ORIGINAL;
};

TEST_F(OwnerDrawnMenu, loadsATemplateTwiceToTheSameRecordsWithPlainTopLevelItems)
{
    MenuResources resources;
    BCMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_EDIT));
    const std::string first = Describe(menu);
    BCMenu* edit = menu.GetBCSubMenu(0);
    ASSERT_NE(edit, nullptr);
    const HMENU oldEdit = edit->m_hMenu;
    EXPECT_TRUE(BCMenu::IsRegisteredSubMenu(oldEdit));
    ASSERT_EQ(edit->GetRecordCount(), 4);
    // Top-level items are plain; the pop-up's items owner-drawn with their record as data.
    EXPECT_EQ(SystemType(menu.m_hMenu, 0, TRUE) & MFT_OWNERDRAW, 0u);
    EXPECT_EQ(SystemType(menu.m_hMenu, 1, TRUE) & MFT_OWNERDRAW, 0u);
    EXPECT_NE(SystemType(edit->m_hMenu, 0, TRUE) & MFT_OWNERDRAW, 0u);
    // The template's separator is an owner-drawn separator record of command 0.
    EXPECT_EQ(SystemType(edit->m_hMenu, 1, TRUE) & (MFT_SEPARATOR | MFT_OWNERDRAW), MFT_SEPARATOR | MFT_OWNERDRAW);
    EXPECT_EQ(edit->GetRecord(1)->nID, 0u);
    EXPECT_NE(edit->GetRecord(1)->nFlags & MF_SEPARATOR, 0u);
    // Accelerators line up: the shorter label is padded before its tab.
    const std::u16string copy = edit->GetRecord(0)->Text();
    const std::u16string paste = edit->GetRecord(2)->Text();
    EXPECT_EQ(copy.substr(copy.find(u'\t')), u"\tCtrl+C");
    EXPECT_EQ(copy.substr(0, 5), u"&Copy");
    EXPECT_GE(MenuFontWidth(copy.substr(0, copy.find(u'\t'))), MenuFontWidth(u"&Paste "));
    EXPECT_GE(MenuFontWidth(paste.substr(0, paste.find(u'\t'))), MenuFontWidth(u"&Paste "));

    ASSERT_TRUE(menu.LoadMenu(IDR_EDIT));
    EXPECT_EQ(Describe(menu), first) << "loading again gives the same records";
    EXPECT_FALSE(BCMenu::IsRegisteredSubMenu(oldEdit));
    EXPECT_FALSE(IsMenu(oldEdit)) << "the first load's menus are gone";
    EXPECT_TRUE(BCMenu::IsRegisteredSubMenu(menu.GetBCSubMenu(0)->m_hMenu));
    EXPECT_FALSE(menu.LoadMenu(999)) << "a missing template";
    const HMENU sub = menu.GetBCSubMenu(0)->m_hMenu;
    menu.DestroyMenu();
    EXPECT_FALSE(BCMenu::IsRegisteredSubMenu(sub));
    EXPECT_EQ(menu.GetRecordCount(), 0);
}

TEST_F(OwnerDrawnMenu, makesAnyItemOfCommandZeroASeparator)
{
    BCMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT flags : {UINT(MF_STRING), UINT(MF_CHECKED), UINT(MF_GRAYED | MF_CHECKED), UINT(MF_POPUP)})
    {
        ASSERT_TRUE(menu.AppendItem(u"not a command", flags, 0));
        const int last = menu.GetRecordCount() - 1;
        EXPECT_EQ(menu.GetRecord(last)->nFlags, UINT(MF_SEPARATOR | MF_OWNERDRAW)) << flags;
        EXPECT_EQ(SystemType(menu.m_hMenu, static_cast<UINT>(last), TRUE) & (MFT_SEPARATOR | MFT_OWNERDRAW),
                  MFT_SEPARATOR | MFT_OWNERDRAW);
    }
    EXPECT_TRUE(menu.GetSubMenuHandles().empty()) << "no pop-up was registered";
    ASSERT_TRUE(menu.InsertItem(0, u"first", MF_BYPOSITION | MF_CHECKED, 0));
    EXPECT_EQ(menu.GetRecord(0)->nFlags, UINT(MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW));
    ASSERT_TRUE(menu.AppendItem("narrow", MF_STRING, 42));
    EXPECT_EQ(menu.GetRecord(menu.GetRecordCount() - 1)->Text(), u"narrow");
    EXPECT_NE(menu.GetRecord(menu.GetRecordCount() - 1)->nFlags & MF_OWNERDRAW, 0u);
}

TEST_F(OwnerDrawnMenu, changesACommandInEverySubMenuVisitingEachPlaceOnce)
{
    MenuResources resources;
    BCMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_EDIT));
    BCMenu* edit = menu.GetBCSubMenu(0);
    BCMenu* more = edit->GetBCSubMenu(3);
    ASSERT_NE(more, nullptr);
    std::vector<BCMenu*> menus;
    std::vector<int> positions;
    int at = -1;
    EXPECT_EQ(menu.FindCommand(ID_COPY, at), edit);
    EXPECT_EQ(at, 0);
    menus.push_back(edit);
    positions.push_back(0);
    EXPECT_EQ(menu.FindNextCommand(ID_COPY, at, menus, positions), more);
    EXPECT_EQ(at, 0);
    menus.push_back(more);
    positions.push_back(0);
    EXPECT_EQ(menu.FindNextCommand(ID_COPY, at, menus, positions), nullptr);
    EXPECT_EQ(at, -1);

    const std::u16string find = more->GetRecord(1)->Text();
    ASSERT_TRUE(menu.ModifyItem(u"Duplicate", ID_COPY));
    EXPECT_EQ(edit->GetRecord(0)->Text(), u"Duplicate");
    EXPECT_EQ(more->GetRecord(0)->Text(), u"Duplicate");
    EXPECT_EQ(more->GetRecord(1)->Text(), find) << "other commands keep their text";
    EXPECT_EQ(edit->GetRecordCount(), 4) << "no record was added";
    // Each place's system item keeps its own record.
    for (BCMenu* holder : {edit, more})
    {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoW(holder->m_hMenu, 0, TRUE, &info));
        EXPECT_EQ(reinterpret_cast<BCMenuData*>(info.dwItemData), holder->GetRecord(0));
        EXPECT_NE(info.fType & MFT_OWNERDRAW, 0u);
    }

    // Text operations by command find the holding menu; by position they stay in range.
    std::u16string text;
    EXPECT_TRUE(menu.GetItemText(ID_FIND, text, MF_BYCOMMAND));
    EXPECT_EQ(text, find);
    EXPECT_TRUE(menu.SetItemText(ID_FIND, u"Search", MF_BYCOMMAND));
    EXPECT_EQ(more->GetRecord(1)->Text(), u"Search");
    EXPECT_FALSE(more->SetItemText(7, u"x"));
    EXPECT_FALSE(menu.GetItemText(4242, text, MF_BYCOMMAND));
    EXPECT_EQ(menu.FindItemByText(u"Search"), more->GetRecord(1));
    EXPECT_EQ(menu.GetSubMenuByText(u"&More"), more);
    EXPECT_EQ(menu.GetSubMenuByText(u"Search"), nullptr);
    EXPECT_EQ(menu.GetSubMenuByCaption(u"&Edit")->m_hMenu, edit->m_hMenu);
    EXPECT_EQ(menu.FindItem(ID_FIND), more->GetRecord(1));
    EXPECT_EQ(menu.FindItem(4242), nullptr);
}

TEST_F(OwnerDrawnMenu, removesByTextOnlyWhatItFinds)
{
    MenuResources resources;
    BCMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_EDIT));
    BCMenu* edit = menu.GetBCSubMenu(0);
    for (int option : {BCMENU_NONE, BCMENU_HEAD, BCMENU_TAIL, BCMENU_BOTH})
    {
        EXPECT_EQ(edit->RemoveItem(u"No such item", option), -1);
        EXPECT_EQ(GetMenuItemCount(edit->m_hMenu), 4);
        EXPECT_EQ(edit->GetRecordCount(), 4);
    }
    const std::u16string paste = edit->GetRecord(2)->Text();
    EXPECT_EQ(edit->DeleteItem(paste.c_str(), BCMENU_HEAD), 2);
    ASSERT_EQ(GetMenuItemCount(edit->m_hMenu), 2) << "the item and the separator before it";
    EXPECT_EQ(edit->GetRecordCount(), 2);
    EXPECT_EQ(GetMenuItemID(edit->m_hMenu, 0), ID_COPY);
    EXPECT_NE(edit->GetBCSubMenu(1), nullptr);

    // Removing the pop-up item takes its menu object and registration along.
    const HMENU more = edit->GetBCSubMenu(1)->m_hMenu;
    EXPECT_TRUE(edit->RemoveItem(1, MF_BYPOSITION));
    EXPECT_FALSE(BCMenu::IsRegisteredSubMenu(more));
    EXPECT_EQ(edit->GetRecordCount(), 1);
    EXPECT_TRUE(edit->DeleteItem(ID_COPY, MF_BYCOMMAND));
    EXPECT_EQ(edit->GetRecordCount(), 0);
    EXPECT_EQ(GetMenuItemCount(edit->m_hMenu), 0);
}

TEST_F(OwnerDrawnMenu, replacesACommandsCachedImagesInPlace)
{
    BCMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    auto listOf = [](COLORREF colour) {
        auto list = std::make_unique<CImageList>();
        list->Create(16, 15, ILC_COLOR32 | ILC_MASK, 1, 1);
        CBitmap bitmap;
        bitmap.Attach(CreateBitmap(16, 15, 1, 32, nullptr));
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 15};
        HBRUSH ground = CreateSolidBrush(Magenta), block = CreateSolidBrush(colour);
        FillRect(dc, &all, ground);
        RECT inner{3, 3, 13, 12};
        FillRect(dc, &inner, block);
        DeleteObject(ground);
        DeleteObject(block);
        SelectObject(dc, old);
        DeleteDC(dc);
        list->Add(&bitmap, Magenta);
        return list;
    };
    auto cachePixel = [](int index, int x, int y) {
        uitest::Canvas canvas(16, 15, Magenta);
        ImageList_Draw(*BCMenu::GetGlobalImages(), index, canvas.dc, 0, 0, ILD_TRANSPARENT);
        return canvas.At(x, y);
    };
    // Commands new to the process-wide cache on every run.
    static UINT run = 0;
    ++run;
    const UINT kCommand = 7101 + 2 * run, kPlainCommand = 7102 + 2 * run;
    BCMenu::SetDrawStyle(BCMENU_DRAWMODE_XP);
    auto red = listOf(Red), blue = listOf(Blue);
    const int at = menu.AddToGlobalImages(red.get(), 0, kCommand);
    ASSERT_GE(at, 0);
    const int count = BCMenu::GetGlobalImages()->GetImageCount();
    EXPECT_TRUE(BCMenu::IsGlobalImage3D(at)) << "normal, faded and shadow";
    EXPECT_EQ(BCMenu::FindGlobalImage(kCommand), at);
    EXPECT_EQ(cachePixel(at, 6, 6), Red);
    EXPECT_EQ(cachePixel(at + 1, 6, 6), BCMenu::LightenColor(Red, 0.3));
    EXPECT_EQ(cachePixel(at + 2, 6, 6), BCMenu::LightenColor(GetSysColor(COLOR_3DSHADOW), 0.49));
    EXPECT_EQ(cachePixel(at, 1, 1), Magenta) << "the ground stays transparent";
    EXPECT_EQ(cachePixel(at + 1, 1, 1), Magenta);
    EXPECT_EQ(cachePixel(at + 2, 1, 1), Magenta);

    EXPECT_EQ(menu.AddToGlobalImages(blue.get(), 0, kCommand), at);
    EXPECT_EQ(BCMenu::GetGlobalImages()->GetImageCount(), count) << "replaced, not added";
    EXPECT_EQ(cachePixel(at, 6, 6), Blue);
    EXPECT_EQ(cachePixel(at + 1, 6, 6), BCMenu::LightenColor(Blue, 0.3));
    EXPECT_EQ(cachePixel(at + 1, 1, 1), Magenta);

    BCMenu::SetDrawStyle(BCMENU_DRAWMODE_ORIGINAL);
    const int plain = menu.AddToGlobalImages(red.get(), 0, kPlainCommand);
    EXPECT_EQ(plain, count);
    EXPECT_EQ(BCMenu::GetGlobalImages()->GetImageCount(), count + 1) << "one image in the standard style";
    EXPECT_FALSE(BCMenu::IsGlobalImage3D(plain));
    EXPECT_EQ(menu.AddToGlobalImages(nullptr, 0, kPlainCommand), -1);
    EXPECT_EQ(menu.AddToGlobalImages(red.get(), 5, kPlainCommand), -1);
    // An item appended later for a cached command shows the cached image.
    ASSERT_TRUE(menu.AppendItem(u"Red", MF_STRING, kPlainCommand));
    EXPECT_EQ(menu.GetRecord(0)->global_offset, plain);
}

TEST_F(OwnerDrawnMenu, takesToolbarIconsAndGrowsTheIconSizeForLargerOnes)
{
    MenuResources resources;
    BCMenu::SetDrawStyle(BCMENU_DRAWMODE_ORIGINAL);
    // What the process-wide cache held for Paste before (another run may have cached it).
    const int pasteBefore = BCMenu::FindGlobalImage(ID_PASTE);
    BCMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_EDIT));
    menu.SetIconBackground(Magenta);
    ASSERT_TRUE(menu.LoadToolbarIcons(IDR_TOOLS));
    EXPECT_EQ(menu.GetIconWidth(), 16);
    BCMenu* edit = menu.GetBCSubMenu(0);
    BCMenu* more = edit->GetBCSubMenu(3);
    const int copyImage = edit->GetRecord(0)->global_offset;
    ASSERT_GE(copyImage, 0);
    EXPECT_EQ(more->GetRecord(0)->global_offset, copyImage) << "both places of the command";
    const int findImage = more->GetRecord(1)->global_offset;
    ASSERT_GE(findImage, 0);
    uitest::Canvas canvas(16, 15, Magenta);
    ImageList_Draw(*BCMenu::GetGlobalImages(), copyImage, canvas.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(canvas.At(6, 6), Red);
    canvas.Fill(Magenta);
    ImageList_Draw(*BCMenu::GetGlobalImages(), findImage, canvas.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(canvas.At(6, 6), Blue) << "the second button's image, after the separator";
    EXPECT_EQ(edit->GetRecord(2)->global_offset, pasteBefore) << "no button for Paste";

    int index = 0;
    EXPECT_TRUE(menu.GetToolbarImageIndex(ID_FIND, IDR_TOOLS, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(menu.GetToolbarImageIndex(ID_PASTE, IDR_TOOLS, index));
    EXPECT_FALSE(menu.LoadToolbarIcons(4321));
    const UINT both[] = {IDR_BIG_TOOLS, 4321};
    EXPECT_FALSE(menu.LoadToolbarIcons(both, 2)) << "one of them is missing";
    EXPECT_EQ(menu.GetIconWidth(), 24) << "the larger toolbar grew the icon size";
    EXPECT_EQ(menu.GetIconHeight(), 24);
    EXPECT_GE(edit->GetRecord(2)->global_offset, 0) << "the larger toolbar was still read";
}

TEST_F(OwnerDrawnMenu, findsMnemonicsAndSynchronisesAfterOutsideChanges)
{
    BCMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendItem(u"&File", MF_STRING, 601));
    ASSERT_TRUE(menu.AppendItem(u"Open &file", MF_STRING, 602));
    ASSERT_TRUE(menu.AppendItem(u"&Open", MF_STRING, 603));
    struct Case
    {
        UINT character, flags;
        LRESULT expected;
    };
    const Case cases[] = {
        {'F', MF_POPUP, MAKELRESULT(0, MNC_EXECUTE)},
        {'f', MF_POPUP, MAKELRESULT(0, MNC_EXECUTE)},
        {'o', MF_POPUP, MAKELRESULT(2, MNC_EXECUTE)},
        {'x', MF_POPUP, 0},
        {'F', 0, 0}, // not a pop-up
    };
    for (const auto& c : cases)
        EXPECT_EQ(BCMenu::FindMnemonicItem(c.character, c.flags, &menu), c.expected) << char(c.character);
    CMenu plain;
    plain.CreatePopupMenu();
    plain.AppendMenu(MF_STRING, 1, u"&File");
    EXPECT_EQ(BCMenu::FindMnemonicItem('f', MF_POPUP, &plain), 0) << "only for owner-drawn menus";

    // Other code adds a plain item: the records follow before the search.
    ASSERT_TRUE(AppendMenuW(menu.m_hMenu, MF_STRING, 604, u"&Zoom"));
    ASSERT_TRUE(InsertMenuW(menu.m_hMenu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    EXPECT_EQ(BCMenu::FindMnemonicItem('z', MF_POPUP, &menu), MAKELRESULT(4, MNC_EXECUTE));
    ASSERT_EQ(menu.GetRecordCount(), 5);
    EXPECT_NE(SystemType(menu.m_hMenu, 604, FALSE) & MFT_OWNERDRAW, 0u) << "the new item is owner-drawn now";
    EXPECT_NE(SystemType(menu.m_hMenu, 0, TRUE) & MFT_OWNERDRAW, 0u);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(menu.m_hMenu, 604, FALSE, &info));
    EXPECT_EQ(reinterpret_cast<BCMenuData*>(info.dwItemData), menu.GetRecord(4));
    EXPECT_EQ(menu.GetRecord(1)->Text(), u"&File") << "the old records kept, in system order";
    EXPECT_EQ(BCMenu::FindMnemonicItem('f', MF_POPUP, &menu), MAKELRESULT(1, MNC_EXECUTE));
}

TEST_F(OwnerDrawnMenu, colourFunctionsChangeOnlyForFactorsUpToOne)
{
    struct Case
    {
        COLORREF color;
        double factor;
        COLORREF lighter, darker;
    };
    const COLORREF c = RGB(100, 50, 200);
    const Case cases[] = {
        {c, 0.0, c, c},
        {c, 1.5, c, c},
        {c, -0.5, c, c},
        {c, 1.0, RGB(255, 255, 255), RGB(0, 0, 0)},
        {c, 0.5, RGB(177, 152, 227), RGB(50, 25, 100)},
        {RGB(0, 0, 0), 0.3, RGB(76, 76, 76), RGB(0, 0, 0)},
    };
    for (const auto& k : cases)
    {
        EXPECT_EQ(BCMenu::LightenColor(k.color, k.factor), k.lighter) << k.factor;
        EXPECT_EQ(BCMenu::DarkenColor(k.color, k.factor), k.darker) << k.factor;
    }
}

TEST_F(OwnerDrawnMenu, answersTheOperatingSystemClassOfEachRelease)
{
    struct Case
    {
        DWORD platform, major, minor;
        bool known;
        int expected;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 3, 10, true, 0}, {VER_PLATFORM_WIN32_NT, 6, 1, true, 1},
        {VER_PLATFORM_WIN32_NT, 5, 2, true, 1},       {VER_PLATFORM_WIN32_NT, 3, 51, true, 1},
        {VER_PLATFORM_WIN32_NT, 0, 0, false, 1},      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, true, 2},
        {VER_PLATFORM_WIN32_WINDOWS, 0, 0, false, 2}, {VER_PLATFORM_WIN32_WINDOWS, 4, 10, true, 3},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, true, 4}, {VER_PLATFORM_WIN32_NT, 4, 0, true, 5},
        {VER_PLATFORM_WIN32_NT, 5, 0, true, 6},       {VER_PLATFORM_WIN32_NT, 5, 1, true, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BCMenu::OSClassOf(c.platform, c.major, c.minor, c.known), c.expected)
            << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(BCMenu::GetOSClass(), 1) << "this platform answers as Windows 7";
    EXPECT_FALSE(BCMenu::IsLunaTheme());
    EXPECT_FALSE(BCMenu::HasNewShell());
}

TEST_F(OwnerDrawnMenu, measuresSeparatorsAndItemsInTheMenuFont)
{
    BCMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendItem(u"", MF_STRING, 0));
    ASSERT_TRUE(menu.AppendItem(u"&Properties\tAlt+Enter", MF_STRING, 77));
    const int bar = GetSystemMetrics(SM_CYMENU);
    struct Case
    {
        UINT style;
        int pad;
    };
    for (const Case c : {Case{BCMENU_DRAWMODE_ORIGINAL, 4}, Case{BCMENU_DRAWMODE_XP, 7}})
    {
        BCMenu::SetDrawStyle(c.style);
        MEASUREITEMSTRUCT separator{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(menu.GetRecord(0))};
        menu.MeasureItem(&separator);
        EXPECT_EQ(separator.itemWidth, 0u);
        EXPECT_EQ(static_cast<int>(separator.itemHeight), std::max(bar / 2, (15 + c.pad) / 2));
        MEASUREITEMSTRUCT item{ODT_MENU, 0, 77, 0, 0, reinterpret_cast<ULONG_PTR>(menu.GetRecord(1))};
        menu.MeasureItem(&item);
        const int text = MenuFontWidth(u"&Properties\tAlt+Enter");
        const int width = c.style == BCMENU_DRAWMODE_XP ? text + 16 + c.pad + 8 : text + 2 * 16 + 1;
        EXPECT_EQ(static_cast<int>(item.itemWidth), width) << c.style;
        EXPECT_EQ(static_cast<int>(item.itemHeight), std::max(bar, 15 + c.pad));
    }
}

// ---- drawing ----------------------------------------------------------------------------------------------------

struct ItemLook
{
    UINT state; // ODS_*
    BCMenuData* record;
    UINT command;
};

// Draws the items one below the other, each as tall as it measures, into
// a canvas `width` wide.
struct DrawnMenu
{
    DrawnMenu(BCMenu& menu, const std::vector<ItemLook>& items, int width)
    {
        int y = 0;
        for (const auto& it : items)
        {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.command, 0, 0, reinterpret_cast<ULONG_PTR>(it.record)};
            menu.MeasureItem(&mis);
            rects.push_back(RECT{0, y, width, y + static_cast<int>(mis.itemHeight)});
            y += static_cast<int>(mis.itemHeight);
        }
        canvas = std::make_unique<uitest::Canvas>(width, y, RGB(0, 128, 0));
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_MENU;
            dis.itemID = items[i].command;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = items[i].state;
            dis.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
            dis.hDC = canvas->dc;
            dis.rcItem = rects[i];
            dis.itemData = reinterpret_cast<ULONG_PTR>(items[i].record);
            menu.DrawItem(&dis);
        }
    }
    COLORREF At(std::size_t item, int x, int dy) const { return canvas->At(x, rects[item].top + dy); }
    int Mid(std::size_t item) const { return (rects[item].bottom - rects[item].top) / 2; }
    std::unique_ptr<uitest::Canvas> canvas;
    std::vector<RECT> rects;
};

// A popup of every kind of item: icons (one checked), a check mark, a radio
// dot, disabled items with and without an icon, accelerators and a separator.
class MenuOfEveryKind
{
public:
    explicit MenuOfEveryKind(UINT style)
    {
        BCMenu::SetDrawStyle(style);
        menu.CreatePopupMenu();
        menu.SetIconBackground(Magenta);
        // Commands of their own per style: the cache keeps 3D images apart.
        const UINT base = style == BCMENU_DRAWMODE_XP ? 8100 : 8000;
        icon = base + 1, checkedIcon = base + 2, check = base + 3, radio = base + 4, disabledIcon = base + 5,
        disabled = base + 6, tabs = base + 7;
        CImageList images;
        images.Create(16, 15, ILC_COLOR32 | ILC_MASK, 3, 1);
        CBitmap strip;
        win::test::Image pixels = Strip(16, 15, {Red, Blue, RGB(0, 160, 0)});
        strip.Attach(CreateBitmap(pixels.width, pixels.height, 1, 32, nullptr));
        SetBitmapPixels(strip, pixels);
        images.Add(&strip, Magenta);
        menu.AppendItem(u"&Copy\tCtrl+C", MF_STRING, icon);
        menu.AppendItem(u"&Ruler", MF_STRING, checkedIcon);
        menu.AppendItem(u"", MF_STRING, 0);
        menu.AppendItem(u"Show &grid", MF_STRING, check);
        menu.AppendItem(u"&Fit to window", MF_STRING, radio);
        menu.AppendItem(u"&Delete\tDel", MF_STRING, disabledIcon);
        menu.AppendItem(u"&Undo\tCtrl+Z", MF_STRING, disabled);
        menu.AppendItem(u"I\tmiddle\tWW", MF_STRING, tabs);
        menu.ModifyImageItem(nullptr, icon, &images, 0);
        menu.ModifyImageItem(nullptr, checkedIcon, &images, 1);
        menu.ModifyImageItem(nullptr, disabledIcon, &images, 2);
        SetMenuItemBitmaps(menu.m_hMenu, radio, MF_BYCOMMAND, nullptr, reinterpret_cast<HBITMAP>(1));
    }
    static void SetBitmapPixels(CBitmap& bitmap, const win::test::Image& img)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
            {
                const DWORD v = img.argb[static_cast<std::size_t>(y * img.width + x)];
                SetPixel(dc, x, y, RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
            }
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    BCMenuData* Of(UINT command) { return menu.FindItem(command); }
    std::vector<ItemLook> Looks(UINT extra = 0)
    {
        return {
            {0, Of(icon), icon},
            {ODS_SELECTED | extra, Of(icon), icon},
            {ODS_CHECKED, Of(checkedIcon), checkedIcon},
            {0, menu.GetRecord(2), 0},
            {ODS_CHECKED, Of(check), check},
            {ODS_CHECKED, Of(radio), radio},
            {ODS_GRAYED, Of(disabledIcon), disabledIcon},
            {ODS_GRAYED | ODS_SELECTED, Of(disabled), disabled},
            {0, Of(tabs), tabs},
        };
    }
    BCMenu menu;
    UINT icon, checkedIcon, check, radio, disabledIcon, disabled, tabs;
};

// Text-coloured pixels between two columns of one item.
bool HasInk(const DrawnMenu& d, std::size_t item, int from, int to)
{
    for (int y = d.rects[item].top; y < d.rects[item].bottom; ++y)
        for (int x = from; x < to; ++x)
        {
            const COLORREF c = d.canvas->At(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128)
                return true;
        }
    return false;
}

TEST_F(OwnerDrawnMenu, drawsTheXPLookWithBarSelectionChecksAndRadioDots)
{
    MenuOfEveryKind kinds(BCMENU_DRAWMODE_XP);
    const int width = 220;
    DrawnMenu d(kinds.menu, kinds.Looks(), width);
    win::test::SavePng(uitest::Scaled(win::test::ReadBitmap(d.canvas->bitmap), 2), uitest::PngPath("bcmenu-xp"));
    const COLORREF face = GetSysColor(COLOR_3DFACE), highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF bar = BCMenu::LightenColor(face, 0.25), window = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_MENUTEXT);
    const int barWidth = 16 + 7;
    // An item: the bar on the left, the window colour beside it.
    EXPECT_EQ(d.At(0, 0, 0), bar);
    EXPECT_EQ(d.At(0, barWidth - 1, 1), bar);
    EXPECT_EQ(d.At(0, width - 2, d.Mid(0)), window);
    // Its icon: centred in the bar, raised when selected (shadow behind).
    const int dx = (barWidth - 16 + 1) / 2;
    const int dy0 = (d.rects[0].bottom - d.rects[0].top - 15 + 1) / 2;
    EXPECT_EQ(d.At(0, dx + 3, dy0 + 3), BCMenu::LightenColor(Red, 0.3)) << "faded when not selected";
    EXPECT_EQ(d.At(1, dx + 2, dy0 + 2), Red) << "raised up-left when selected";
    // Selected: pale fill, highlight border.
    EXPECT_EQ(d.At(1, width - 1, d.Mid(1)), highlight);
    EXPECT_EQ(d.At(1, width - 3, d.Mid(1)), BCMenu::LightenColor(highlight, 0.85));
    // A checked icon: a light cell framed in highlight, the icon moved up-left.
    EXPECT_EQ(d.At(2, 1, 1), highlight);
    EXPECT_EQ(d.At(2, 2, 2), BCMenu::LightenColor(highlight, 0.85));
    const int dy2 = (d.rects[2].bottom - d.rects[2].top - 15 + 1) / 2;
    EXPECT_EQ(d.At(2, dx - 1 + 3, dy2 - 1 + 3), Blue);
    // The separator: bar, then an etched line half-way down.
    EXPECT_EQ(d.At(3, 1, 0), bar);
    EXPECT_EQ(d.At(3, width - 2, 0), window);
    EXPECT_NE(d.At(3, width - 20, d.Mid(3)), window);
    // The check mark and the radio dot in their 16 x 16 boxes.
    for (std::size_t item : {4u, 5u})
    {
        const int boxLeft = (barWidth - 16 + 1) / 2;
        const int boxTop = (d.rects[item].bottom - d.rects[item].top - 16 + 1) / 2;
        EXPECT_EQ(d.At(item, boxLeft, boxTop), highlight);
        EXPECT_EQ(d.At(item, boxLeft + 1, boxTop + 1), BCMenu::LightenColor(highlight, 0.85));
        const int gx = boxLeft + 5, gy = boxTop + 4;
        if (item == 4)
        {
            EXPECT_EQ(d.At(item, gx, gy + 2), text) << "first stroke";
            EXPECT_EQ(d.At(item, gx + 6, gy), text) << "last stroke";
            EXPECT_NE(d.At(item, gx, gy + 1), text);
        }
        else
        {
            EXPECT_EQ(d.At(item, gx + 3, gy + 3), text) << "the dot's middle";
            EXPECT_NE(d.At(item, gx + 6, gy), text) << "no check stroke";
        }
    }
    // Disabled items are never highlighted in this style.
    EXPECT_EQ(d.At(7, width - 2, d.Mid(7)), window);
    EXPECT_EQ(d.At(7, 1, 1), bar);
    // Two tabs: the left part and the right part only, right-aligned short of an icon width.
    EXPECT_TRUE(HasInk(d, 8, barWidth + 8, barWidth + 16));
    EXPECT_TRUE(HasInk(d, 8, width - 16 - 30, width - 16));
    EXPECT_FALSE(HasInk(d, 8, width - 16, width));
    EXPECT_FALSE(HasInk(d, 8, barWidth + 20, width - 60)) << "the middle part is not drawn";
}

TEST_F(OwnerDrawnMenu, drawsTheStandardLookWithFramedIconsAndEmbossedText)
{
    MenuOfEveryKind kinds(BCMENU_DRAWMODE_ORIGINAL);
    const int width = 220;
    DrawnMenu d(kinds.menu, kinds.Looks(), width);
    win::test::SavePng(uitest::Scaled(win::test::ReadBitmap(d.canvas->bitmap), 2),
                       uitest::PngPath("bcmenu-standard"));
    const COLORREF back = GetSysColor(COLOR_MENU), highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF text = GetSysColor(COLOR_MENUTEXT);
    EXPECT_EQ(d.At(0, 0, 0), back);
    EXPECT_EQ(d.At(0, width - 2, d.Mid(0)), back);
    // Selected with an icon: the highlight starts right of the icon cell.
    EXPECT_EQ(d.At(1, 16 + 6, d.Mid(1)), highlight);
    const int dy1 = std::max(0, (d.rects[1].bottom - d.rects[1].top - 15 - 4) / 2);
    EXPECT_EQ(d.At(1, 1, dy1 + 1), back) << "the icon's square keeps the menu colour";
    EXPECT_EQ(d.At(1, 2 + 5, dy1 + 2 + 5), Red) << "the icon at its point";
    // A checked icon sits on a lighter square.
    const int dy2 = std::max(0, (d.rects[2].bottom - d.rects[2].top - 15 - 4) / 2);
    EXPECT_EQ(d.At(2, 1, dy2 + 1), BCMenu::LightenColor(back, 0.6));
    EXPECT_EQ(d.At(2, 2 + 5, dy2 + 2 + 5), Blue);
    // Check mark and radio dot: lighter box, glyph in the menu-text colour.
    for (std::size_t item : {4u, 5u})
    {
        const int dy = std::max(0, (d.rects[item].bottom - d.rects[item].top - 15 - 4) / 2);
        const int left = 1, top = dy + 2;
        EXPECT_EQ(d.At(item, left + 1, top + 1), BCMenu::LightenColor(back, 0.6));
        if (item == 4)
        {
            EXPECT_EQ(d.At(item, left + 4, top + 4 + 2), text);
            EXPECT_EQ(d.At(item, left + 4 + 6, top + 4), text);
        }
        else
        {
            EXPECT_EQ(d.At(item, left + 5 + 3, top + 4 + 3), text);
            EXPECT_NE(d.At(item, left + 5 + 6, top + 4), text);
        }
    }
    // A disabled icon is embossed: highlight and shadow, no colour of its own.
    const int dy6 = std::max(0, (d.rects[6].bottom - d.rects[6].top - 15 - 4) / 2);
    const COLORREF embossed = d.At(6, 2 + 5, dy6 + 2 + 5);
    EXPECT_EQ(embossed, GetSysColor(COLOR_3DSHADOW));
    // Disabled and selected: highlighted, its text in the background colour.
    EXPECT_EQ(d.At(7, width - 2, d.Mid(7)), highlight);
    int backPixels = 0;
    for (int y = d.rects[7].top; y < d.rects[7].bottom; ++y)
        for (int x = 16 + 9; x < width; ++x)
            backPixels += d.canvas->At(x, y) == back;
    EXPECT_GT(backPixels, 0) << "its text pixels have the background colour";
}

TEST_F(OwnerDrawnMenu, showsItsItemsInThePopupWindowOfItsOwner)
{
    MenuResources resources;
    for (UINT style : {BCMENU_DRAWMODE_XP, BCMENU_DRAWMODE_ORIGINAL})
    {
        BCMenu::SetDrawStyle(style);
        BCMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_EDIT));
        menu.SetIconBackground(Magenta);
        ASSERT_TRUE(menu.LoadToolbarIcons(IDR_TOOLS));
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                   nullptr));
        BCMenu* edit = menu.GetBCSubMenu(0);
        edit->EnableMenuItem(ID_PASTE, MF_GRAYED);
        win::test::Image shown;
        RECT first{};
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
            shown = win::test::RenderWindow(r.popup);
            win::GetPopupItemRect(r.popup, 0, &first);
            return 0;
        });
        edit->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner);
        win::SetPopupMenuAnswerer(nullptr);
        ASSERT_GT(shown.width, 0);
        win::test::SavePng(uitest::Scaled(shown, 2), uitest::PngPath(style == BCMENU_DRAWMODE_XP
                                                                         ? "bcmenu-popup-xp"
                                                                         : "bcmenu-popup-standard"));
        // The first item was measured and drawn by the menu: as tall as its
        // measure and, in the XP style, with the bar on its left.
        EXPECT_EQ(first.bottom - first.top, std::max(GetSystemMetrics(SM_CYMENU),
                                                      15 + (style == BCMENU_DRAWMODE_XP ? 7 : 4)));
        if (style == BCMENU_DRAWMODE_XP)
        {
            EXPECT_TRUE(uitest::InkOf(shown, BCMenu::LightenColor(GetSysColor(COLOR_3DFACE), 0.25)).right > 0);
        }
        // The toolbar's icon of Copy (faded in the XP style when the cache
        // made its 3D images, which depends on what cached it first).
        EXPECT_GT(std::max(uitest::InkOf(shown, Red).right, uitest::InkOf(shown, BCMenu::LightenColor(Red, 0.3)).right),
                  0)
            << style;
        owner.DestroyWindow();
    }
}
} // namespace

} // namespace bc_menu_test
