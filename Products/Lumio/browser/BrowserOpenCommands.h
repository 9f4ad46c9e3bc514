// The browse mode's commands that open what the user picked: View (2137,
// 2142: the selection in the group's viewer at the focused one), File > Open
// (2102: the pictures chosen in the open dialog), Open with Default Program
// and Edit with Default Program (2185, 2186: the desktop's program for the
// one selected file; the desktop has no edit verb, so both open), and the
// external editors (2138 the default one, 33000 + n editor n; EditorLaunch.h
// starts them), and Edit Picture (21902 editing, 22017 and the mode bar's
// Edit: editing or developing as the picture asks) in the group's viewer;
// External Editors (2184) edits the editor list in its dialog; Edit the
// Sound (2190) opens the sound editor on the selected picture.
//
// The frame owns one and asks it for its commands after the file commands
// (CBrowserFrame::GetFrameCommands); commands it does not handle go to the
// `next` target of its options.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/CmdTarget.h"

#include <string>

class CBrowser;
class CPhotoEditorList;
struct ViewEntriesRequest;

struct BrowserOpenCommandsOptions
{
    CBrowser* browser = nullptr;
    CCmdTarget* next = nullptr;      // asked for what these commands do not handle
    CPhotoEditorList* editors = nullptr; // the browser's external editors; none: 2138 and 33000+ disabled
};

class CBrowserOpenCommands : public CCmdTarget
{
public:
    enum : UINT
    {
        ID_FILE_OPEN1 = 2102,
        ID_VIEWIMAGE = 2137,
        ID_OPEN_IN_DEFAULT_EDITOR = 2138,
        ID_VIEWIMAGES = 2142,
        ID_FILE_SHELLOPEN = 2185,
        ID_FILE_SHELLEDIT = 2186,
        ID_CONFIGURE_EDITORS = 2184,
        ID_IMAGEAUDIO_EDIT = 2190,
        ID_TOOLS_EDIT_IMAGE = 21902,
        ID_EDIT_AS_NEEDED = 22017,
        ID_RAWEDIT = 10579, // Develop RAW: the viewer in develop mode (feature 3)
        ID_FIRST_EDITOR = 33000,
        ID_LAST_EDITOR = 33999,
    };
    // Texts: the open dialog's title, "none of the chosen files opens", the
    // editors' "nothing to hand over" and the product's name as caption.
    enum : UINT
    {
        kTextOpenTitle = 1035,
        kTextNothingOpens = 1036,
        kTextNothingToEdit = 1060,
        kTextProduct = 1034,
        kTextNothingEditable = 293,        // the list holds nothing to edit
        kTextCannotEdit = 285,             // the one selected file (22145 without developing)
        kTextCannotEditOnly = 22145,
        kTextNoneEditable = 284,           // none of several (22144 without developing)
        kTextNoneEditableOnly = 22144,
    };
    // How the viewer takes the pictures handed to it for editing.
    enum EditRouting : int
    {
        kRouteAsNeeded = 0, // editing for multi-page pictures, else developing
        kRouteDevelop = 1,
        kRouteEdit = 2,
    };
    // The feature that develops pictures (without it every route edits).
    static constexpr int kFeatureDevelop = 3;
    // The feature that lets editors be used (2138 does nothing without it).
    static constexpr int kFeatureEditing = 2;
    // The open dialog's filter setting: 0 all pictures, 1 the second filter.
    static constexpr int kMostFilterSetting = 1;

    explicit CBrowserOpenCommands(const BrowserOpenCommandsOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 2137, 2142: the active selection in the viewer, at the focused entry.
    BOOL ViewSelection();
    // 2102: the open dialog in the default folder (a default folder that is
    // gone or not on a fixed drive is replaced by the Pictures folder, which
    // is stored), the chosen pictures in the viewer.
    BOOL OpenFromDialog();
    // The folder the open dialog starts in, after the default folder's
    // check above (and the store of its replacement).
    std::u16string OpenDialogFolder();
    // 2185, 2186: the one selected file with its desktop program.
    BOOL OpenWithDefaultProgram();
    // 2138 and 33000 + n: the selection's pictures in the editor.
    BOOL OpenInEditor(UINT id);
    // 21902, 22017: the viewer in edit (or develop) mode on what it can
    // edit: several selected pictures among themselves; one picture, or a
    // folder, among the list's items, at the focused picture (a folder: the
    // first the viewer can edit). Writable still pictures outside archives
    // only; what cannot be edited is said (293, 285, 284) and nothing else
    // happens, as while another viewer edits (298).
    BOOL RouteToEditor(int routing);
    // 2184: the external editors dialog over the browser's editor list.
    void ConfigureEditors();
    // 2190: the sound editor on the first selected picture (its sound copied
    // into a temporary file of its own), the picture's entry announced as
    // changed afterwards. FALSE without a picture or when the user cancelled.
    BOOL EditSound();

private:
    // The active list's selection (the image basket's while it holds the
    // focus: `fromBasket` then true, when it chose anything).
    CDirRefTable ActiveListSelection(bool* fromBasket = nullptr) const;
    void OnView() { ViewSelection(); }
    void OnOpen() { OpenFromDialog(); }
    void OnShellVerb(UINT) { OpenWithDefaultProgram(); }
    void OnEditor(UINT id) { OpenInEditor(id); }
    void OnEditImage() { RouteToEditor(kRouteEdit); }
    void OnEditAsNeeded() { RouteToEditor(kRouteAsNeeded); }
    void OnDevelop();
    void OnUpdateDevelop(CCmdUI* ui);
    void OnUpdateEditImage(CCmdUI* ui);
    // 2138 only while editing is a feature.
    void OnOpenInDefaultEditor();
    void OnUpdateView(CCmdUI* ui);
    void OnUpdateAlways(CCmdUI* ui);
    void OnUpdateShellVerb(CCmdUI* ui);
    void OnUpdateEditor(CCmdUI* ui);
    void OnEditSound() { EditSound(); }
    void OnUpdateEditSound(CCmdUI* ui);

    CBrowser& browser;
    CCmdTarget* next;
    CPhotoEditorList* editors;
    DECLARE_MESSAGE_MAP()
};

// Some entry (a shortcut as its target) is a writable one-page still
// picture: what developing takes (Develop RAW, the RAW export tool).
bool AnyDevelopable(const CDirRefTable& selection);

// The viewer's request for a selection: the selection, at the position of
// the first entry that is the focused one (0 when none is), "exactly these"
// when more than one is selected.
ViewEntriesRequest ViewRequestOfSelection(const CDirRefTable& selection, const DirEntryRefCountPtr& focus);
