// The image basket in this process, in a frame made offscreen on a registry
// of its own, over real JPEGs: the saved basket read back as a table (a
// count with missing values, values with and without terminators, a path of
// 300 characters, a count of the wrong type), saved exactly as the registry
// keeps it, the same entry added twice, the focused one of three selected
// deleted, two of five dragged to the end.
#include "FrameTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browser/ImageBasket.h"
#include "Products/Lumio/browse/FileListController.h"

#include <fstream>

namespace image_basket_test
{
using namespace shelltest;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
const std::u16string kFilesKey = std::u16string(LUMIO_PRODUCT_KEY) + u"\\Image Basket\\Files";

class AnImageBasket : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        InstallImageBasketPane();
        fs::create_directories(Path("pics"));
        for (const char* name : {"a", "b", "c", "d", "e"})
            fs::copy_file(kFlower, Path(std::string("pics/") + name + ".jpg"));
        dm = std::make_unique<CDataManager>(u"", 0);
        dm->Initialize();
    }
    void TearDown() override
    {
        SetBrowserPaneMaker(CImageBasketBar::kPaneId, nullptr);
        dm.reset();
        FrameTest::TearDown();
    }
    // The frame's basket, its pane shown.
    CImageBasket* Basket(CBrowserFrame& frame)
    {
        auto* pane = dynamic_cast<CImageBasketBar*>(frame.GetPane(CImageBasketBar::kPaneId));
        if (!pane)
            return nullptr;
        pane->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/FALSE);
        win::test::PumpUntilIdle();
        return pane->GetBasket();
    }
    DirEntryRefCountPtr Entry(const std::string& name)
    {
        return dm->GetDirEntry(win32::Utf8ToUtf16(Path("pics/" + name)).c_str());
    }
    CDirRefTable Entries(const std::vector<std::string>& names)
    {
        CDirRefTable table;
        for (const std::string& name : names)
            table.Add(Entry(name));
        return table;
    }
    static std::vector<std::string> Names(const CImageBasket& basket)
    {
        std::vector<std::string> names;
        for (int i = 0; i < basket.Entries().GetCount(); ++i)
            names.push_back(fs::path(win32::Utf16ToUtf8(basket.Entries().GetAt(i)->GetPath(FALSE).GetText()))
                                .filename()
                                .string());
        return names;
    }
    // Writes the saved basket's values as another program would.
    struct Value
    {
        std::string name;
        std::u16string text;
        bool terminated;
    };
    static void WriteSaved(const DWORD* count, DWORD countType, const std::vector<Value>& values)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kFilesKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        for (;;)
        {
            WCHAR name[64] = {};
            DWORD length = 64;
            if (RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
                RegDeleteValueW(key, name) != ERROR_SUCCESS)
                break;
        }
        if (count)
            RegSetValueExW(key, u"ImgCount", 0, countType, reinterpret_cast<const BYTE*>(count), sizeof *count);
        for (const Value& v : values)
        {
            std::u16string bytes = v.text;
            if (v.terminated)
                bytes += std::u16string(2, u'\0');
            RegSetValueExW(key, win32::Utf8ToUtf16(v.name).c_str(), 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size() * sizeof(char16_t)));
        }
        RegCloseKey(key);
    }
    std::u16string W(const std::string& path) const { return win32::Utf8ToUtf16(path); }
    std::unique_ptr<CDataManager> dm;
};

TEST_F(AnImageBasket, loadsWhatWasSavedAsATable)
{
    // Folders to just under 240 characters, whatever the length of the
    // test's own root, then a file name that makes the path 300 long; the
    // cuts at 259 and 260 fall inside that name.
    std::string deep = Path("pics/");
    ASSERT_LT(deep.size(), 220u);
    while (deep.size() + 19 < 240)
        deep += "folder-of-pictures/";
    fs::create_directories(deep);
    std::string longPath = deep + std::string(300 - deep.size() - 4, 'p') + ".jpg";
    fs::copy_file(kFlower, longPath);
    ASSERT_EQ(longPath.size(), 300u);
    // Pictures where a value cut at 259 or 260 units would point.
    for (const size_t cut : {259u, 260u})
        fs::copy_file(kFlower, longPath.substr(0, cut));
    const DWORD three = 3, two = 2;
    struct Case
    {
        const char* what;
        const DWORD* count;
        DWORD countType;
        std::vector<Value> values;
        bool loaded;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"3 counted, 0 and 2 there", &three, REG_DWORD,
         {{"0", W(Path("pics/c.jpg")), false}, {"2", W(Path("pics/a.jpg")), false}}, true, {"c.jpg", "a.jpg"}},
        {"terminated values", &two, REG_DWORD,
         {{"0", W(Path("pics/b.jpg")), true}, {"1", W(Path("pics/d.jpg")), true}}, true, {"b.jpg", "d.jpg"}},
        // Read whole, never cut short; the folders' layer makes no entry of
        // a path over 260 units, so it is passed over.
        {"a path of 300 characters", &two, REG_DWORD,
         {{"0", W(longPath), false}, {"1", W(Path("pics/e.jpg")), false}}, true, {"e.jpg"}},
        {"a file gone and an empty value", &three, REG_DWORD,
         {{"0", W(Path("pics/gone.jpg")), false}, {"1", u"", false}, {"2", W(Path("pics/a.jpg")), false}}, true,
         {"a.jpg"}},
        {"no count", nullptr, REG_DWORD, {{"0", W(Path("pics/a.jpg")), false}}, false, {}},
        {"a count that is no number", &two, REG_BINARY, {{"0", W(Path("pics/a.jpg")), false}}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteSaved(c.count, c.countType, c.values);
        CImageBasket basket(ImageBasketOptions{.dataManager = dm.get()});
        EXPECT_EQ(basket.Load(), c.loaded);
        EXPECT_EQ(Names(basket), c.names);
    }
}

TEST_F(AnImageBasket, savesEachPathWithoutATerminatorAndNothingElse)
{
    WriteSaved(nullptr, REG_DWORD, {{"7", u"left from before", false}, {"extra", u"x", false}});
    CImageBasket basket(ImageBasketOptions{.dataManager = dm.get()});
    basket.AddEntries(Entries({"b.jpg", "a.jpg", "c.jpg"}));
    ASSERT_TRUE(basket.Save());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kFilesKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0, type = 0, size = sizeof count;
    EXPECT_EQ(RegQueryValueExW(key, u"ImgCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(count, 3u);
    int values = 0;
    for (;; ++values)
    {
        WCHAR name[64] = {};
        DWORD length = 64;
        if (RegEnumValueW(key, DWORD(values), name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
    }
    EXPECT_EQ(values, 4) << "ImgCount and 0, 1, 2";
    const char* names[] = {"b.jpg", "a.jpg", "c.jpg"};
    for (int i = 0; i < 3; ++i)
    {
        const std::u16string path = W(Path(std::string("pics/") + names[i]));
        std::vector<char16_t> read(path.size() + 8, u'#');
        DWORD bytes = DWORD(read.size() * sizeof(char16_t));
        ASSERT_EQ(RegQueryValueExW(key, W(std::to_string(i)).c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(read.data()), &bytes),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_MULTI_SZ));
        EXPECT_EQ(bytes, path.size() * sizeof(char16_t)) << "no terminating null";
        EXPECT_EQ(std::u16string(read.data(), path.size()), path);
    }
    RegCloseKey(key);
    // And reads back in the same order.
    CImageBasket again(ImageBasketOptions{.dataManager = dm.get()});
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(Names(again), (std::vector<std::string>{"b.jpg", "a.jpg", "c.jpg"}));
}

TEST_F(AnImageBasket, keepsOneOfAnEntryAddedTwiceAndKnowsWhatItHolds)
{
    auto frame = Make();
    CImageBasket* basket = Basket(*frame);
    ASSERT_NE(basket, nullptr);
    const DirEntryRefCountPtr a = Entry("a.jpg");
    CDirRefTable twice;
    twice.Add(a);
    twice.Add(a);
    basket->AddEntries(twice);
    basket->AddEntries(Entries({"b.jpg"}));
    CDirRefTable again;
    again.Add(a);
    basket->AddEntries(again);
    EXPECT_EQ(Names(*basket), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(basket->ContainsAll(again));
    EXPECT_FALSE(basket->ContainsAll(Entries({"c.jpg"})));
    // The same file as another data manager's entry (the list's, when the
    // basket made its own from a saved path): held, though its id differs.
    CDataManager other(u"", 0);
    other.Initialize();
    CDirRefTable elsewhere;
    elsewhere.Add(other.GetDirEntry(win32::Utf8ToUtf16(Path("pics/b.jpg")).c_str()));
    ASSERT_FALSE(elsewhere.GetAt(0).IsNull());
    EXPECT_TRUE(basket->ContainsAll(elsewhere));
    elsewhere.Add(other.GetDirEntry(win32::Utf8ToUtf16(Path("pics/c.jpg")).c_str()));
    EXPECT_FALSE(basket->ContainsAll(elsewhere));
    // The entries added last are the selection, the first of them focused.
    EXPECT_EQ(basket->SelectedIndexes(), std::vector<int>{1});
    EXPECT_EQ(basket->GetList()->GetFocusIndex(), 1);
    // Clear with an entry selected takes only that one, asking nothing; with
    // none selected it asks first (the test's boxes take their default
    // button, Yes) and empties the basket; unasked, it empties it at once.
    basket->Clear(TRUE);
    EXPECT_EQ(Names(*basket), std::vector<std::string>{"a.jpg"});
    EXPECT_TRUE(boxes.empty());
    basket->Select({}, -1);
    basket->Clear(TRUE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), "Remove every picture from the image basket?");
    EXPECT_TRUE(Names(*basket).empty());
    basket->AddEntries(Entries({"d.jpg", "e.jpg"}));
    basket->Select({}, -1);
    basket->Clear(FALSE);
    EXPECT_TRUE(Names(*basket).empty());
    EXPECT_EQ(boxes.size(), 1u);
}

// Deleting the focused one of three selected keeps the other two selected
// and focuses the one before it; dragging the first two of five to the end
// puts them in places 4 and 5 in their order, still selected.
TEST_F(AnImageBasket, followsADeletionAndMovesTheSelection)
{
    auto frame = Make();
    CImageBasket* basket = Basket(*frame);
    ASSERT_NE(basket, nullptr);
    const CDirRefTable five = Entries({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    basket->AddEntries(five);
    basket->Select({1, 2, 3}, 2);
    DirEntriesDeletedUT gone;
    gone.kind = kUpdateEntriesDeleted;
    gone.entries.Add(Entry("c.jpg"));
    basket->Update(nullptr, &gone);
    ASSERT_TRUE(win::test::PumpUntil([&] { return basket->Entries().GetCount() == 4; }));
    EXPECT_EQ(Names(*basket), (std::vector<std::string>{"a.jpg", "b.jpg", "d.jpg", "e.jpg"}));
    EXPECT_EQ(basket->SelectedIndexes(), (std::vector<int>{1, 2}));
    EXPECT_EQ(basket->GetList()->GetFocusIndex(), 1) << "b, the one before c";

    basket->AddEntries(Entries({"c.jpg"}));
    basket->Select({0, 1}, 0);
    basket->MoveSelectionTo(5);
    EXPECT_EQ(Names(*basket), (std::vector<std::string>{"d.jpg", "e.jpg", "c.jpg", "a.jpg", "b.jpg"}));
    EXPECT_EQ(basket->SelectedIndexes(), (std::vector<int>{3, 4}));
    EXPECT_EQ(basket->GetList()->GetFocusIndex(), 3);
}
// With the basket in front the frame's selection commands read the basket's
// selection, not the list's behind it: its summary (what Delete's enabling
// reads) and its entries (what Copy and the copy and move to a folder take).
TEST_F(AnImageBasket, answersForItsOwnSelectionWhileItHasTheFocus)
{
    auto frame = Make();
    CImageBasket* basket = Basket(*frame);
    ASSERT_NE(basket, nullptr);
    basket->AddEntries(Entries({"a.jpg", "b.jpg", "c.jpg"}));
    auto* pane = frame->GetPane(CImageBasketBar::kPaneId);
    ASSERT_NE(pane, nullptr);
    const struct
    {
        std::vector<int> chosen;
        std::vector<std::string> names;
    } cases[] = {{{0, 2}, {"a.jpg", "c.jpg"}}, {{1}, {"b.jpg"}}, {{}, {}}};
    for (const auto& c : cases)
    {
        basket->Select(c.chosen, c.chosen.empty() ? -1 : c.chosen.front());
        ::SetFocus(basket->GetList()->GetSafeHwnd());
        ASSERT_EQ(frame->GetCurrentFocusArea(), int(CBrowserFrame::kFocusImageBasket));
        const CSelectionProperties* p = frame->GetSelectionProperties(/*fileListOnly=*/FALSE);
        ASSERT_EQ(p, pane->GetSelectionProperties());
        EXPECT_EQ(p->GetCount(), int(c.chosen.size()));
        EXPECT_EQ(p->CanDelete() != FALSE, !c.chosen.empty());
        std::vector<std::string> names;
        const CDirRefTable entries = pane->GetSelectedEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            names.push_back(fs::path(win32::Utf16ToUtf8(entries.GetAt(i)->GetPath(FALSE).GetText())).filename());
        EXPECT_EQ(names, c.names);
    }
}
// Files dragged onto the basket: pictures not yet in it show a link and are
// added at the end, selected; pictures all in it already, a file that is
// no picture among them, a rating or nothing show no effect.
TEST_F(AnImageBasket, takesDroppedPicturesItDoesNotHoldYet)
{
    auto frame = Make();
    CImageBasket* basket = Basket(*frame);
    ASSERT_NE(basket, nullptr);
    basket->AddEntries(Entries({"a.jpg", "b.jpg"}));
    std::ofstream(Path("pics/notes.txt")) << "not a picture\n";
    const auto files = [&](const std::vector<std::string>& names) {
        win::DragData data;
        for (const std::string& name : names)
            data.files.push_back(W(Path("pics/" + name)));
        return data;
    };
    win::DragData rating;
    const int three = 3;
    rating.Set(CFileListController::kRatingDropFormat, std::string(reinterpret_cast<const char*>(&three), 4));
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const struct
    {
        const char* what;
        win::DragData data;
        DWORD effect;
    } cases[] = {
        {"a new picture", files({"c.jpg"}), DROPEFFECT_LINK},
        {"one new among those held", files({"a.jpg", "d.jpg"}), DROPEFFECT_LINK},
        {"all held already", files({"a.jpg", "b.jpg"}), DROPEFFECT_NONE},
        {"a file that is no picture", files({"c.jpg", "notes.txt"}), DROPEFFECT_NONE},
        {"a rating", rating, DROPEFFECT_NONE},
        {"nothing", win::DragData{}, DROPEFFECT_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(basket->DragOver(c.data, MK_LBUTTON, POINT{20, 20}, all), c.effect) << c.what;
    EXPECT_EQ(basket->Drop(files({"a.jpg", "d.jpg", "c.jpg"}), MK_LBUTTON, POINT{20, 20}, DROPEFFECT_LINK, all),
              DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(Names(*basket), (std::vector<std::string>{"a.jpg", "b.jpg", "d.jpg", "c.jpg"}));
    EXPECT_EQ(basket->SelectedIndexes(), (std::vector<int>{2, 3}));
    EXPECT_EQ(basket->Drop(files({"a.jpg"}), MK_LBUTTON, POINT{20, 20}, DROPEFFECT_LINK, all), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(basket->Entries().GetCount(), 4);
    basket->DragLeave();
    EXPECT_EQ(basket->InsertionIndexAt(POINT{20, 20}), -1) << "no drag of its own";
}
} // namespace image_basket_test
