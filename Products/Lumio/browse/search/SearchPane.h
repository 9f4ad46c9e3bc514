// The browser's search pane (View > Search, pane 2007): the quick search's
// box (words, a file name) over the strip of its three buttons, Search,
// Stop and Reset.
//
// Search builds one search request (SearchUpdatedUT, kind 30) from the
// quick search's share (SearchParts.h) and hands it to the browser's
// observers, among them its view filter, which runs it as a catalog search
// and shows its results in the browser's list. The pane holds no results.
// Search is usable again when a search ended (kind 33), its results arrived
// (34) or a folder was listed (21).
//
// The pane's window answers the messages its children post: 1083 with
// wParam 1 (search; Enter in the boxes too), 2 (stop) or 0 (reset).
//
// User-interface thread.
#pragma once

#include "Common/foundation/Observer.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <memory>
#include <string>

class IBrowser;
class CSearchMainWnd;

// The quick search's box (template 229), a child of the pane's window.
class CSearchQuickDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 229;
    static constexpr int kText = 3784;     // the words
    static constexpr int kFileName = 3792; // a file name
    static constexpr int kUseBrowserSettings = 3597;

    CSearchQuickDlg() = default;
    std::u16string Text(int id) const;
    void Clear();

protected:
    // Enter (the default button) starts the search.
    void OnOK() override;
    void OnCancel() override {}
};

// The strip of the three buttons (template 232).
class CSearchControlButtonsDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 232;
    static constexpr int kSearch = 3795;
    static constexpr int kStop = 3796;
    static constexpr int kReset = 3797;

    CSearchControlButtonsDlg() = default;
    // Idle: Search usable, Stop not; searching: the other way round.
    void SetSearching(bool searching);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
};

class CSearchMainWnd : public CWnd, public Observer
{
public:
    static constexpr UINT kCommandMessage = 1083; // wParam kSearchCommand...
    static constexpr WPARAM kResetCommand = 0;
    static constexpr WPARAM kSearchCommand = 1;
    static constexpr WPARAM kStopCommand = 2;
    static constexpr UINT kTextReset = 1323; // question before Reset

    explicit CSearchMainWnd(IBrowser* browser);
    ~CSearchMainWnd() override;
    BOOL Create(CWnd* parent, UINT id);
    CSearchQuickDlg* GetQuickSearch() const { return quick.get(); }
    CSearchControlButtonsDlg* GetButtons() const { return buttons.get(); }
    // Builds the request and hands it to the browser's observers; false
    // when nothing was sent.
    bool RunSearch();
    int Update(Observable* from, UpdateType* what) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateChildren();
    void Layout();
    void EndSearch();

    IBrowser* browser;
    std::unique_ptr<CSearchQuickDlg> quick;
    std::unique_ptr<CSearchControlButtonsDlg> buttons;
    bool observing = false;
};

class CSearchBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2007;

    explicit CSearchBar(IBrowser* browser);
    ~CSearchBar() override;
    // Made at the pane's first showing; null before.
    CSearchMainWnd* GetPaneWindow() const { return pane.get(); }

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateContents();
    IBrowser* browser;
    std::unique_ptr<CSearchMainWnd> pane;
};

// Browsers make their search pane through this maker (SetBrowserPaneMaker).
void InstallSearchPane();
