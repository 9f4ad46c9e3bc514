// The browse mode's commands that rewrite the selected files: Rotate Right
// and Rotate Left (2155, 2156) turn each selected picture a quarter turn,
// by rewriting it (CRotate::RotateFile) or, for a single-page picture that
// is developed non-destructively (any but a plain JPEG while feature 3 is
// on), by adding the turn to its develop settings; Auto Rotate (11014)
// turns the one selected picture upright by its EXIF orientation;
// Automatic Exposure (2163) corrects the one selected picture's tones in
// place after the user agreed (AutoExposeFile); Discard Originals (22121)
// deletes the selection's kept originals.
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

#include <string>
#include <vector>

class CBrowser;

// The files one command could not handle: four texts per file (the
// operation, the message, the detail, the path), shown in one box.
class CImageProcessingErrorLog
{
public:
    struct Entry
    {
        std::u16string operation, message, detail, path;
    };
    void Add(UINT operation, UINT message, UINT detail, const std::u16string& path);
    const std::vector<Entry>& GetEntries() const { return entries; }
    // One warning box titled with the text, listing every entry; nothing
    // when the log is empty.
    void Show(HWND owner, UINT title) const;

private:
    std::vector<Entry> entries;
};

class CBrowserFileCommands : public CCmdTarget
{
public:
    explicit CBrowserFileCommands(CBrowser& browser) : browser(browser) {}

    enum : UINT
    {
        ID_ROTATECW = 2155,
        ID_ROTATECCW = 2156,
        ID_AUTOROTATE = 11014,
        ID_AUTOEXPOSURE = 2163,
        ID_DISCARDORIGINALS = 22121,
    };
    // The feature that develops pictures non-destructively.
    static constexpr int kFeatureDevelop = 3;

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
    // Turns one picture upright by its EXIF orientation: after the question
    // (askFirst, with its do-not-show-again box) the file is rewritten;
    // failures are told in a box. uprightKnown: the decoder shows pictures
    // upright whatever "ExifRotate" says.
    void AutoRotateEntry(HWND owner, DirEntryRefCountPtr entry, BOOL askFirst, BOOL uprightKnown);
    // The last command's log (tests read it).
    const CImageProcessingErrorLog& GetLastLog() const { return lastLog; }

private:
    void OnUpdateRotate(CCmdUI* ui);
    void OnUpdateAutoRotate(CCmdUI* ui);
    void OnUpdateDiscardOriginals(CCmdUI* ui);
    void OnRotateCommand(UINT id) { OnRotate(id); }
    // The selection's entries have their folder listed again.
    void RescanSelection();

    CBrowser& browser;
    CImageProcessingErrorLog lastLog;
    DECLARE_MESSAGE_MAP()
};
