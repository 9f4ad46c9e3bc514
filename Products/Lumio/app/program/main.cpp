// Lumio12: the main program. Its arguments are joined into the one command
// line the start-up routes: the known switches as they are, anything else a
// path, made absolute and quoted.
#include "Common/foundation/FeatureFlags.h"
#include "Platform/win32/CommandLine.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/CommandLineRouter.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/batch/pages/BatchOperationPages.h"
#include "Products/Lumio/batch/rawexport/RawExportRunner.h"
#include "Products/Lumio/batch/tools/BatchToolRunner.h"
#include "Products/Lumio/batch/wizard/BatchWizardLaterPages.h"
#include "Products/Lumio/batch/wizard/BatchWizardRunner.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CrossModeViewState.h"
#include "Products/Lumio/browse/FavoritesTreeBar.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/FolderTreeBar.h"
#include "Products/Lumio/browse/PrivateFolderDialogs.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"
#include "Products/Lumio/browse/TilesPickerDialog.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/ImageBasket.h"
#include "Products/Lumio/browser/PreviewPane.h"
#include "Products/Lumio/compare/ImageComparator.h"
#include "Products/Lumio/fileops/DevelopedOutput.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/Originals.h"
#include "Products/Lumio/properties/PropertiesPane.h"
#include "Products/Lumio/print/PrintInstall.h"
#include "Products/Lumio/properties/PropertyPickers.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The features this program leaves off, before anything reads them.
    ApplyProgramFeatureConfiguration();
    // A program a test started (LUMIO_TEST_HOOKS=1) offers the features of
    // LUMIO_TEST_FEATURES ("38,39") too: their end-to-end tests run them.
    if (const char* hooks = std::getenv("LUMIO_TEST_HOOKS"); hooks && std::string(hooks) == "1")
        if (const char* on = std::getenv("LUMIO_TEST_FEATURES"))
            for (const char* p = on; *p;)
            {
                char* end = nullptr;
                const long index = std::strtol(p, &end, 10);
                if (end == p)
                    break;
                SetFeatureAvailable(static_cast<int>(index), 1);
                p = *end == ',' ? end + 1 : end;
            }
    // The Tools menu's rotate and convert commands run the batch tools.
    batchtools::InstallBatchTools();
    batchwizard::InstallBatchWizard();
    // Export RAW Files (11060): the batch develop dialog.
    rawexport::InstallRawExport();
    // Its output, progress and finish pages.
    batchwizard::InstallBatchWizardOutputPages();
    // The operation pages of its main page.
    batchpages::InstallBatchOperationPages();
    // With a frame journal (tests), message boxes are written there and
    // answered with their default button instead of waiting for a user.
    if (std::getenv("LUMIO_FRAME_JOURNAL"))
        win::SetMessageBoxAnswerer([](const win::MessageBoxRequest& box) {
            NoteFrameJournal(u"message " + box.text);
            return 0;
        });
    // With a frame journal, each help request is noted there (the help file's
    // name, the command and, for a context, its number) before the desktop
    // is asked to show it.
    if (std::getenv("LUMIO_FRAME_JOURNAL"))
        win::SetHtmlHelpHandler([](HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
            std::u16string name = file ? file : u"";
            name = name.substr(0, name.find(u"::"));
            name = name.substr(name.find_last_of(u'/') + 1);
            std::u16string line = u"help " + name + u" " + win32::Utf8ToUtf16(std::to_string(command));
            if (command == HH_HELP_CONTEXT)
                line += u" " + win32::Utf8ToUtf16(std::to_string(data));
            NoteFrameJournal(line);
            return win::DesktopHtmlHelp(caller, file, command, data);
        });
    // With a frame journal and LUMIO_TEST_FONT_CHOICE ("face|pixels|weight|
    // RRGGBB"), the font dialog (Qt's own on screen, out of a test's reach)
    // picks that font and colour, noted in the journal; the other common
    // dialogs are cancelled then.
    if (const char* choice = std::getenv("LUMIO_TEST_FONT_CHOICE"); choice && std::getenv("LUMIO_FRAME_JOURNAL"))
        win::SetCommonDialogAnswerer([text = std::string(choice)](const win::CommonDialogRequest& request,
                                                                  win::CommonDialogAnswer& answer) {
            if (request.kind != win::CommonDialogKind::Font)
                return false;
            std::vector<std::string> parts;
            for (size_t start = 0;;)
            {
                const size_t bar = text.find('|', start);
                parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            if (parts.size() != 4)
                return false;
            answer.font = request.font;
            const std::u16string face = win32::Utf8ToUtf16(parts[0]).substr(0, LF_FACESIZE - 1);
            std::fill(std::begin(answer.font.lfFaceName), std::end(answer.font.lfFaceName), WCHAR(0));
            std::copy(face.begin(), face.end(), answer.font.lfFaceName);
            answer.font.lfHeight = -std::atoi(parts[1].c_str());
            answer.font.lfWeight = std::atoi(parts[2].c_str());
            const unsigned long rgb = std::strtoul(parts[3].c_str(), nullptr, 16);
            answer.color = RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
            NoteFrameJournal(u"font " + face + u" " + win32::Utf8ToUtf16(parts[1]));
            return true;
        });
    // The first window is the browse mode's frame, with its panes around a
    // file list showing its folder.
    InstallBrowserFrame();
    InstallFolderListView();
    // Each browser's view filter keeps its scope between runs.
    InstallViewFilter();
    // The calendar pane hands the dates chosen in it to that filter.
    InstallCalendarPane();
    // The folder, favourites and private-folder panes, and the private
    // folders' password dialogs.
    InstallFolderTreePane();
    InstallFavouritesTreePane();
    InstallPrivateFolderTreePane();
    InstallPrivateFolderDialogs();
    // Command plug-ins' SelectItems: the item selection dialog.
    InstallSelectItemsDialog();
    InstallComponentWindows();
    // The viewer shows its picture over the film strip.
    InstallViewerFrame();
    InstallImageComparator();
    // The print commands, "/p" and "/p!" open the print dialog.
    print::InstallPrintDialogs();
    // The Options pages' picker buttons: the properties pane's pickers, with
    // the field-line picker in front of them.
    InstallPropertyPickers();
    InstallTilesPicker();
    // The application's shared category tree, and the categories files carry.
    InstallCategoryTree();
    InstallCategoryTreePane();
    InstallCrossModeViewState();
    // The properties pane shows and edits the selection's catalog values.
    InstallPropertiesPane();
    InstallPreviewPane();
    InstallImageBasketPane();
    // Every folder hands its file operations to the engine.
    fileops::InstallFileOperationEngine();
    fileops::InstallOriginalsController();
    fileops::InstallDevelopedOutputManager();
    CLumioApp app;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    app.m_lpCmdLine = CString(win32::BuildCommandLine(arguments, CCommandLineRouter::KnownSwitches()));
    return AfxWinMain();
}
