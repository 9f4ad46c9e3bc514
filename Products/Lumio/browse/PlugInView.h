// CPlugInView: the host window of a file's own view, made by the decoder
// plug-in of the file's format (a movie or a sound through the media
// decoder "ID_Clip.lpx", say) where the format offers one (IDP_FORMAT_HAS_VIEW).
// The plug-in makes its window as a child of the host through the program's
// window layer (cmake/host-exports.list); the host hands it the file's path,
// keeps it the host's size and lets it see key and mouse messages first.
// The viewer shows such a file in one in place of its picture, the
// browser's preview pane (CPreviewCtrl) in place of its preview.
//
// Components hold it as IPlugInView, counted (CRefCountBase: 1 when made;
// the last Release deletes the window object, its window and the plug-in's
// with it), and hand it interface entries (CIDirEntryRefCountPtr); the
// program's own code hands it folder entries.
//
//     CPlugInViewPtr view(new CPlugInView({.options = options}));
//     view->Create(parentWindow, id);
//     if (view->CanShowEntry(entry) && view->ShowEntry(entry) == CPlugInView::kShown)
//         ...                          // the plug-in's window fills the host
//     view->Close();                   // its window goes
//
// Messages to the plug-in's window: 1229 (media plug-in only: lParam 1 in
// the viewer, 0 in a preview), 1231 (a start asked for), 1029 (lParam the
// UTF-16 path; a non-zero answer asks for) 1025 (lParam the path in the
// narrow code page, UTF-8 here), 1026 (wParam the host's client width and
// height, lParam a rectangle it may fill; the answer says whether it did)
// and 1027 (that rectangle, once the window is placed). From it: 1230 and
// 1232 become a double click of the left or middle button on the host's
// parent. Every message for the plug-in's window or the host passes the
// plug-in's IDP_PreTranslateMessage first (PreTranslateMessage, on the
// message loop's walk up the windows; the viewer hands it its keys itself);
// an answer of 1 takes it.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/RefCountBase.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/IDirRefTable.h"
#include "Platform/mfc/Wnd.h"

#include <functional>
#include <memory>
#include <string>

class COptions;
class ID_PlugIn;

// What components see of a plug-in view. Slot 0 is CRefCountBase's
// DeleteThis; never reorder or insert operations.
class IPlugInView : public CRefCountBase
{
public:
    // 0 when shown; see CPlugInView's results.
    virtual int ShowEntry(const CIDirEntryRefCountPtr& entry) = 0; // 1
    // The plug-in's window goes, the entry is let go.
    virtual void Close() = 0; // 2
    // The host window.
    virtual HWND GetWindow() = 0; // 3

protected:
    virtual ~IPlugInView() = default;
};

class CPlugInView : public CWnd, public IPlugInView
{
public:
    // To the plug-in's window.
    static constexpr UINT kMediaViewer = 1229;  // lParam 1: a viewer, 0: a preview
    static constexpr UINT kMediaStart = 1231;
    static constexpr UINT kPathWide = 1029;
    static constexpr UINT kPathNarrow = 1025;
    static constexpr UINT kMeasure = 1026;
    static constexpr UINT kPlaced = 1027;
    // From it.
    static constexpr UINT kDoubleClick = 1230;
    static constexpr UINT kMiddleDoubleClick = 1232;
    // ShowEntry's results; any other is the plug-in's own (-14 a plug-in
    // that cannot be used, -4 one without IDP_CreateView).
    static constexpr int kShown = 0;
    static constexpr int kNoPath = -1;
    static constexpr int kNoView = -2;
    static constexpr int kNoEntry = -3;
    static constexpr int kNoDecoder = -6;
    // The media decoder, told apart by its file's name.
    static constexpr const char16_t* kMediaPlugIn = u"ID_Clip.lpx";

    struct Options
    {
        COptions* options = nullptr;  // "PreviewMCI" of its browser options
        bool preview = false;         // in a preview pane rather than a viewer
        // The owner offers the key messages (down and up) itself
        // (OfferToPlugIn), wherever in its window they go; the loop's walk
        // then offers them no second time.
        bool ownerOffersKeys = false;
        // The entry's path as the plug-in is to get it (the entry's own by
        // default); empty when it cannot be read.
        std::function<std::u16string(IDirEntry*)> pathOf;
    };
    explicit CPlugInView(Options options);
    CPlugInView(const CPlugInView&) = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;

    // The host window, hidden, a child of `parent`.
    bool Create(HWND parent, UINT id);
    // Whether the entry's format offers a view (a file, not a folder; in a
    // preview only while "PreviewMCI" allows media there).
    bool CanShow(const CIDirEntryRefCountPtr& entry) const;
    bool CanShowEntry(const DirEntryRefCountPtr& entry) const;
    // The entry's view made and shown in the host; a failure leaves what was
    // shown before as it was, and no window of the failed attempt.
    int ShowEntry(const CIDirEntryRefCountPtr& entry) override;
    // The same for a folder entry (-3 for one without a folder), kept
    // with its interface entry once shown.
    int ShowEntry(const DirEntryRefCountPtr& entry);
    void Close() override;
    HWND GetWindow() override { return m_hWnd; }
    // The next media entry shown starts playing (1231).
    void RequestStart() { pendingStart = true; }
    // A message for the plug-in's window or the host goes to the plug-in
    // first (the keys not, while the owner offers them itself): TRUE when it
    // took it.
    BOOL PreTranslateMessage(MSG* message) override;
    // The message to the shown plug-in's IDP_PreTranslateMessage: true when
    // it took it.
    bool OfferToPlugIn(MSG* message);

    HWND GetPlugInWindow() const { return plugInWindow; }
    const DirEntryRefCountPtr& GetEntry() const { return entry; }
    const CIDirEntryRefCountPtr& GetInterfaceEntry() const { return interfaceEntry; }
    int GetFormatIndex() const { return formatIndex; }

protected:
    // Only through Release (DeleteThis).
    ~CPlugInView() override;
    void DeleteThis() override { delete this; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Whether the entry's format offers a view (CanShow, CanShowEntry).
    bool CanShowItem(IDirEntry* item) const;
    void LayOutPlugInWindow();

    Options options;
    DirEntryRefCountPtr entry;
    CIDirEntryRefCountPtr interfaceEntry;
    HWND plugInWindow = nullptr;
    ID_PlugIn* plugIn = nullptr;
    int formatIndex = -1;
    bool pendingStart = false;
};

// A holder of one reference: Release when it goes.
struct PlugInViewRelease
{
    void operator()(CPlugInView* view) const
    {
        if (view)
            view->Release();
    }
};
using CPlugInViewPtr = std::unique_ptr<CPlugInView, PlugInViewRelease>;
