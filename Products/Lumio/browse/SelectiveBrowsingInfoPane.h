// CSelectiveBrowsingInfoPane: the header at the top of a side pane beside
// the browser's list (dialog 183): the pane's caption and a pin button
// that switches the pane's auto-hide, its picture showing which way it is.
// The table of contents carries one with caption 194.
//
//     CSelectiveBrowsingInfoPane header(SelectiveBrowsingInfoPaneOptions{
//         .isAutoHide = [&] { return pane.IsAutoHide(); }, .togglePin = [&] { ... }});
//     header.Create(&pane);
//     header.SetTitle(text);
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"

#include <functional>
#include <memory>

class CVorButtonST;

struct SelectiveBrowsingInfoPaneOptions
{
    // Whether the pane the header heads hides itself automatically.
    std::function<bool()> isAutoHide;
    // The pin was pressed: the pane's owner switches its auto-hide.
    std::function<void()> togglePin;
    // 1 for the table of contents' header, 0 for the selective-browsing pane's.
    int tableOfContents = 0;
};

class CSelectiveBrowsingInfoPane : public CDialog
{
public:
    static constexpr UINT kTemplate = 183;
    static constexpr int kCaptionId = 3370;
    static constexpr int kPinId = 3582;
    static constexpr UINT kPinTip = 821;
    // The pin's pictures: auto-hidden, held open; the first of each pair for
    // colour scheme 2.
    static constexpr UINT kAutoHideIconDark = 21839, kAutoHideIcon = 22141;
    static constexpr UINT kHeldIconDark = 312, kHeldIcon = 22142;
    static constexpr int kPinSize = 16;
    static constexpr int kInset = 3;

    explicit CSelectiveBrowsingInfoPane(const SelectiveBrowsingInfoPaneOptions& options);
    ~CSelectiveBrowsingInfoPane() override;

    BOOL Create(CWnd* parent);
    void SetTitle(const CString& title);
    // The pin's picture again (after the pane's auto-hide changed).
    void UpdateInfoPane();
    // The icon the pin shows now (tests).
    UINT GetPinIconId() const { return pinIcon; }
    CVorButtonST* GetPin() const { return pin.get(); }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyColours();
    void Layout(int width, int height);

    SelectiveBrowsingInfoPaneOptions options;
    std::unique_ptr<CVorButtonST> pin;
    HBRUSH background = nullptr;
    UINT pinIcon = 0;
};
