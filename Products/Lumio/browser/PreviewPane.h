// CPreviewBar: the browser's preview pane (toggle 2006), made for every
// browser through the pane maker InstallPreviewPane installs. It follows the
// entry the user works on as the browser tells it (the list's focused entry
// with each selection change, kind 11; a folder set, kind 12; deleted,
// changed and replaced entries, kinds 14, 15, 18; preview options, kind 37;
// the browser handing its items on, kind 47) and shows it in its preview
// control (CPreviewCtrl: the load timer, the zoom of "PreviewMode", the
// decode on the image view's thread) beside its information area
// (CPreviewInfoCtrl: the picture's histogram and a few metadata lines).
//
// "PreviewShowInfoImage" gives the layout (0 picture only, 1 information
// only, 2 both; 0 whenever feature 29 is off), "PreviewInfoPosition" where
// the information goes (1 a strip 100 pixels high below the picture, else a
// column 300 wide at its right). A double click on the picture opens it in
// the viewer. The pane's context menu (404) sets the zoom; the information
// area's (21288) chooses the histogram's channels.
//
// User-interface thread only: the browser notifies on it, the picture
// decodes on the image view's own thread and is looked at here only once
// that thread reported its end (the control's decoded notice).
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <memory>
#include <string>
#include <vector>

class CBrowser;
class CPreviewCtrl;
class HistogramDisplay;

class CPreviewBar;

// The information area: the histogram (id 101) and the metadata lines of
// "PreviewPhotoInfo" (tag 351 as "*(value)", empty values take no line).
class CPreviewInfoCtrl : public CWnd
{
public:
    static constexpr UINT kHistogramId = 101;
    static constexpr UINT_PTR kShowHistogramTimer = 1027;
    static constexpr UINT kShowHistogramDelay = 200;
    static constexpr UINT kContextMenu = 21288;
    // Its commands: grey only, colours only, all four channels, the tags.
    enum Command : UINT
    {
        kGreyOnly = 21293,
        kColoursOnly = 21294,
        kAllChannels = 21295,
        kChooseTags = 21296,
    };
    static constexpr int kStripLineLimit = 6;
    static constexpr int kLineHeight = 15;
    static constexpr int kMarkedTag = 351; // drawn as "*(value)"

    explicit CPreviewInfoCtrl(CPreviewBar& owner);
    ~CPreviewInfoCtrl() override;
    BOOL Create(CWnd* parent, UINT id);

    // 1: a strip below the picture (histogram at the left); 0: a column.
    void SetStripLayout(BOOL strip) { stripLayout = strip; }
    BOOL IsStripLayout() const { return stripLayout; }
    // The picture's histogram (its decoded page), or none; then the lines
    // drawn again and the histogram shown 200 ms later (timer 1027).
    void SetPicture(class Image* picture, int page = -1);
    // The lines drawn for the owner's current entry, in order.
    std::vector<std::u16string> Lines() const;
    // Whether the histogram holds the current picture's data / has room.
    BOOL IsHistogramValid() const { return valid; }
    BOOL HistogramFits() const { return fits; }
    HistogramDisplay* GetHistogram() const { return histogram; }
    // The line texts of one entry by the tags given (tests).
    static std::vector<std::u16string> LinesOf(const DirEntryRefCountPtr& entry, const std::vector<int>& tags,
                                               size_t limit);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSize(int cx, int cy);
    void Paint(HDC dc);
    void ShowContextMenu(POINT screen);
    void ApplyChannels();

    CPreviewBar& owner;
    HistogramDisplay* histogram = nullptr;
    BOOL stripLayout = TRUE;
    int histogramHeight = 0;
    int textWidth = 0;
    BOOL valid = FALSE;
    BOOL fits = FALSE;
};

class CPreviewBar : public CLumioDockingControlBar, public Observer
{
public:
    static constexpr UINT kPaneId = 2006;
    static constexpr UINT kControlId = 101;
    static constexpr UINT kInfoId = 102;
    // Layout modes ("PreviewShowInfoImage").
    enum Layout : int
    {
        kPictureOnly = 0,
        kInformationOnly = 1,
        kPictureAndInformation = 2,
    };
    static constexpr int kStripHeight = 100; // the strip below the picture
    static constexpr int kColumnWidth = 300; // the column at its right
    static constexpr UINT kContextMenu = 404;
    // The pane's menu items feature 29 takes away.
    static constexpr UINT kInformationItems[] = {10731, 10660, 21994};
    // The options bits of a notice the pane applies (kind 37).
    static constexpr DWORD kFollowedOptions = 0x10 | 0x40 | 0x400 | 0x4000 | 0x20000;

    explicit CPreviewBar(CBrowser& browser);
    ~CPreviewBar() override;

    int Update(Observable* from, UpdateType* what) override;
    void OnFrameClosing() override;
    // 330 x 160 with an information column, 190 x 160 with a strip, else 110 x 110.
    void GetMinSize(SIZE& size) const override;

    // The entry to preview; with `force` an unchanged one loads again.
    void SetCurrentItem(const DirEntryRefCountPtr& item, BOOL force);
    // The list's focused entry becomes the current item.
    void PreviewFocusedItem();
    // Private folders closed: an item inside one gives way to the focused one.
    void RecheckCurrentItem();
    void LayoutChildren();

    const DirEntryRefCountPtr& GetCurrentItem() const { return current; }
    int GetLayoutMode() const { return layout; }
    CPreviewCtrl* GetControl() const { return control.get(); }
    CPreviewInfoCtrl* GetInfo() const { return info.get(); }
    CBrowser& GetBrowser() const { return browser; }
    // The context menu's items as it would open now (ids, 0 a separator).
    std::vector<UINT> ContextMenuItems(UINT* checked = nullptr) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFirstShow() override;

private:
    void CreateInfoCtrl();
    void OnOptionsChanged();
    void OnPictureDecoded();
    void OpenInViewer();
    void ShowContextMenu(POINT screen);
    int ShowInfoImage() const;

    CBrowser& browser;
    std::unique_ptr<CPreviewCtrl> control;
    std::unique_ptr<CPreviewInfoCtrl> info;
    DirEntryRefCountPtr current;
    DirEntryRefCountPtr remembered;
    int layout = kPictureOnly;
};

// Has every browser make its preview pane (toggle 2006).
void InstallPreviewPane();
