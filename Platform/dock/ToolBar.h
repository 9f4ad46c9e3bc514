// CBCGPToolBar: the window kit's tool bar, as far as the program uses it: a
// list of buttons (command, image, text, user-defined flag, a drop-down menu)
// kept by the kit and shown through the layer's tool bar control, the
// default buttons the bar goes back to on a reset, and the hook the program
// overrides to adjust those defaults.
//
//     CBCGPToolBar bar;
//     bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_MAINBAR);
//     bar.InsertButton(CBCGPToolbarButton(ID_BACK, 0, u"Back"));
//     bar.InsertSeparator();
//     bar.SetDefaultButtons();      // what RestoreOriginalState goes back to
//
// Every change of the list is pushed to the control at once. User-interface
// thread only.
#pragma once

#include "Platform/mfc/ControlBarStyles.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "Platform/dock/VisualManager.h"
#include "Platform/mfc/ToolBarCtrl.h"

#include <memory>
#include <string>
#include <vector>

class CCmdTarget;


// The registered message a right click on a kit tool bar sends to the bar's
// parent: wParam the bar's window, lParam the screen point (x low, y high).
#define BCGM_TOOLBARMENU_NAME u"BCGTOOLBAR_POPUPMENU"

// A button's style bits as the visual manager sees them while it paints.
#define TBBS_CHECKED 0x00010000
#define TBBS_PRESSED 0x00020000
#define TBBS_DISABLED 0x00040000

// A button is a run-time class of its own so that a bar copies (and a saved
// bar restores) a derived button as what it is, not as a plain button.
class CBCGPToolbarButton : public CObject
{
    DECLARE_SERIAL(CBCGPToolbarButton)

public:
    CBCGPToolbarButton() = default;
    CBCGPToolbarButton(const CBCGPToolbarButton& other) : CObject() { CopyFrom(other); }
    CBCGPToolbarButton& operator=(const CBCGPToolbarButton& other)
    {
        CopyFrom(other);
        return *this;
    }
    CBCGPToolbarButton(UINT command, int image, LPCWSTR text = nullptr, BOOL userImage = FALSE)
        : m_nID(command), m_iImage(userImage ? -1 : image), m_iUserImage(userImage ? image : -1),
          m_bUserButton(userImage), m_strText(text ? text : u"")
    {
    }
    ~CBCGPToolbarButton() override = default;

    // A command id of 0 makes a separator.
    bool IsSeparator() const { return m_nID == 0 && m_separator; }

    UINT m_nID = 0;
    int m_iImage = -1;
    int m_iUserImage = -1;
    BOOL m_bUserButton = FALSE;
    CString m_strText;
    BOOL m_bText = FALSE;  // the text shows beside the image
    BOOL m_bImage = TRUE;  // the image shows
    // A drop-down menu button: the menu (destroyed with the button), and
    // whether a click on the button's face still runs its command.
    HMENU m_hMenu = nullptr;
    BOOL m_bMenuOnly = FALSE;
    bool m_separator = false;
    // TBBS_* bits of the button's state, set by the bar as it paints.
    UINT m_nStyle = 0;

    // Copies what a button is; a derived button copies its own fields too.
    virtual void CopyFrom(const CBCGPToolbarButton& other);
    // Draws the button's interior, border, image and text; `images` is the
    // bar's image list (may be null).
    virtual void OnDraw(CDC* dc, const RECT& rect, HIMAGELIST images, BCGBUTTON_STATE state);
    // Runs before the bar hands the button to its control to be measured.
    virtual void OnCalculateSize() {}
    // Whether the customisation sheet may edit the button.
    virtual BOOL IsEditable() const { return TRUE; }
    // Writes or reads what a saved bar keeps of the button (its drop-down
    // menu is not kept: the bar's reset hook makes it).
    void Serialize(CArchive& ar) override;
};

class CBCGPToolBar : public CToolBarCtrl
{
public:
    CBCGPToolBar();
    ~CBCGPToolBar() override;
    CBCGPToolBar(const CBCGPToolBar&) = delete;
    CBCGPToolBar& operator=(const CBCGPToolBar&) = delete;

    BOOL Create(CWnd* parent, DWORD style, UINT id);

    // Inserts at `index` (-1: at the end); the index it took, or -1.
    int InsertButton(const CBCGPToolbarButton& button, int index = -1);
    int InsertSeparator(int index = -1);
    BOOL RemoveButton(int index);
    void RemoveAllButtons();
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    CBCGPToolbarButton* GetButton(int index) const;
    // The first button with the command, or -1.
    int CommandToIndex(UINT command) const;

    // The buttons of tool-bar resource `resourceId` (separators where it has
    // command 0), their images cut from bitmap `bitmapId` (the resource's id
    // when 0) in the resource's button size, magenta transparent; FALSE, with
    // the bar unchanged, when the resource module lacks either.
    BOOL LoadToolBar(UINT resourceId, UINT bitmapId = 0);

    // The current buttons become the defaults.
    void SetDefaultButtons();
    // Back to the default buttons, then the program's OnReset.
    void RestoreOriginalState();
    // The program adjusts the default buttons here.
    virtual void OnReset() {}

    // The bar's buttons saved under HKCU "<profile>\BCGToolBar-<id>" (the
    // bar's control id unless `id` says otherwise) and read back, each as its
    // own class; LoadState is FALSE (and changes nothing) when nothing readable
    // was saved.
    virtual BOOL SaveState(LPCWSTR profile, UINT id = static_cast<UINT>(-1));
    virtual BOOL LoadState(LPCWSTR profile, UINT id = static_cast<UINT>(-1));

    BOOL IsChanged() const { return m_changed; }
    void SetChanged(BOOL changed) { m_changed = changed; }
    // Pushes the list to the control (after direct edits of buttons).
    void AdjustLayout();
    // Each button's command asks `target`'s command-update handlers
    // (ON_UPDATE_COMMAND_UI): the button is enabled and checked as they
    // say; a command they leave undecided is enabled exactly when `target`
    // handles it, with `disableIfNoHandler`, and is left as it is without.
    void UpdateButtons(CCmdTarget* target, BOOL disableIfNoHandler = TRUE);

    // The kit's test whether a window is one of its tool bars.
    static BOOL IsToolBar(HWND hwnd);
    // Whether the bars are being customised (the customisation sheet is open).
    static BOOL IsCustomizeMode();
    // Every live kit tool bar whose top-level window is `frame`, in order of creation.
    static std::vector<CBCGPToolBar*> GetFrameToolBars(HWND frame);
    // Whether the bar is offered on the Toolbars page of the customisation sheet.
    virtual BOOL AllowShowOnList() const { return TRUE; }
    // The kit's own bar styles (CBRS_*) given to Create.
    DWORD GetBarStyle() const { return m_barStyle; }

protected:
    // The bar paints itself through the visual manager.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws one button: interior, border, image and text.
    virtual void DrawButton(CDC* dc, CBCGPToolbarButton* button, const RECT& rect, BCGBUTTON_STATE state);

private:
    void Paint();
    // TTN_GETDISPINFO from the bar's tips.
    LRESULT OnTipText(NMTTDISPINFOW* info);
    DWORD m_barStyle = 0;
    std::u16string m_tipText; // the last tip given, alive while the tip shows it
    std::vector<std::unique_ptr<CBCGPToolbarButton>> m_buttons;
    std::vector<std::unique_ptr<CBCGPToolbarButton>> m_defaults;
    BOOL m_changed = FALSE;
    HIMAGELIST m_images = nullptr; // LoadToolBar's, owned
};
