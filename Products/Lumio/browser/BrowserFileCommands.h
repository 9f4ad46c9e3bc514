// The browse mode's commands that rewrite the selected files: Rotate Right
// and Rotate Left (2155, 2156) turn each selected picture a quarter turn,
// by rewriting it (CRotate::RotateFile) or, for a single-page picture that
// is developed non-destructively (any but a plain JPEG while feature 3 is
// on), by adding the turn to its develop settings; Auto Rotate (11014)
// turns the one selected picture upright by its EXIF orientation;
// Automatic Exposure (2163) corrects the one selected picture's tones in
// place after the user agreed (AutoExposeFile); Discard Originals (22121)
// deletes the selection's kept originals; Restore Developed (21901) makes
// developed pictures edited since from their originals again; the develop settings' companion
// files are exported and imported (11026, 11024), the shown folder's
// captions exported into a description file (2414); a global develop preset
// (21080 + its index) is applied to the selected pictures.
//
// The frame owns one CBrowserFileCommands and hands it out as its frame
// commands (CBrowser::GetFrameCommands), so that the menus' and tool bars'
// update handlers and WM_COMMAND reach it. What went wrong per file is
// recorded in the error log and shown at the end (CImageProcessingErrorLog).
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/CmdTarget.h"

#include <memory>
#include <string>
#include <vector>

class CBrowser;
class CDevelopPresetMenu;
class CWideString;

// The processing error log: the files one command could not handle, each a
// time-stamped entry (local time "%04d-%02d-%02d %02d:%02d:%02d") of the
// operation's kind text, a message, a detail and the file's path, in the
// order they came. Show hands a log with entries to the log viewer the
// batch wizard installs (the log dialog: time, kind, file, step, message);
// without one, one warning box lists them. An empty log shows nothing.
class CImageProcessingErrorLog
{
public:
    struct Entry
    {
        std::u16string time, operation, message, detail, path;
        // The five texts in the log dialog's column order: the time, the
        // kind, the file, the step (the detail) and the message.
        std::vector<std::u16string> Columns() const { return {time, operation, path, detail, message}; }
    };
    explicit CImageProcessingErrorLog(HWND owner = nullptr) : owner(owner) {}
    virtual ~CImageProcessingErrorLog() = default;
    CImageProcessingErrorLog(const CImageProcessingErrorLog&) = default;
    CImageProcessingErrorLog& operator=(const CImageProcessingErrorLog&) = default;

    // An entry of the kind text a, the message b, the detail c and the path d.
    void Add(const std::u16string& a, const std::u16string& b, const std::u16string& c, const std::u16string& d);
    // The same with the program's texts by number.
    void Add(UINT operation, UINT message, UINT detail, const std::u16string& path);
    const std::vector<Entry>& GetEntries() const { return entries; }
    // The log under the caption (a text of the program), over `window`
    // (null: the log's owner); nothing when the log is empty.
    void Show(HWND window, UINT caption) const;

    // Who shows a log: the owner, the caption and the entries.
    using Viewer = void (*)(HWND owner, const std::u16string& caption, const std::vector<Entry>& entries);
    static void SetViewer(Viewer viewer);
    // The clock of the time stamps (tests fix it; null: the system's).
    static void SetClockForTests(long long (*secondsSinceEpoch)());
    // The stamp of a moment in seconds since 1970 in local time; a moment
    // that cannot be converted reads 0000-00-00 -1:-1:-1 as "%04d-%02d-%02d
    // %02d:%02d:%02d" prints it.
    static std::u16string TimeStamp(long long secondsSinceEpoch);

private:
    HWND owner = nullptr;
    std::vector<Entry> entries;
};

// The log of an export or import of develop-settings companion files: one
// line per file (the text's id kept for tests), shown at the end.
class CRppSummary
{
public:
    // A line of the text formatted with the file's name and its companion's.
    void Add(UINT text, const std::u16string& name = {}, const std::u16string& companion = {});
    // The closing line: done of total.
    void AddCounts(UINT text, int done, int total);
    const std::vector<UINT>& GetLines() const { return lines; }
    const std::u16string& GetText() const { return log; }
    // The log in the import and export report titled with the text.
    void Show(HWND owner, UINT title) const;

private:
    std::vector<UINT> lines;
    std::u16string log;
};

// The captions of the files of the folder of `path` written into the
// description file `path`, replacing its content (written only when a
// caption was there). The number of files described, -1 when the folder
// cannot be listed.
class CDataManager;
int ExportDescriptionFile(CDataManager* data, const std::u16string& path);

class CBrowserFileCommands : public CCmdTarget
{
public:
    explicit CBrowserFileCommands(CBrowser& browser);
    ~CBrowserFileCommands() override;

    enum : UINT
    {
        ID_ROTATECW = 2155,
        ID_ROTATECCW = 2156,
        ID_AUTOROTATE = 11014,
        ID_AUTOEXPOSURE = 2163,
        ID_DISCARDORIGINALS = 22121,
        ID_RESTOREDEVELOPED = 21901,     // RESTOREDEVELOPED
        ID_MOVETOPRIVATE = 21261,        // FILE_ADDTOPRIVATE (carried out by the private-folder pane)
        ID_RESTOREFROMPRIVATE = 21260,   // FILE_RESTOREFROMPRIVATE (likewise)
        ID_IMPORTRPPFILES = 11024,       // DATABASE_IMPORTRPPFILES
        ID_EXPORTRPPFILES = 11026,       // DATABASE_EXPORTRPPFILES
        ID_EXPORTDESCRIPTION = 2414,     // DATABASE_EXPORTDESCRIPTION
        ID_FIRSTDEVELOPPRESET = 21080,   // global develop preset 0
        ID_LASTDEVELOPPRESET = 21149,    // global develop preset 70, the last offered
    };
    // The feature of the develop settings' companion files.
    static constexpr int kFeatureRppFiles = 25;
    // The companion files' progress shows after this long (ms).
    static constexpr DWORD kRppProgressDelay = 500;
    // The feature that develops pictures non-destructively.
    static constexpr int kFeatureDevelop = 3;
    // The private folders' feature.
    static constexpr int kFeaturePrivateFolders = 33;

    // 2155 and 2156 on the selection: 1 when at least one file was handed on.
    int OnRotate(UINT id);
    void OnAutoRotate();
    // 2163: automatic exposure of the one selected picture (always enabled;
    // a selection of more, or of no picture, does nothing).
    void OnAutoExposure();
    // 22121: the kept originals of the selected edited or developed
    // pictures deleted after the question, the current versions final; a
    // folder that refuses writing and a failed deletion are logged.
    void OnDiscardOriginals();
    // 21901: each selected picture of a format written back that was
    // developed and then edited goes back to its developed state: the
    // settings kept with its original stored again and the picture made from
    // the original at once (CImageProxyUtil), its later edits dropped; the
    // number made. Enabled while feature 3 is on and one selected picture is
    // such a one.
    int OnRestoreDeveloped();
    // Turns one picture upright by its EXIF orientation: after the question
    // (askFirst, with its do-not-show-again box) the file is rewritten;
    // failures are told in a box. uprightKnown: the decoder shows pictures
    // upright whatever "ExifRotate" says.
    void AutoRotateEntry(HWND owner, DirEntryRefCountPtr entry, BOOL askFirst, BOOL uprightKnown);
    // The last command's log (tests read it).
    const CImageProcessingErrorLog& GetLastLog() const { return lastLog; }

    // Export Develop Settings (11026): each selected picture's develop
    // settings (those kept with its original for a format written back)
    // into "<path>.rpp" as UTF-8; Import Develop Settings (11024): the
    // companion file's text stored as the settings of each selected picture
    // whose format is not written back. One log line per file, the summary
    // shown at the end; a cancel stops the walk. Nothing while feature 25 is off.
    void OnExportRpp();
    void OnImportRpp();
    // One file's export and import: the id of its log line (11068 no
    // settings, 11069 not created, 11071 written; 11076 applied, 11077 not
    // stored, 11078 empty, 11079 not opened).
    UINT ExportRppFile(const DirEntryRefCountPtr& entry);
    UINT ImportRppFile(const DirEntryRefCountPtr& entry);
    const CRppSummary& GetLastRppSummary() const { return lastRppSummary; }
    // Export Descriptions (2414): the captions of the shown folder's files
    // into the description file the user names (ExportDescriptionFile);
    // text 1492 when none had a caption. Enabled while one folder shows.
    void OnExportDescriptions();

    // 21080 + k: global develop preset k (CDevelopPresetMenu, read from the
    // registry on first use) applied to the selection; a k past the list or
    // a preset without settings does nothing. The number of pictures whose
    // settings were stored.
    int OnDevelopPreset(UINT id);
    // Every item of `settings` (a develop-settings text) written over the
    // develop settings of each selected single-page picture that is no movie
    // or sound, behind a progress window whose Cancel stops before the next
    // file: a format written back keeps them with its original and is made
    // from it again at once, any other (a camera file) stores them as its
    // own and has its developed preview queued with the program's engine.
    // Missing and read-only files, and those whose settings could not be
    // stored or made, are logged and shown at the end; the selection is
    // listed again. The number stored.
    int ApplyDevelopSettingsToSelection(const CWideString& settings);
    // The entry's develop settings (for a format written back those kept
    // with its original, else its own) with the groups `settings` carries
    // copied over them, as a whole document; empty when `settings` is no
    // develop-settings text.
    static CWideString BuildPresetSettings(const DirEntryRefCountPtr& entry, const CWideString& settings);
    // The global presets, as the menus show them (the frame's popups build
    // the presets' menu from it).
    CDevelopPresetMenu& GetPresetMenu() { return *presetMenu; }

private:
    void OnUpdateRotate(CCmdUI* ui);
    void OnUpdateAutoRotate(CCmdUI* ui);
    void OnUpdateDiscardOriginals(CCmdUI* ui);
    void OnUpdateRestoreDeveloped(CCmdUI* ui);
    // 21261, 21260 by the focused area: the list's selection (what exists,
    // nothing private, on no offline disc or library for a move in; some
    // private entry to restore), the folder tree's ordinary folder, the
    // private-folder tree's folder below its root; the restore only while
    // the private folders are open. Feature 33 both.
    void OnUpdateMoveToPrivate(CCmdUI* ui);
    void OnUpdateRestoreFromPrivate(CCmdUI* ui);
    void OnRestoreDevelopedCommand() { OnRestoreDeveloped(); }
    // A picture, not a movie or sound, of a format written back, developed and edited.
    static bool IsDevelopedThenEdited(const DirEntryRefCountPtr& entry);
    void OnUpdateRppCommand(CCmdUI* ui);
    void OnUpdateExportDescriptions(CCmdUI* ui);
    void OnDevelopPresetCommand(UINT id) { OnDevelopPreset(id); }
    // Feature 3 and a selected picture the develop mode takes.
    void OnUpdateDevelopPreset(CCmdUI* ui);
    // A format the encoders write back (its settings live with its kept original).
    static bool IsWrittenBack(const DirEntryRefCountPtr& entry);
    void OnRotateCommand(UINT id) { OnRotate(id); }
    // The Tools menu's batch tools (BrowserBatchTools.h).
    void OnBatchToolCommand(UINT id);
    void OnUpdateBatchTool(CCmdUI* ui);
    // The selection's entries have their folder listed again.
    void RescanSelection();

    CBrowser& browser;
    CImageProcessingErrorLog lastLog;
    CRppSummary lastRppSummary;
    std::unique_ptr<CDevelopPresetMenu> presetMenu;
    DECLARE_MESSAGE_MAP()
};
