// The browser's print commands: File > Print (2106, the dialog in mode 0,
// starting with the print format last used), the dialog in modes 1, 2 and 4
// (10377, 10376, 12230), the contact sheet (2068, mode 3, feature 56) and the
// print-layout plug-in (2858: "CX_Tessellon31.lpx", else "CX_Tessellon3.lpx",
// handed the selection). The pictures printed are the active list's selected
// ones: no folders, sounds or entries without a file, a shortcut replaced by
// its target (the contact sheet takes the selection as it is).
//
// The print dialog is reached through a runner the print part of the program
// installs; without one the request is noted in the frame journal ("browser
// print <mode> <count> <settings key>") and nothing is printed. The request
// carries the colour-management profiles only while colour management is on.
//
// The frame owns one among its frame commands; `next` gets every other
// command. User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/plugins/PrintSettings.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/String.h"

#include <functional>
#include <string>

class CBrowserFrame;
class CCmdExtInfoTable;
class CLumioColorManager;
class CDataManager;

// The print dialog in a mode (0-4) on the entries: its result.
using PrintDialogRunner = std::function<int(int mode, const CPrintJobSettings& request, const CDirRefTable& entries,
                                            CDataManager* data)>;
// Installs the print dialog; the previous runner (empty: the journal note).
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);
// The installed print dialog in a mode on the entries; 0 without one.
int RunInstalledPrintDialog(int mode, const CPrintJobSettings& request, const CDirRefTable& entries,
                            CDataManager* data);
// A request of the program's: its texts, title, print settings key and
// help file, `owner` brought forward afterwards, and with a colour manager
// whose colour management is on its profiles and intent.
CPrintJobSettings MakePrintRequest(HWND owner, CLumioColorManager* colour);

// The entries a print takes of a selection (see above).
CDirRefTable CollectPrintEntries(const CDirRefTable& selection);
// The print-layout plug-in of those loaded: "CX_Tessellon31.lpx" before
// "CX_Tessellon3.lpx"; empty when neither is.
std::u16string ChoosePrintLayoutPlugIn(const std::function<bool(const std::u16string& fileName)>& loaded);

struct BrowserPrintCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdExtInfoTable* commands = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserPrintCommands : public CCmdTarget
{
public:
    static constexpr UINT kPrint = 2106;        // FILE_PRINT1
    static constexpr UINT kPrintMode1 = 10377;
    static constexpr UINT kPrintMode2 = 10376;
    static constexpr UINT kPrintMode4 = 12230;
    static constexpr UINT kContactSheet = 2068; // CREATE_CONTACTSHEET
    static constexpr UINT kPrintLayout = 2858;  // PRINT_TESSELLON
    static constexpr int kContactSheetFeature = 56;

    explicit CBrowserPrintCommands(const BrowserPrintCommandsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The request the dialog gets from this browser.
    CPrintJobSettings MakeRequest(int mode);
    // Runs the dialog in the mode on the active selection (filtered unless
    // it is the contact sheet); 0 when there was nothing to print.
    int Print(int mode);
    // Hands the selection to the print-layout plug-in: 0 when none is loaded.
    int RunPrintLayout();

private:
    bool Enabled(UINT id);

    CBrowserFrame& frame;
    CCmdExtInfoTable* commands;
    CCmdTarget* next;
};
