// The groups' own rules: defaults and resets that differ, special value
// forms, feature switches, and stored data that must not be trusted.
#include "Common/items/ItemIDList.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/BurnBasketOptions.h"
#include "Products/Lumio/app/CompareOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/OnlineFileListOptions.h"
#include "Products/Lumio/app/OnlineOptions.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/app/ScannerOptions.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"

#include <filesystem>
#include <locale>

namespace option_edges_test {

using namespace optionstest;

namespace
{
const CString kKey = kProductKeyPath;

CSettingsKey ProductKey()
{
    return CSettingsKey(HKEY_CURRENT_USER, kProductKeyPath);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class AGroupsRules : public OptionsTest
{
};
} // namespace

TEST_F(AGroupsRules, resetValuesThatDifferFromTheLoadDefaults)
{
    {
        CFileListOptions list(kKey);
        EXPECT_EQ(list.autoRefresh, 1);
        list.SetDefaults();
        EXPECT_EQ(list.autoRefresh, 0);
    }
    {
        CFolderTreeOptions tree(kKey);
        EXPECT_EQ(tree.confirmMove, 0);
        tree.SetDefaults();
        EXPECT_EQ(tree.confirmMove, 1);
    }
    {
        CThumbnailOptions thumbs(kKey);
        EXPECT_FLOAT_EQ(thumbs.aspect, 0.75f);
        thumbs.maxDisplayThumbSize = 500;
        thumbs.showRatingsOverlay = 0;
        thumbs.SetDefaults();
        EXPECT_FLOAT_EQ(thumbs.aspect, 1.0f);
        EXPECT_EQ(thumbs.maxDisplayThumbSize, 500) << "not reset";
        EXPECT_EQ(thumbs.showRatingsOverlay, 0) << "not reset";
    }
    {
        CPropertiesOptions properties(kKey);
        EXPECT_EQ(properties.GetDefaultTab(), 0);
        properties.SetDefaults();
        EXPECT_EQ(properties.GetDefaultTab(), 2);
    }
    {
        CProcessModeOptions process(kKey);
        EXPECT_EQ(process.alwaysGenerateRIPs, 1);
        process.SetDefaults();
        EXPECT_EQ(process.alwaysGenerateRIPs, 0);
    }
    {
        CDisplayOptions display(kKey);
        EXPECT_EQ(display.backupTimeInterval, 3);
        display.SetDefaults();
        EXPECT_EQ(display.backupTimeInterval, 2);
    }
    {
        CViewerOptions viewer(kKey);
        EXPECT_EQ(viewer.IsPaneVisible(CViewerOptions::kFilmstrip), 1);
        viewer.ssFlipDelay = 5000;
        viewer.SetPaneVisible(CViewerOptions::kToolbar, 0);
        viewer.SetDefaults();
        EXPECT_EQ(viewer.IsPaneVisible(CViewerOptions::kFilmstrip), 0);
        EXPECT_EQ(viewer.ssFlipDelay, 5000) << "kept";
        EXPECT_EQ(viewer.IsPaneVisible(CViewerOptions::kToolbar), 0) << "kept";
        EXPECT_EQ(viewer.IsPaneVisible(8), 0);
        viewer.SetPaneVisible(8, 1);
    }
    {
        CGenericOptions general(kKey);
        general.stretchWallpaper = 0;
        general.colorScheme = 2;
        general.SetDefaults();
        EXPECT_EQ(general.stretchWallpaper, 1);
        EXPECT_EQ(general.colorScheme, 2) << "the scheme is not reset";
        EXPECT_EQ(general.propertyPaneInfoCount, 30) << "nor the layout";
    }
}

TEST_F(AGroupsRules, saveOnlyThroughTheDestructorsThatSave)
{
    {
        CViewerOptions viewer(kKey);
        CProcessModeOptions process(kKey);
    }
    EXPECT_TRUE(Dump(kProductKeyPath).empty()) << "neither the viewer nor the edit mode saves when it ends";
    {
        CThumbnailOptions thumbs(kKey);
        thumbs.SetDefaults();
    }
    EXPECT_EQ(Find(kProductKeyPath, "ThumbAspect").hex, DwordHex(1000)) << "the thumbnail group saves when it ends";
}

TEST_F(AGroupsRules, colourDefaultsAreStoredAtOnceDisplayDefaultsOnlyBySave)
{
    ProductKey().SetDWORD(u"ColorMgt-Enabled", 1);
    ProductKey().SetDWORD(u"BackupTimeInterval", 7);
    CColorMgtOptions colour(kKey);
    CDisplayOptions display(kKey);
    colour.SetDefaults();
    display.SetDefaults();
    EXPECT_EQ(Find(kProductKeyPath, "ColorMgt-Enabled").hex, DwordHex(0));
    EXPECT_EQ(Find(kProductKeyPath, "BackupTimeInterval").hex, DwordHex(7));
}

TEST_F(AGroupsRules, valueFormsAsStored)
{
    {
        CBrowserOptions browser(kKey);
        browser.SetSimpleSearchHistory(nullptr);
        std::vector<CString> history = {CString(u"cat"), CString(u"")};
        browser.SetSimpleSearchHistory(&history);
    }
    // Texts with their terminator, lists closed by one more, the tag record
    // with its count byte.
    EXPECT_EQ(Find(kProductKeyPath, "OutputCustomDateFormat").type, REG_SZ);
    EXPECT_EQ(Find(kProductKeyPath, "OutputCustomDateFormat").hex, TextHex(u"yyyy/MM/dd"));
    EXPECT_EQ(Find(kProductKeyPath, "SimpleSearchHistory").type, REG_BINARY);
    EXPECT_EQ(Find(kProductKeyPath, "SimpleSearchHistory").hex, "6300610074000000" "0000" "0000");
    EXPECT_EQ(Find(kProductKeyPath, "PreviewPhotoInfo").hex,
              "07000000" + DwordHex(69) + DwordHex(81) + DwordHex(83) + DwordHex(350) + DwordHex(351) + DwordHex(73) +
                  DwordHex(70));
    EXPECT_EQ(Find(kProductKeyPath, "DefaultFolderPIDL").hex, "00") << "no folder: a single zero byte";
    {
        CFileListOptions list(kKey);
    }
    EXPECT_EQ(Find(kProductKeyPath, "ViewByRating").hex, "FFFFFFFF");
    {
        CBurnBasketOptions basket(kKey + u"\\BurnBasket");
        EXPECT_EQ(basket.paneSizeRatio[0], 2);
        EXPECT_EQ(basket.paneSizeRatio[1], 8);
        EXPECT_EQ(basket.resizeWidth, 640);
        EXPECT_EQ(basket.resizeHeight, 480);
        EXPECT_EQ(basket.tempFolder, CString((dir + "/data/Vor Systems/Burn Basket/120").c_str()));
        EXPECT_EQ(basket.loadSaveFolder, CBurnBasketOptions::DefaultLoadSaveFolder());
        EXPECT_FALSE(basket.loadSaveFolder.IsEmpty());
    }
    Stored ratio = Find(kProductKeyPath + std::u16string(u"\\BurnBasket"), "PaneSizeRatio");
    EXPECT_EQ(ratio.type, REG_BINARY);
    EXPECT_EQ(ratio.hex, DwordHex(2) + DwordHex(8));
}

TEST_F(AGroupsRules, dateAndTimeFormatsNoneAndMissing)
{
    ProductKey().SetString(u"OutputCustomDateFormat", u"none");
    {
        CBrowserOptions browser(kKey);
        EXPECT_TRUE(browser.outputCustomDateFormat.IsEmpty());
        EXPECT_EQ(browser.outputCustomTimeFormat, CString(u"HH:mm:ss"));
        browser.outputCustomTimeFormat.Empty();
    }
    EXPECT_EQ(Find(kProductKeyPath, "OutputCustomDateFormat").hex, TextHex(u"none"));
    EXPECT_EQ(Find(kProductKeyPath, "OutputCustomTimeFormat").hex, TextHex(u"none"));
}

TEST_F(AGroupsRules, photoInfoOfCountZeroIsAnEmptyListAndAMissingOneTheDefault)
{
    {
        CBrowserOptions browser(kKey);
        std::vector<int32_t> tags;
        browser.GetPreviewPhotoInfo(tags);
        EXPECT_EQ(tags, CBrowserOptions::DefaultPhotoInfoTags());
    }
    BYTE none[4] = {0, 0, 0, 0};
    ProductKey().SetBinary(u"PreviewPhotoInfo", none, sizeof none);
    // A count larger than the record holds reads only what is there.
    CBrowserOptions browser(kKey);
    std::vector<int32_t> tags;
    browser.GetPreviewPhotoInfo(tags);
    EXPECT_TRUE(tags.empty());
    BYTE claimsThree[8] = {3, 0, 0, 0, 9, 0, 0, 0};
    ProductKey().SetBinary(u"PreviewPhotoInfo", claimsThree, sizeof claimsThree);
    browser.Load();
    browser.GetPreviewPhotoInfo(tags);
    EXPECT_EQ(tags, std::vector<int32_t>{9});
}

TEST_F(AGroupsRules, fileListColumnsAndLines)
{
    {
        CFileListOptions list(kKey);
        EXPECT_EQ(list.GetColumnCount(), 0);
        EXPECT_EQ(list.GetInfoTipsItemCount(), CFileListOptions::kNoLayout);
        EXPECT_EQ(list.GetTilesItemCount(), 0);
        EXPECT_EQ(list.GetColumnWidth(0), 100);
        ColumnInfoTable three;
        for (int i = 0; i < 3; ++i)
            three.Add(new ColumnInfo(1, 10 + i, i));
        list.SetColumns(three);
        EXPECT_EQ(list.GetColumnWidth(2), 100);
        EXPECT_EQ(list.GetColumnWidth(3), 100);
        list.SetSortFieldTag(11);
        int32_t index = -1;
        EXPECT_TRUE(list.GetSortColumnIndex(index));
        EXPECT_EQ(index, 1);
        list.SetSortFieldTag(99);
        EXPECT_FALSE(list.GetSortColumnIndex(index));
        list.SetSortFieldTag(10);
        CTilesInfoTable lines;
        lines.Add(new CTilesInfo(1, 4, 2));
        lines.Add(new CTilesInfo(1, 5, 3));
        list.SetThumbsLines(lines);
        EXPECT_EQ(list.GetThumbsTotal(), 5);
    }
    std::u16string columns = std::u16string(kProductKeyPath) + u"\\Columns";
    EXPECT_EQ(Names(columns), (std::vector<std::string>{"ColCount", "SortFieldTag", "Sort00", "Column00Tag",
                                                         "Column00Group", "Column00Width", "Sort01", "Column01Tag",
                                                         "Column01Group", "Column01Width", "Sort02", "Column02Tag",
                                                         "Column02Group", "Column02Width"}));
    EXPECT_EQ(Find(columns, "ColCount").hex, DwordHex(3));
    EXPECT_EQ(Find(columns, "Sort02").hex, DwordHex(2));
    EXPECT_EQ(Find(columns, "Column02Width").hex, DwordHex(100));
    EXPECT_EQ(Find(std::u16string(kProductKeyPath) + u"\\TPColumns", "Column02Width").hex, DwordHex(100));
    EXPECT_EQ(Find(kProductKeyPath, "InfoTipsModeItemCount").hex, "FFFFFFFF");
    EXPECT_EQ(Find(kProductKeyPath, "Thumbs01Count").hex, DwordHex(3));
    EXPECT_EQ(Find(kProductKeyPath, "Thumbs01Tag").hex, DwordHex(5));

    CFileListOptions list(kKey);
    EXPECT_EQ(list.GetColumnCount(), 3);
    int32_t tag = 0;
    list.GetColumnTag(2, tag);
    EXPECT_EQ(tag, 12);
    EXPECT_EQ(list.GetThumbsItemCount(), 2);
    EXPECT_EQ(list.GetThumbsTotal(), 5);
    int32_t index = -1;
    EXPECT_TRUE(list.GetSortColumnIndex(index));
    EXPECT_EQ(index, 0);

    // ColCount 0: no columns, and neither the sort tag nor the second widths are read.
    CSettingsKey(HKEY_CURRENT_USER, columns.c_str()).SetDWORD(u"ColCount", 0);
    list.Load();
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.GetTPColumnWidth(0), 100);
}

TEST_F(AGroupsRules, specificDateTimeOfAnotherSizeIsReplacedByNow)
{
    for (DWORD size : {4u, 12u})
    {
        std::vector<BYTE> wrong(size, 0xAB);
        ProductKey().SetBinary(u"SpecificDateTime", wrong.data(), size);
        {
            CFileListOptions list(kKey);
            uint64_t stamp = (uint64_t{list.specificDateTime.dwHighDateTime} << 32) | list.specificDateTime.dwLowDateTime;
            EXPECT_GT(stamp, 130000000000000000ull) << size << " bytes: a time of this century";
        }
        EXPECT_EQ(Find(kProductKeyPath, "SpecificDateTime").hex.size(), 16u) << "written as 8 bytes";
    }
}

TEST_F(AGroupsRules, filmStripModeIsOneValueWhateverItsCase)
{
    {
        CFileListOptions list(kKey);
        list.filmstripMode = 1;
    }
    Stored stored = Find(kProductKeyPath, "filmstripmode");
    EXPECT_EQ(stored.hex, DwordHex(1));
    CFileListOptions list(kKey);
    EXPECT_EQ(list.filmstripMode, 1);
}

TEST_F(AGroupsRules, thumbnailAspectAndCellSizes)
{
    {
        CThumbnailOptions thumbs(kKey);
        int32_t w, h;
        thumbs.GetThumbSize(w, h, false);
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 75);
        thumbs.GetThumbSize(w, h, true);
        EXPECT_EQ(w, 80);
        EXPECT_EQ(h, 60);
        CThumbnailOptions::CellSize(100, 1.25f, w, h);
        EXPECT_EQ(w, 75);
        EXPECT_EQ(h, 100);
        CThumbnailOptions::CellSize(100, 1.0f, w, h);
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 100);
        EXPECT_EQ(thumbs.IsAnyOverlayShown(), 1);
        EXPECT_EQ(thumbs.GetOverlay(CThumbnailOptions::kMetadataOverlay), 0);
        thumbs.aspect = 0.7777f;
    }
    EXPECT_EQ(Find(kProductKeyPath, "ThumbAspect").hex, DwordHex(777));
    struct Case
    {
        DWORD stored;
        DWORD saved;
    };
    for (Case c : {Case{1250, 1250}, Case{1333, 1332}, Case{1332, 1332}})
    {
        ProductKey().SetDWORD(u"ThumbAspect", c.stored);
        {
            CThumbnailOptions thumbs(kKey);
        }
        EXPECT_EQ(Find(kProductKeyPath, "ThumbAspect").hex, DwordHex(c.saved)) << c.stored;
    }
}

TEST_F(AGroupsRules, panLockPositionLosesAUnitOnTheSecondSave)
{
    {
        CViewerOptions viewer(kKey);
        auto [x, y] = viewer.GetPanLockPosition();
        EXPECT_EQ(x, 0.5);
        EXPECT_EQ(y, 0.5);
        viewer.SetPanLockPosition(0.33333, 0.5);
        viewer.Save();
    }
    EXPECT_EQ(Find(kProductKeyPath, "ViewerPanLockPositionX").hex, DwordHex(3333));
    EXPECT_EQ(Find(kProductKeyPath, "ViewerPanLockPositionY").hex, DwordHex(5000));
    {
        CViewerOptions viewer(kKey);
        EXPECT_DOUBLE_EQ(viewer.GetPanLockPosition().first, 0.3333);
        viewer.Save();
    }
    EXPECT_EQ(Find(kProductKeyPath, "ViewerPanLockPositionX").hex, DwordHex(3332));
    EXPECT_EQ(Find(kProductKeyPath, "ViewerPanLockPositionY").hex, DwordHex(5000));
}

TEST_F(AGroupsRules, renameSeparatorKeepsOneCharacter)
{
    ProductKey().SetDWORD(u"RenameSeparator", 0x1002D);
    {
        CFileOperationOptions ops(kKey);
        EXPECT_EQ(ops.renameSeparator, u'-');
    }
    EXPECT_EQ(Find(kProductKeyPath, "RenameSeparator").hex, DwordHex(45));
    ProductKey().DeleteValue(u"RenameSeparator");
    CFileOperationOptions fresh(kKey);
    EXPECT_EQ(fresh.renameSeparator, u'_');
    EXPECT_EQ(fresh.useRecycleBin, 1);
    EXPECT_EQ(fresh.confirmDelete, 1);
}

TEST_F(AGroupsRules, groupStateBlocksReplaceOnlyWhatIsStored)
{
    std::vector<CPropertiesOptions::GroupState> states;
    {
        CPropertiesOptions properties(kKey);
        properties.GetGroupStates(states, CPropertiesOptions::kExifListKind);
        ASSERT_EQ(states.size(), 15u);
        EXPECT_EQ(states.front().groupId, 6);
        EXPECT_EQ(states.back().groupId, 20);
        properties.GetGroupStates(states, CPropertiesOptions::kIptcListKind);
        ASSERT_EQ(states.size(), 6u);
        EXPECT_EQ(states.back().groupId, 5);
        properties.GetGroupStates(states, 5);
        EXPECT_TRUE(states.empty());
        EXPECT_EQ(properties.GetReplaceChar(100), u'_');
        EXPECT_EQ(properties.GetApplyToAll(), 1);
        EXPECT_EQ(properties.GetLabelWidth(5), 0);
        properties.SetLabelWidth(5, 40);
        EXPECT_EQ(properties.GetLabelWidth(5), 0);
        properties.SetConflictAction(nullptr, 3);
        EXPECT_EQ(properties.GetConflictAction(CPropertiesOptions::kKeywordsField), 3);
        EXPECT_EQ(properties.GetConflictAction(CPropertiesOptions::kSuppCatsField), 3);
        int keywords = CPropertiesOptions::kKeywordsField;
        properties.SetConflictAction(&keywords, 1);
        EXPECT_EQ(properties.GetConflictAction(CPropertiesOptions::kKeywordsField), 1);
        EXPECT_EQ(properties.GetConflictAction(CPropertiesOptions::kSuppCatsField), 3);
    }
    EXPECT_EQ(Find(kProductKeyPath, "ExifGroupPropertyStates").hex.size(), 240u) << "120 bytes";
    EXPECT_EQ(Find(kProductKeyPath, "IptcGroupPropertyStates").hex.size(), 96u) << "48 bytes";

    int32_t sixteen[4] = {40, 1, 41, 1};
    ProductKey().SetBinary(u"ExifGroupPropertyStates", sixteen, sizeof sixteen);
    CPropertiesOptions properties(kKey);
    properties.GetGroupStates(states, CPropertiesOptions::kExifListKind);
    EXPECT_EQ(states[0].groupId, 40);
    EXPECT_EQ(states[1].groupId, 41);
    EXPECT_EQ(states[1].state, 1);
    EXPECT_EQ(states[2].groupId, 8) << "the rest keep the reset block";
}

TEST_F(AGroupsRules, renameTemplatesComeBackInTheirBuiltInForm)
{
    CRenameTemplateMap builtIn;
    {
        CAcquireOptions acquire(kKey);
        acquire.GetBuiltInRenameTemplates(builtIn);
        ASSERT_EQ(builtIn.GetCount(), 3) << "three pairs in the resource";
        CRenameTemplateMap mine;
        acquire.GetRenameTemplates(mine);
        EXPECT_EQ(mine.GetCount(), 3) << "first run: the built-in list";
        // A user template under a built-in name, and one of its own.
        TRenameTemplate changed;
        builtIn.Lookup(u"Name and number", changed);
        changed.templateText = u"mine";
        mine.SetAt(changed.name, changed);
        TRenameTemplate own;
        own.name = u"Own";
        own.templateText = u"<File:Name>";
        mine.SetAt(own.name, own);
        acquire.SetRenameTemplates(mine);
    }
    std::u16string stored = std::u16string(kProductKeyPath) + u"\\ImpRenameTemplates";
    EXPECT_EQ(Names(stored + u"\\3"), (std::vector<std::string>{"Version", "Name", "Template", "SkipVideo"}));
    {
        CAcquireOptions acquire(kKey);
        CRenameTemplateMap mine;
        acquire.GetRenameTemplates(mine);
        EXPECT_EQ(mine.GetCount(), 4);
        TRenameTemplate t;
        ASSERT_TRUE(mine.Lookup(u"Name and number", t));
        EXPECT_EQ(t.templateText, CString(u"*_###")) << "the built-in form wins";
        EXPECT_TRUE(mine.Lookup(u"Own", t));
        // Deleting every template leaves no sub-keys; the next load restores the built-in list.
        acquire.SetRenameTemplates(CRenameTemplateMap());
    }
    EXPECT_TRUE(Dump(stored + u"\\0").empty());
    CAcquireOptions acquire(kKey);
    CRenameTemplateMap mine;
    acquire.GetRenameTemplates(mine);
    EXPECT_EQ(mine.GetCount(), 3);
}

TEST_F(AGroupsRules, catalogFolderAndAutostartEntry)
{
    std::string autostart = dir + "/config/autostart/Lumio.desktop";
    CGlobalOptions::SetProgramPathForAutostart(dir + "/bin/Lumio 12");
    {
        CGlobalOptions global(kKey);
        CString db;
        global.GetDBPath(db);
        EXPECT_EQ(db, CString((dir + "/data/Vor Systems/Catalogs/120/Default").c_str()));
        CString searches;
        global.GetSavedSearchesFolder(searches);
        EXPECT_EQ(searches, CString((dir + "/data/Vor Systems/SavedSearches").c_str()));
        EXPECT_EQ(global.runOnStartup, 0);
        global.runOnStartup = 1;
    }
    EXPECT_EQ(Find(kProductKeyPath, "DBPath").hex, TextHex(CString((dir + "/data/Vor Systems/Catalogs/120/Default").c_str()).str()));
    std::string entry = ReadFile(autostart);
    EXPECT_NE(entry.find("Exec=\"" + dir + "/bin/Lumio 12\" /tray\n"), std::string::npos) << entry;
    EXPECT_EQ(RunCommand("desktop-file-validate '" + autostart + "' 2>&1"), "");
    {
        CGlobalOptions global(kKey);
        EXPECT_EQ(global.runOnStartup, 1);
    }
    std::filesystem::remove(autostart);
    {
        CGlobalOptions global(kKey);
        EXPECT_EQ(global.runOnStartup, 0) << "removed by hand";
    }
    EXPECT_FALSE(std::filesystem::exists(autostart)) << "not written back";
    EXPECT_EQ(Find(kProductKeyPath, "RunOnStartup").hex, DwordHex(0));
    CGlobalOptions::SetProgramPathForAutostart("");
}

TEST_F(AGroupsRules, gammaIsWrittenWithAPointWhateverTheLocale)
{
    std::locale previous = std::locale::global(std::locale::classic());
    try
    {
        std::locale::global(std::locale("de_DE.UTF-8"));
    }
    catch (const std::runtime_error&)
    {
        // Without the German locale the classic one stands in; the point is still checked.
    }
    ProductKey().SetString(u"GammaVal", u"2.200000");
    {
        CDisplayOptions display(kKey);
        EXPECT_DOUBLE_EQ(display.gammaVal, 2.2);
    }
    EXPECT_EQ(Find(kProductKeyPath, "GammaVal").hex, TextHex(u"2.200000"));
    ProductKey().SetString(u"GammaVal", u"bright");
    {
        CDisplayOptions display(kKey);
        EXPECT_EQ(display.gammaVal, 0.0) << "no number reads as 0";
    }
    std::locale::global(previous);
}

TEST_F(AGroupsRules, colourSettingsReachTheApplicationAtEveryLoad)
{
    std::vector<ColorManagementSettings> seen;
    SetColorManagementSink([&](const ColorManagementSettings& s) { seen.push_back(s); });
    ProductKey().SetDWORD(u"ColorMgt-Enabled", 1);
    ProductKey().SetString(u"ColorMgt-MonitorProfile", u"/icc/monitor.icc");
    {
        CColorMgtOptions colour(kKey);
        ProductKey().SetDWORD(u"ColorMgt-EnabledPreview", 1);
        colour.Load();
    }
    SetColorManagementSink(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].enabled, 0) << "enabled without previews hands 0";
    EXPECT_EQ(seen[0].monitorProfile, CString(u"/icc/monitor.icc"));
    EXPECT_EQ(seen[1].enabled, 1);
}

TEST_F(AGroupsRules, pickOtherStartValuesAndSmallerRules)
{
    {
        CCompareOptions compare(kKey);
        // Four exposure fields as the metadata library names them (the
        // program's captions prove they expand).
        EXPECT_EQ(compare.thumbMetaDataFields,
                  CString(u"<EXIF Image Info:Exposure Bias Value><EXIF Image Info:Exposure Time>"
                          u"<EXIF Image Info:F Number><EXIF Image Info:ISO Speed Ratings>"));
        int32_t l, t, r, b;
        compare.GetWindowRect(l, t, r, b);
        EXPECT_EQ(l + t + r + b, 0);
    }
    ProductKey().SetString(u"ThumbMetaDataFields", u"");
    {
        CCompareOptions compare(kKey);
        EXPECT_TRUE(compare.thumbMetaDataFields.IsEmpty()) << "stored empty stays empty";
    }
    {
        CSearchOptions search(kKey);
        EXPECT_EQ(search.quickFlags, 0x5D);
        EXPECT_EQ(search.basicFlags, 3);
        EXPECT_EQ(search.paneFlags, 7);
    }
    ProductKey().SetDWORD(u"PropertyPaneInfoCount", 0);
    {
        CGenericOptions general(kKey);
        EXPECT_EQ(general.propertyPaneInfoCount, 30);
        EXPECT_EQ(general.propertyPaneTitle, CString(u"Properties"));
        CPropertyPaneInfoTable rows;
        general.GetPropertyPaneInfo(rows);
        ASSERT_EQ(rows.GetCount(), 30);
        EXPECT_EQ(rows.GetAt(0)->title, CString(u"Catalog")); // string 17063, the catalog section
        EXPECT_EQ(rows.GetAt(29)->tag, 364);
    }
    ProductKey().SetDWORD(u"CategoryExpandedStates", 5);
    ProductKey().SetString(u"CategoryBurnImageLocation", u"");
    BYTE block[3] = {1, 2, 3};
    ProductKey().SetBinary(u"CommonlyUsedSizeBytes", block, 3);
    {
        CCategoryTreeOptions categories(kKey);
        EXPECT_TRUE(categories.GetCommonlyUsed().empty()) << "size 0: the block is not read";
        EXPECT_EQ(categories.burnImageLocation, CString((dir + "/data/Vor Systems/Lumio").c_str()));
        EXPECT_EQ(categories.expandedStates, 5);
    }
    ProductKey().SetDWORD(u"CommonlyUsedSize", 99);
    ProductKey().SetBinary(u"CommonlyUsedSizeBytes", block, 3); // the group above saved an empty one
    CCategoryTreeOptions categories(kKey);
    EXPECT_EQ(categories.commonlyUsedSize, 3) << "corrected to the block's size";
}

// Values of switched-off features are neither read nor written.
TEST_F(AGroupsRules, switchedOffFeaturesAreNeitherReadNorWritten)
{
    const int kOff[] = {11, 20, 3, 2, 1, 29, 4, 10, 30, 31};
    const char* gated[] = {"ShowAudioOverlay", "ShowDevelopedOverlay", "ShowEditedOverlay",
                           "ShowGeotaggedOverlay", "UseRAWEmbeddedPreview", "SaveOriginals",
                           "PreviewShowInfoImage", "ShowStartupWizard", "ViewerShowExposureWarning",
                           "ViewerShowHistogram", "ViewerShowMagnify"};
    for (int f : kOff)
        SetFeatureAvailable(f, 0);
    for (const char* name : gated)
        ProductKey().SetDWORD(CString(name).GetString(), 7);
    ProductKey().SetDWORD(u"ViewerBackgroundStyle", CViewerOptions::kBackgroundImage);
    win32::CloseRegistryHives();
    {
        CThumbnailOptions thumbs(kKey);
        EXPECT_EQ(thumbs.showAudioOverlay, 0);
        EXPECT_EQ(thumbs.showGeotaggedOverlay, 0);
        CDisplayOptions display(kKey);
        EXPECT_EQ(display.useRAWEmbeddedPreview, 1);
        CFileOperationOptions ops(kKey);
        EXPECT_EQ(ops.saveOriginals, 1);
        CBrowserOptions browser(kKey);
        EXPECT_EQ(browser.previewShowInfoImage, 0);
        CGlobalOptions global(kKey);
        EXPECT_EQ(global.showStartupWizard, 0);
        CViewerOptions viewer(kKey);
        EXPECT_EQ(viewer.showExposureWarning, 0);
        EXPECT_EQ(viewer.showHistogram, 0);
        EXPECT_EQ(viewer.showMagnify, 0);
        EXPECT_EQ(viewer.backgroundStyle, CViewerOptions::kSchemeBackground);
        viewer.Save();
        // Nothing of theirs is written: the values stay as stored.
        ProductKey().DeleteValue(u"ShowAudioOverlay");
    }
    for (const char* name : gated)
    {
        if (std::string(name) == "ShowAudioOverlay")
            EXPECT_EQ(Find(kProductKeyPath, name).type, -1) << name << " written";
        else
            EXPECT_EQ(Find(kProductKeyPath, name).hex, DwordHex(7)) << name;
    }
    ResetFeatures();
    CViewerOptions viewer(kKey);
    EXPECT_EQ(viewer.backgroundStyle, 0) << "the 0 saved above";
}

TEST_F(AGroupsRules, aStoredItemIdListThatRunsPastItsValueCountsAsMissing)
{
    // An item claiming 40 bytes in a 6-byte value.
    BYTE broken[6] = {40, 0, 'a', 'b', 0, 0};
    BYTE good[6] = {4, 0, 'a', 'b', 0, 0};
    ProductKey().SetBinary(u"DefaultFolderPIDL", broken, sizeof broken);
    {
        CBrowserOptions browser(kKey);
        ITEMIDLIST* list = nullptr;
        ASSERT_TRUE(browser.GetDefaultFolder(&list)) << "the pictures folder stands in";
        EXPECT_NE(GetPIDLSize(list), sizeof broken);
        ShellFree(list);
    }
    ProductKey().SetBinary(u"scanner-pidl-0", good, sizeof good);
    ProductKey().SetBinary(u"scanner-pidl-1", broken, sizeof broken);
    CScannerOptions scanner(kKey);
    EXPECT_EQ(scanner.GetFolderCount(), 1);
}

TEST_F(AGroupsRules, scanFolderListsEndAtTheFirstGap)
{
    BYTE list[6] = {4, 0, 'x', 'y', 0, 0};
    for (const WCHAR* name : {u"scanner-pidl-0", u"scanner-pidl-1", u"scanner-pidl-3"})
        ProductKey().SetBinary(name, list, sizeof list);
    ProductKey().SetDWORD(u"scanner-subfolders-1", 0);
    {
        CScannerOptions scanner(kKey);
        ASSERT_EQ(scanner.GetFolderCount(), 2);
        EXPECT_EQ(scanner.GetFolder(0)->includeSubfolders, 1);
        EXPECT_EQ(scanner.GetFolder(1)->includeSubfolders, 0);
        EXPECT_EQ(scanner.GetFolder(2), nullptr);
    }
    EXPECT_EQ(Find(kProductKeyPath, "scanner-pidl-3").type, REG_BINARY) << "beyond the gap: left alone";
    ProductKey().SetBinary(u"scanner-pidl-2", list, 0);
    {
        CScannerOptions scanner(kKey);
        EXPECT_EQ(scanner.GetFolderCount(), 2) << "an empty list ends it";
        scanner.AddFolder(reinterpret_cast<const ITEMIDLIST*>(list), 1, 1);
        scanner.AddFolder(reinterpret_cast<const ITEMIDLIST*>(list), 1, 0);
    }
    {
        CScannerOptions scanner(kKey);
        ASSERT_EQ(scanner.GetFolderCount(), 4);
        scanner.RemoveAllFolders();
        scanner.AddFolder(reinterpret_cast<const ITEMIDLIST*>(list), 1, 0);
        scanner.AddFolder(reinterpret_cast<const ITEMIDLIST*>(list), 1, 0);
    }
    EXPECT_EQ(Find(kProductKeyPath, "scanner-pidl-1").type, REG_BINARY);
    EXPECT_EQ(Find(kProductKeyPath, "scanner-pidl-2").type, -1);
    EXPECT_EQ(Find(kProductKeyPath, "scanner-pidl-3").type, -1);
}

TEST_F(AGroupsRules, onlineColumnsAndAnOrderThatIsNoPermutation)
{
    LockedRefCountPtr<CFileListOptions> local;
    CFileListOptions localList(kKey);
    local.Reset(&localList);
    std::u16string columns = std::u16string(kProductKeyPath) + u"\\OflColumns";
    {
        COnlineFileListOptions online(kKey, local);
        ASSERT_EQ(online.GetColumnCount(), 4);
        EXPECT_EQ(online.GetColumn(3).tag, 46);
        EXPECT_EQ(online.GetColumnOrder()[3], 3);
        EXPECT_EQ(online.GetFullRowSelect(), 1);
        std::vector<COnlineFileListOptions::Column> five(5, {7, 1, 50});
        online.SetColumns(five, {4, 3, 2, 1, 0});
    }
    {
        COnlineFileListOptions online(kKey, local);
        ASSERT_EQ(online.GetColumnCount(), 5);
        std::vector<COnlineFileListOptions::Column> three(3, {7, 1, 50});
        online.SetColumns(three, {2, 1, 0});
    }
    EXPECT_EQ(Find(columns, "OflColumnCount").hex, DwordHex(3));
    EXPECT_EQ(Find(columns, "OflColumn04_Tag").type, REG_DWORD) << "left by the longer layout";
    EXPECT_EQ(Find(columns, "OflColumnOrder_04").hex, DwordHex(0));
    // Hand-edited: an order beyond the columns.
    CSettingsKey(HKEY_CURRENT_USER, columns.c_str()).SetDWORD(u"OflColumnOrder_01", 9);
    CSettingsKey(HKEY_CURRENT_USER, columns.c_str()).DeleteValue(u"OflColumn00_Tag");
    ProductKey().SetDWORD(u"OflSortOrder", 7);
    {
        COnlineFileListOptions online(kKey, local);
        EXPECT_EQ(online.GetColumnOrder()[0], 0);
        EXPECT_EQ(online.GetColumnOrder()[1], 1);
        EXPECT_EQ(online.GetColumnOrder()[2], 2);
        EXPECT_EQ(online.GetColumn(0).tag, -1);
        EXPECT_TRUE(online.sortOrder);
    }
    EXPECT_EQ(Find(kProductKeyPath, "OflSortOrder").hex, DwordHex(1));
    EXPECT_EQ(Find(columns, "OflColumn00_Tag").hex, "FFFFFFFF");
    local.Release();
}

TEST_F(AGroupsRules, onlineSettingsDefaultsReachTheTransferManager)
{
    ProductKey().SetDWORD(u"OnlineUploadsCnt", 1); // not in the group's own key
    COnlineOptions online(kKey);
    EXPECT_EQ(online.GetKeyPath(), kKey + u"\\VorOnline");
    EXPECT_EQ(online.uploadsCnt, 3);
    EXPECT_EQ(online.tempFolder, CString((dir + "/data/Vor Systems/VorOnline").c_str()));
    online.uploadsCnt = 8;
    int32_t up = 0, down = 0;
    online.SetTransferLimitSink([&](int32_t u, int32_t d) {
        up = u;
        down = d;
    });
    online.SetDefaults();
    EXPECT_EQ(up, 3);
    EXPECT_EQ(down, 3);
}

TEST_F(AGroupsRules, shelfDiscModeReachesItsLayerAtEveryLoad)
{
    std::u16string basketKey = std::u16string(kProductKeyPath) + u"\\BurnBasket";
    CSettingsKey(HKEY_CURRENT_USER, basketKey.c_str()).SetDWORD(u"ShelfDiscIdMode", 4);
    {
        CBurnBasketOptions basket{CString(basketKey)};
        EXPECT_EQ(GetShelfDiscIdMode(), 4);
        LockedRefCountPtr<CFileListOptions> list;
        basket.GetFileListOptions(list);
        list.Lock()->flStyle = 3;
    }
    EXPECT_EQ(Find(basketKey, "FLStyle").hex, DwordHex(3)) << "the basket's list lives in its key";
    SetShelfDiscIdMode(1);
}

} // namespace option_edges_test
