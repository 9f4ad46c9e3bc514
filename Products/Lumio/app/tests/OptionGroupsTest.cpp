// Every option group: what a fresh key gives, the exact order and form in
// which Save writes, that every value Save writes is read back by Load, and
// that saving twice gives the same hive.
#include "Products/Lumio/app/AcquireOptions.h"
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

#include <functional>
#include <memory>
#include <set>

namespace option_groups_test {

using namespace optionstest;

namespace
{
using Factory = std::function<std::unique_ptr<COptionsTemplate>()>;

template <class G> Factory Make(const WCHAR* path = kProductKeyPath)
{
    return [path] { return std::make_unique<G>(CString(path)); };
}

struct GroupCase
{
    const char* group;
    Factory make;
    std::u16string key;               // where the group writes
    std::vector<std::string> order;   // what a fresh group's Save writes there, in order
    std::set<std::string> derived;    // values Save does not write back as read
    const char* defaults = "";        // what a fresh group saves, in order: a number (REG_DWORD), 'text'
                                      // (REG_SZ), x<hex> (REG_BINARY), or * (not checked)
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> PropertyRows(int count)
{
    std::vector<std::string> names;
    char buffer[64];
    for (int i = 0; i < count; ++i)
        for (const char* part : {"IsTitle", "Title", "IsCollapsed", "Tag", "Group"})
        {
            std::snprintf(buffer, sizeof buffer, "Property%02d%s", i, part);
            names.push_back(buffer);
        }
    return names;
}

const std::u16string kProductKey = kProductKeyPath;

// The groups of browsing, viewing and their caches.
std::vector<GroupCase> BrowsingCases()
{
    return {
        {"acquire", Make<CAcquireOptions>(), kProductKey,
         {"AcquireDeviceType", "AcquireMSDDrive", "AcquireWIADeviceID", "AcquireTWAINSource", "AcquireDCName",
          "AcquireThumbSizeWidth", "AcquireThumbSizeHeight", "AcquireRenameFiles", "AcquireNameTemplate",
          "AcquireAutoRotate", "AcquireDeleteFiles", "AcquireImageEncodeFormatID", "AcquireBrowseImages"},
         {},
         "0 -1 '' '' '' 80 60 0 '' 1 0 0 1"},
        {"browser", Make<CBrowserOptions>(), kProductKey,
         {"PreviewMode", "ClearHistoryOnExit", "ShowArchivesInTree", "StartInLastDir", "ShowFullPathInTitle",
          "PreviewMCI", "PreviewDelay", "ShowOpenDialogPreview", "GetOpenDialogDefaultFilter",
          "ShowPreviewPlaceHolder", "PreviewInfoPosition", "PreviewHistRed", "PreviewHistGreen", "PreviewHistBlue",
          "PreviewHistGrey", "HotTracking", "InformAboutShelfDiscs", "InformAboutRemoveableDrives",
          "InformAboutFolderExclusion", "ImageBasketDeleteFromFileSystem", "StatusbarDateType",
          "OutputCustomFormatSelected", "DefaultUploader", "OutputCustomDateFormat", "OutputCustomTimeFormat",
          "ShowSimpleSearch", "SimpleSearch", "DefaultFolderPIDL", "PreviewPhotoInfo", "SimpleSearchHistory",
          "DontShowEmbedVorInfo", "IncludeNetworkFiles", "WriteSidecarFiles", "PreviewShowInfoImage"},
         {},
         "4 0 0 0 0 1 10 1 0 1 1 1 1 1 0 1 1 1 1 0 0 1 '' 'yyyy/MM/dd' 'HH:mm:ss' 1 13 x00 * x0000 1 1 1 2"},
        {"file list", Make<CFileListOptions>(), kProductKey,
         {"SortReverse", "UseAnimations", "ShowInfoTips", "ShowPopupsWithShift", "AutoHideInfoTips",
          "ShowTipThumbs", "ShowTextInfoTips", "ShowGrid", "FullRowSelect", "ClickToRename", "HighlightStyle",
          "RememberFolderSort", "FLStyle", "ViewByRating", "ViewByCategory", "ViewByCategoryID", "GroupArchives",
          "AutoSelectNewFiles", "AutoRefresh", "ColumnAutoWidth", "HighlightSortColumn", "FilmStripMode",
          "PreviewVisible", "UseEmbeddedThumbnails", "GenerateHighQualityThumb", "UseSmartCompare",
          "ShowFilelistToolbar", "ShowFilelistBottomToolbar", "ShowAllFiles", "ShowImageFiles", "ShowMediaFiles",
          "ShowArchiveFiles", "ShowFolders", "ShowHiddenFiles", "ShowThmFiles", "ShowXmpFiles", "GroupByID",
          "GroupReverse", "GroupingFieldTag", "ImportExifMetadata", "DBDateMode", "SpecificDateTime",
          "AlwaysExcludeRemovableDrives", "AlwaysExcludeCDDrives", "TilesModeItemCount", "ThumbsModeItemCount",
          "InfoTipsModeItemCount"},
         {"TilesModeItemCount", "ThumbsModeItemCount", "InfoTipsModeItemCount"},
         "0 1 1 0 0 1 0 0 1 1 2 1 0 -1 -1 -1 0 1 1 0 1 0 1 1 1 1 1 1 1 1 1 1 1 0 0 0 0 0 -1 1 1 * 1 1 0 0 -1"},
        {"general", Make<CGenericOptions>(), kProductKey,
         Concat({"LockContext", "StretchWallpaper", "ShowShellContextAsDefault", "AutoRotateBrowserWarning",
                 "AutoRotateViewerWarning", "ColorScheme", "ShowCustomPropertyPane", "PropertyPaneInfoCount",
                 "PropertyPaneTitle"},
                PropertyRows(30)),
         {"ColorScheme", "PropertyPaneInfoCount"},
         "1 1 0 1 1 * 1 30 'Properties' 1 'Catalog' 0 -1 -1 0 '' 0 19 2"},
        {"application", Make<CGlobalOptions>(), kProductKey,
         {"RunInTray", "ShowTrayIcon", "ShowNewDeviceDlg", "AutoDetectInserts", "ShowScreenCapTips",
          "VerifyFileAssocs", "RunOnStartup", "UseExceptionFilter", "DBPath", "ShowQuickStart", "ShowStartupWizard"},
         {"RunOnStartup"},
         "0 0 1 1 1 1 0 1 * 1 1"},
        {"comparison", Make<CCompareOptions>(), kProductKey,
         {"CompareUEWarning", "CompareOEWarning", "CompareUEThreshold", "CompareOEThreshold", "CompareHistogram",
          "CompareHistRed", "CompareHistGreen", "CompareHistBlue", "CompareHistGrey", "CompareText",
          "PrevNextButtons", "CompareZoomMode", "CompareZoomLock", "ComparePanLock", "CompareMaximized",
          "MagnifyingGlassPower", "MagnifyingGlassSmoothing", "PropertiesPanel", "ImageMetaDataFields",
          "ImageShowFileName", "ImageShowFileSize", "ImageShowDims", "ImageShowType", "ImageShowDate",
          "ImageFieldNames", "ImageShowMetaData", "ThumbMetaDataFields", "ThumbShowFileName", "ThumbShowFileSize",
          "ThumbShowDims", "ThumbShowType", "ThumbShowDate", "ThumbFieldNames", "ThumbShowMetaData",
          "PropPanelMetaDataFields", "PropPanelShowFileName", "PropPanelShowFileSize", "PropPanelShowDims",
          "PropPanelShowType", "PropPanelShowDate", "PropPanelFieldNames", "PropPanelShowMetaData",
          "IC_WindowLeft", "IC_WindowTop", "IC_WindowRight", "IC_WindowBottom"},
         {},
         "0 0 0 255 0 0 0 0 1 0 1 3 1 1 1 4 1 0 '<EXIF Image Info:Exposure Bias Value><EXIF Image Info:Exposure Time><EXIF Image Info:F Number><EXIF Image Info:ISO Speed Ratings>' 1 1 1 1 1 1 1 '<EXIF Image Info:Exposure Bias Value><EXIF Image Info:Exposure Time><EXIF Image Info:F Number><EXIF Image Info:ISO Speed Ratings>' 1 0 0 0 0 0 1 '<EXIF Image Info:Exposure Bias Value><EXIF Image Info:Exposure Time><EXIF Image Info:F Number><EXIF Image Info:ISO Speed Ratings>' 1 1 1 1 1 1 1 0 0 0 0"},
        {"colour management", Make<CColorMgtOptions>(), kProductKey,
         {"ColorMgt-Enabled", "ColorMgt-EnabledPreview", "ColorMgt-Proof", "ColorMgt-UseEmbedded",
          "ColorMgt-InputProfile", "ColorMgt-MonitorProfile", "ColorMgt-PrinterProfile", "ColorMgt-ProofProfile",
          "ColorMgt-BasicIntent", "ColorMgt-ProofIntent"},
         {},
         "0 0 0 0 '' '' '' '' 0 1"},
        {"display", Make<CDisplayOptions>(), kProductKey,
         {"Dither8", "Dither16", "Dither8PV", "Dither16PV", "Dither8TN", "Dither16TN", "UseGamma",
          "ViewingResampleLevel", "UseImageAnimation", "ShowBackupReminder", "BackupTimeInterval", "GammaVal",
          "UseRAWEmbeddedPreview"},
         {"GammaVal"},
         "1 1 1 1 1 1 0 0 1 1 3 '1.000000' 1"},
        {"file cache", Make<CFileCacheOptions>(), kProductKey, {"ThumbCachePath", "ThumbCacheOldFiles"}, {},
         "* ''"},
    };
}

// The trees, file operations, viewer, tools and online groups.
std::vector<GroupCase> ToolCases()
{
    return {
        {"folder tree", Make<CFolderTreeOptions>(), kProductKey,
         {"ShowFolderTreeEasySelect", "EnableFolderTreeEasySelectTooltip", "FolderTreeMode", "FolderTreeConfirmMove",
          "FolderTreeShowExcludedOverlay"},
         {},
         "1 1 0 0 1"},
        {"category tree", Make<CCategoryTreeOptions>(), kProductKey,
         {"ShowCategoryTreeEasySelect", "EnableCategoryTreeEasySelectTooltip", "CategoryTreeMatchAll",
          "CategoryTreeSavedSearchesMatchAll", "CategoryTreeIncludeSubCategories", "CategoryConfirmDelWithAssigned",
          "CategoryConfirmDelWithSubDirs", "CategoryConfirmFileRemoval", "CategoryBurnImageLocation",
          "CategoryExpandedStates", "CategoryShowIcons", "ShowImageWellDlg", "ShowUncategorizedDlg", "ShowUnratedDlg",
          "CommonlyUsedSize", "CommonlyUsedSizeBytes"},
         {"CommonlyUsedSize"},
         "1 1 0 0 0 1 1 1 * 31 1 1 1 1 0 x"},
        {"calendar", Make<CCalendarViewOptions>(), kProductKey,
         {"CalendarViewMode", "CalendarUse24HourClock", "CalendarStartOfWeek", "CalendarUseFileListFilters",
          "CalendarGroupName", "CalendarTagName", "CalendarYearTime", "CalendarMonthTime",
          "CalendarMonthExpandedTime", "CalendarDayTime"},
         {},
         "4 0 0 0 8 76 '' '' '' ''"},
        {"file operations", Make<CFileOperationOptions>(), kProductKey,
         {"ShowOpenPreview", "OpenDefFilter", "ConfirmDelete", "UseRecycleBin", "ConfirmDirectoryDelete",
          "ConfirmReadOnly", "RenameSeparator", "SaveClipFormatID", "SASEmbedColorProfile",
          "ShowMoveToPrivateFolderWarning", "SaveAsPreserveDBInfo", "CopyPreserveDBInfo", "SaveAsPreserveMetadata",
          "SaveOriginals", "OpenFolder"},
         {},
         "1 0 1 1 1 1 95 0 1 1 1 1 1 1 ''"},
        {"move/copy", Make<CMoveCopyOptions>(), kProductKey,
         {"MoveCopyCollideAction", "MoveCopyTab", "MoveCopyShowImages", "MoveCopyScrollUnison"},
         {},
         "0 0 1 1"},
        {"burn basket", Make<CBurnBasketOptions>(u"Software\\Vor Systems\\Lumio\\120\\BurnBasket"),
         kProductKey + u"\\BurnBasket",
         {"ShelfDiscIdMode", "BurnBasketShowWelcomePage", "BurnBasketTempFolder", "ViewerWarning", "PaneSizeRatio",
          "ShowOptions", "IncludeCatalog", "Autorun", "Resize", "ResizeWidth", "ResizeHeight",
          "BurnBasketLoadSaveFolder", "ShowMultiSessionWarning", "ShowAssociatedFilesWarning"},
         {},
         "1 1 * 1 x0200000008000000 0 1 1 1 640 480 * 1 1"},
        {"viewer", Make<CViewerOptions>(), kProductKey,
         {"ViewerAlwaysOnTop", "ViewerAutoShrink", "ViewerAutoZoom", "ViewerStickyZoom", "ViewerBlankCursor",
          "ViewerExitAfterDelete", "ViewerShowFullPath", "ViewerFullScreenMode", "ViewerViewAll",
          "ViewerBackgroundStyle", "ViewerBackgroundColour", "ViewerZoomMode", "ViewerStartupMode",
          "ViewerDropTargetMode", "ViewerPanLock", "ViewerPanLockPositionX", "ViewerPanLockPositionY",
          "ViewerSyncShowNewImmed", "ViewerSyncIgnoreOpen", "ViewerSyncSort", "ViewerShowPlaceHolder",
          "ViewerSSFlipDelay", "ViewerSSWrap", "ViewerSSReadAhead", "ViewerSSCacheBehind", "ViewerSSPlayAudio",
          "ViewerAutoFlipReady", "ViewerSSAuto", "ViewerSSSequenceMode", "ViewerSharpen", "ViewerShowToolbar",
          "ViewerShowStatusbar", "ViewerShowPageView", "ViewerShowHistogram", "ViewerShowSurvey",
          "ViewerShowMagnify", "ViewerShowProperties", "ViewerShowFilmstrip", "MagnifyingGlassPower",
          "MagnifyingGlassSmoothing", "MagnifyingGlassFixed", "ShowRawProcessingThumbs", "HistRed", "HistGreen",
          "HistBlue", "HistGrey", "ShowHistValues", "DecodeThreadInitialQuanta", "DecodeThreadPaintQuanta",
          "DecodeThreadStepQuanta", "ViewerShowExposureWarning", "ViewTool", "ViewerBackgroundImage", "UseGlance",
          "EnableAutoFadeFloatingWindows"},
         {"ViewerPanLockPositionX", "ViewerPanLockPositionY"},
         "0 1 0 0 1 0 0 0 1 0 0 3 1 2 0 5000 5000 1 1 1 1 2000 1 1 1 1 1 1 0 0 1 1 1 0 0 0 0 1 4 1 1 1 1 1 1 0 1 20 10 10 0 0 '' 1 0"},
        {"thumbnails", Make<CThumbnailOptions>(), kProductKey,
         {"ThumbSpacingX", "ThumbSpacingY", "ThumbBorderSize", "ShowLabels", "ShowThumbOnFolder", "ShowThumbStyle",
          "ShowThumbBorder", "ShowDropShadow", "ShowThumbBackground", "ShowOuterBorder", "ThumbWidth", "ThumbAspect",
          "ThumbHighQualityScaling", "ShowMetadataOverlay", "ShowCategoryOverlay", "ShowAudioOverlay",
          "ShowRatingsOverlay", "ShowIconOverlay", "ShowShortcutOverlay", "ShowOfflineOverlay",
          "ShowExcludedOverlay", "ShowTaggedOverlay", "ShowUnTaggedOverlay", "ShowAutoRotateOverlay",
          "ShowEditedOverlay", "ShowDevelopedOverlay", "ShowGeotaggedOverlay", "StoreMaxThumbSize"},
         {"ThumbAspect"},
         "2 2 3 1 1 0 0 1 1 0 100 750 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
        {"properties", Make<CPropertiesOptions>(), kProductKey,
         {"DefaultPropertyTab", "ExifGroupPropertyStates", "IptcGroupPropertyStates", "ExifLabelWidth",
          "IptcLabelWidth", "CustomLabelWidth", "ExifSummaryLabelWidth", "IptcConflictKeywordsAction",
          "IptcConflictSuppCatsAction", "IptcConflictKeywordsDontAskAgain", "IptcConflictSuppCatsDontAskAgain",
          "IptcConflictApplyToAll", "IptcConflictKeywordsReplaceChar", "IptcConflictSuppCatsReplaceChar"},
         {},
         "0 * * 0 0 0 0 0 0 0 0 1 95 95"},
        {"search", Make<CSearchOptions>(), kProductKey,
         {"SearchQuickFlags", "SearchBasicFlags", "SearchPaneFlags", "SearchType", "SearchUseBrowserSettings",
          "SearchFastDBSearch"},
         {},
         "93 3 7 0 1 1"},
        {"process mode", Make<CProcessModeOptions>(), kProductKey, {"ShowEditModeIcons", "AlwaysGenerateRIPs"}, {},
         "0 1"},
        {"catalog scan", Make<CScannerOptions>(), kProductKey,
         {"scanner-buildthumb", "scanner-includearchives", "scanner-imagesonly", "scanner-importorginfo",
          "scanner-createrip"},
         {},
         "1 0 1 1 1"},
        {"online settings", Make<COnlineOptions>(), kProductKey + u"\\VorOnline",
         {"OnlineTempFolder", "OnlinePauseTransfersOnShutdown", "OnlineResumeTransfersOnStartup",
          "OnlineRatingConversion", "OnlineDownloadsCnt", "OnlineUploadsCnt"},
         {},
         "* 0 0 0 3 3"},
    };
}

std::vector<GroupCase> Cases()
{
    std::vector<GroupCase> all = BrowsingCases();
    for (GroupCase& c : ToolCases())
        all.push_back(std::move(c));
    return all;
}

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.group;
}

class AnOptionGroup : public OptionsTest, public ::testing::WithParamInterface<GroupCase>
{
};
} // namespace

TEST_P(AnOptionGroup, savesEveryValueInItsOrderAndReadsBackWhatItSaved)
{
    const GroupCase& c = GetParam();
    {
        auto group = c.make();
        group->Save();
    }
    EXPECT_EQ(Names(c.key), c.order) << c.group;
    std::vector<Stored> first = Dump(c.key);
    std::istringstream expected(c.defaults);
    std::string token;
    for (size_t i = 0; expected >> token; ++i)
    {
        // A quoted text runs to its closing quote, spaces and all.
        for (std::string more; token[0] == '\'' && (token.size() < 2 || token.back() != '\'') && expected >> more;)
            token += " " + more;
        ASSERT_LT(i, first.size()) << c.group << ": more defaults than values";
        const Stored& s = first[i];
        if (token == "*")
            continue;
        if (token[0] == '\'')
        {
            EXPECT_EQ(s.type, REG_SZ) << c.group << ": " << s.name;
            EXPECT_EQ(s.hex, TextHex(CString(token.substr(1, token.size() - 2).c_str()).str())) << c.group << ": " << s.name;
        }
        else if (token[0] == 'x')
        {
            EXPECT_EQ(s.type, REG_BINARY) << c.group << ": " << s.name;
            EXPECT_EQ(s.hex, token.substr(1)) << c.group << ": " << s.name;
        }
        else
        {
            EXPECT_EQ(s.type, REG_DWORD) << c.group << ": " << s.name;
            EXPECT_EQ(s.hex, DwordHex(static_cast<uint32_t>(std::stol(token)))) << c.group << ": " << s.name;
        }
    }

    // Every number and text gets a value of its own in the hive; a new group
    // reads them all and saves them back unchanged.
    {
        CSettingsKey key(HKEY_CURRENT_USER, CString(c.key).GetString());
        uint32_t n = 1000;
        for (const auto& s : first)
        {
            if (c.derived.count(s.name))
                continue;
            std::u16string name = CString(s.name.c_str()).str();
            if (s.type == REG_DWORD)
                key.SetDWORD(name.c_str(), n++);
            else if (s.type == REG_SZ)
                key.SetString(name.c_str(), (u"text " + CString(s.name.c_str()).str()).c_str());
        }
    }
    std::vector<Stored> written = Dump(c.key);
    {
        auto group = c.make();
        group->Save();
    }
    std::vector<Stored> again = Dump(c.key);
    ASSERT_EQ(again.size(), written.size()) << c.group;
    for (size_t i = 0; i < again.size(); ++i)
    {
        if (c.derived.count(written[i].name))
            continue;
        EXPECT_EQ(again[i].type, written[i].type) << c.group << ": " << written[i].name;
        EXPECT_EQ(again[i].hex, written[i].hex) << c.group << ": " << written[i].name;
    }

    // Saving twice in a row gives the same hive.
    {
        auto group = c.make();
        group->Save();
        group->Save();
    }
    std::vector<Stored> twice = Dump(c.key);
    for (size_t i = 0; i < twice.size() && i < again.size(); ++i)
        EXPECT_EQ(twice[i].hex, again[i].hex) << c.group << ": " << twice[i].name;
}

INSTANTIATE_TEST_SUITE_P(Groups, AnOptionGroup, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GroupCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.group))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace option_groups_test
