// The image-comparison window's pane of pictures and the bar under it.
//
// CThumbnailViewBCGP is a docking pane holding the comparison's list of
// pictures (CAddFileView, control 104): thumbnails of 100 x 80, one
// selected at a time, decoded on the pane's own decoder thread. The list's
// messages 1430 and 1431 are sent on to the owner window, 1429 is posted to
// it. Files dropped on the pane join the list.
//
// CImageSelectionMenu is a 24-pixel bar of four buttons: tick every picture
// (23079), clear every tick (23080), 23081 (posts 1429 to the owner window)
// and 23082 (the owner's own command). The first two sit at the left, as
// wide as their texts; the last two 80 pixels wide at the right.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Common/ui/VorButtonST.h"
#include "Platform/dock/DockingControlBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/browse/AddFileView.h"

#include <array>
#include <functional>
#include <memory>

class CThumbnailViewBCGP : public CBCGPDockingControlBar
{
public:
    static constexpr UINT kViewId = 104;
    static constexpr UINT kOpenedMessage = CAddFileView::kOpenedMessage;   // 1429
    static constexpr UINT kRemovedMessage = CAddFileView::kRemovedMessage; // 1430
    static constexpr UINT kOpenAsMessage = 1431;
    static constexpr int kThumbWidth = 100;
    static constexpr int kThumbHeight = 80;
    static constexpr int kThumbSpacing = 8;

    CThumbnailViewBCGP();
    ~CThumbnailViewBCGP() override;

    void SetOwner(CWnd* owner);
    void SetBackColor(COLORREF color);
    // Hands the pane's decoder to the view.
    void SetDecoder();
    CAddFileView* GetView() const { return view.get(); }
    CMyImageDecoder* GetDecoder() const { return decoder.get(); }
    // The record the pane hands its view at creation (single selection on).
    const AddFileViewSettings& GetSettings() const { return settings; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate();
    void LayoutView();
    void PaintFrame();

private:
    void OnDropFiles(HDROP drop);

    std::unique_ptr<CAddFileView> view;
    std::unique_ptr<CMyImageDecoder> decoder;
    AddFileViewSettings settings;
    CWnd* owner = nullptr;
    COLORREF background = RGB(255, 255, 255);
};

// What the bar's buttons act on.
struct ImageSelectionOwner
{
    CAddFileView* view = nullptr;                 // 23079, 23080
    HWND window = nullptr;                        // 23081 posts 1429 here
    std::function<void()> runOwnCommand;          // 23082
};

class CImageSelectionMenu : public CLumioStatusBar
{
public:
    static constexpr UINT kTickAll = 23079;
    static constexpr UINT kClearTicks = 23080;
    static constexpr UINT kOpenCommand = 23081;
    static constexpr UINT kOwnCommand = 23082;
    static constexpr UINT kButtonTexts[4] = {23015, 23017, 23022, 23020};
    static constexpr UINT kButtonCommands[4] = {kTickAll, kClearTicks, kOpenCommand, kOwnCommand};
    static constexpr int kHeight = 24;
    static constexpr int kLeastButtonSize = 16;
    static constexpr int kRightButtonWidth = 80;
    static constexpr int kThirdFromRight = 177;
    static constexpr int kFourthFromRight = 95;

    explicit CImageSelectionMenu(const ImageSelectionOwner& owner);
    ~CImageSelectionMenu() override;

    // The bar's colours, and the four colour values every button takes.
    void SetColors(COLORREF back, COLORREF text, COLORREF face, COLORREF buttonText, COLORREF border,
                   COLORREF highlight);
    CVorButtonST& GetButton(int index) { return buttons[static_cast<std::size_t>(index)]; }
    SIZE GetMeasuredSize(int index) const { return measured[static_cast<std::size_t>(index)]; }
    void LayoutButtons();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreateButtons();

private:
    ImageSelectionOwner owner;
    std::array<CVorButtonST, 4> buttons;
    std::array<SIZE, 2> measured{};
    HBRUSH brush = nullptr;
    COLORREF background;
    COLORREF text;
};
