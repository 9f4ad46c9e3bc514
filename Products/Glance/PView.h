// PView: the picture view, as far as its folder list, the discovery of the
// folder and the read-ahead go. The view owns the list (CFEntryTable) and its
// lock; adding, inserting, removing, sorting, re-finding the current index
// and reading the entry at the current index all hold the lock, by every
// thread, for single operations only (never across enumeration or probing).
//
// The view talks to its frame through IViewFrame: the frame's window takes
// the posted commands and timers, and the frame draws the title and bars.
#pragma once

#include "Products/Glance/FileSysEntry.h"
#include "Products/Glance/ImageCache.h"
#include "Products/Glance/ThreadControl.h"
#include "Products/Glance/Win.h"

#include <atomic>
#include <memory>
#include <string>

// Messages and commands of the frame that the view uses.
#define GLM_STARTREADAHEAD 0x402
#define GLM_OPENREQUEST 0x468
#define GLM_OPENPATH 0x469
#define GLM_FOLDERCHANGED 0x8004
#define GLM_LISTGROWN 0x8010      // the view's own: another hundred entries were listed
#define GLM_FOLDEREMPTY 0x8011    // the view's own: a refresh found no picture left
#define ID_GLANCE_CLOSE 4412      // close the viewer
#define ID_GLANCE_REOPEN 32781    // drop the view and ask for another file
#define ID_TIMER_WATCH_FOLDER 104 // the frame starts watching the folder
#define ID_TIMER_DISCOVERY_RETRY 109 // the view's: the discovery's end waits for the read-ahead

// What the view asks of its frame.
class IViewFrame
{
public:
    virtual ~IViewFrame() = default;
    virtual HWND GetFrameWindow() = 0;
    virtual void StopFolderWatch() = 0;
    // The title and status bar show the list's count and the current entry.
    virtual void RefreshTitleAndStatus() = 0;
    // No file of the list exists any more: the empty title and status bar,
    // the picture commands greyed.
    virtual void ShowNoPicture() = 0;
};

class PView : public CView
{
public:
    // A view of one file; its list holds that file at index 0.
    PView(IViewFrame* frame, WORD generation, LPCWSTR path);
    ~PView() override;

    // ---- the list ----
    CFEntryTable& GetList() { return list; }
    CRITICAL_SECTION& GetListLock() { return listLock; }
    int GetListCount();
    int GetCurrentIndex() const { return currentIndex.load(); }
    void SetCurrentIndex(int index) { currentIndex = index; }
    std::u16string GetCurrentPath();
    std::u16string GetPathAt(int index);
    bool IsFirstListing() const { return firstListing.load(); }
    void SetFirstListing(bool on) { firstListing = on; }
    WORD GetGeneration() const { return generation; }

    // ---- discovery ----
    void StartDiscovery();
    bool IsDiscovering();
    // Asks the running discovery to stop; the action is carried out when it has.
    void StopDiscovery(DeferredCommand* action);
    // On the discovery thread: fills (first listing) or refreshes the list; 1
    // when done, 0 when stopped early or nothing was listed.
    int ListFolder(CDiscoverThreadControl* control);
    // On the window thread, after the folder changed.
    void RefreshAfterChange();

    // ---- read-ahead ----
    CRACBImageCachingManager* GetCache() { return cache.get(); }
    // The frame got GLM_STARTREADAHEAD: decode the neighbour in the last direction moved.
    void StartReadAheadNow();
    void SetDirection(int direction) { lastDirection = direction; }
    // Offers a picture decoded ahead for an entry; 1 when the entry took it.
    int AcceptDecoded(Image* picture, int index, const std::u16string& path);
    // Frees the decoded pixels of the entry at index.
    void UnloadAt(int index);

    // The picture at an index becomes the shown one.
    virtual void ShowAt(int index);
    // No picture is shown.
    virtual void ClearPicture();

    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnDiscoveryDone(WPARAM generationWord, LPARAM control);
    void RunDeferred(DeferredCommand* command);
    int RefreshList(CDiscoverThreadControl* control, const std::u16string& rememberedPath, const std::u16string& folder);

    IViewFrame* frame;
    WORD generation;
    CFEntryTable list;
    CRITICAL_SECTION listLock;
    std::atomic<int> currentIndex{0};
    std::atomic<bool> firstListing{false};
    int lastDirection = 0;
    std::shared_ptr<CDiscoverThreadControl> discovery;
    std::unique_ptr<CRACBImageCachingManager> cache;
};
