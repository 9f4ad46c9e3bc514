// A recording edit engine and host for the views' and the pane's tests.
#pragma once

#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/LayerStack.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include <string>
#include <vector>

namespace edittest
{
class FakeHost : public IViewHost
{
public:
    std::vector<std::string> calls;
    CViewTabManager* pane = nullptr;
    BOOL spacePan = FALSE;
    BOOL userZoomed = FALSE;
    BOOL histogramShown = FALSE;
    int lastTabShown = -2;
    // Each is -1 until its setter runs. Those setters keep only the last value and add nothing to
    // calls, so Count cannot see them.
    int lastBlend = -1, lastOpacity = -1, lastFeather = -1;

    // Matches whole texts, not beginnings: Count("histogram") leaves out "histogram image 2" and
    // "repaint histogram".
    int Count(const std::string& what) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == what;
        return n;
    }

    BOOL IsSpacePanMode() override { return spacePan; }
    // The comma operator logs first and then yields 1 as the result; the button and the position
    // are not recorded.
    int OnViewMouseDown(UINT, int, int) override { return Note("down"), 1; }
    int OnViewMouseUp(UINT, int, int) override { return Note("up"), 1; }
    void OnViewMouseMove(UINT, int, int) override { Note("move"); }
    CViewTabManager* GetTabManager() override { return pane; }
    void OnTabChanging(int oldTab, int newTab) override
    {
        Note("changing " + std::to_string(oldTab) + ">" + std::to_string(newTab));
    }
    void OnTabShown(int kind) override
    {
        lastTabShown = kind;
        Note("shown " + std::to_string(kind));
    }
    void SelectCompareTab() override { Note("compare"); }
    void SelectViewTab() override { Note("view"); }
    BOOL ToggleHistogram() override
    {
        // Flipped before it is returned, so the first call answers TRUE and the second FALSE.
        histogramShown = !histogramShown;
        Note("histogram");
        return histogramShown;
    }
    void SetHistogramImage(CDIBPtr, int kind) override { Note("histogram image " + std::to_string(kind)); }
    void RepaintHistogram() override { Note("repaint histogram"); }
    void SetUserZoomed(BOOL on) override
    {
        userZoomed = on;
        Note(on ? "user zoomed" : "fitted");
    }
    BOOL IsUserZoomed() override { return userZoomed; }
    void RefitAfterResize() override { Note("refit"); }
    void ShowSelectionOutline(BOOL on) override { Note(on ? "outline on" : "outline off"); }
    void SetUseSelection(BOOL on) override { Note(on ? "use on" : "use off"); }
    void InvertSelection() override { Note("invert"); }
    void OpenSelections() override { Note("selections"); }
    void ShowFullScreenPreview() override { Note("full screen"); }
    void SetBlendMode(int mode) override { lastBlend = mode; }
    void SetOpacity(int percent) override { lastOpacity = percent; }
    void SetFeatherRadius(int radius) override { lastFeather = radius; }
    void ShowNextImage() override { Note("next"); }
    void ShowPreviousImage() override { Note("previous"); }

private:
    void Note(const std::string& what) { calls.push_back(what); }
};

class FakeEngine : public IEditEngine
{
public:
    IViewHost* host = nullptr;
    BOOL develop = FALSE;
    BOOL previewDisabled = FALSE;
    BOOL selectionInfo = FALSE;
    BOOL suspended = FALSE;
    std::vector<std::string> renders;

    IViewHost* GetHost() override { return host; }
    void RequestRender(BOOL a, BOOL b, BOOL c, BOOL d) override
    {
        // The flags are joined without separators: TRUE, FALSE, TRUE, FALSE gives "render 1010".
        renders.push_back("render " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d));
    }
    void RequestRenderIfNotMainView(BOOL mainView, BOOL barView) override
    {
        renders.push_back("if not main " + std::to_string(mainView) + std::to_string(barView));
    }
    BOOL IsPreviewDisabled() override { return previewDisabled; }
    BOOL IsDevelopGroupOpen() override { return develop; }
    BOOL IsEffectsBrowser() override { return FALSE; }
    void RefreshPreview(BOOL) override { renders.push_back("refresh"); }
    // Keeps only the latest state and logs nothing, so a suspend followed by a resume leaves no
    // trace.
    void SuspendPreview(BOOL on) override { suspended = on; }
    BOOL HasSelectionInfoFlag() override { return selectionInfo; }
    CDIBPtr GetWorkingImage(BOOL) override { return working; }
    void DropLayerStack() override
    {
        renders.push_back("drop layers");
        stack.Drop();
    }
    // A real stack on stackView with `working` as layer 0, when both are set.
    void BuildLayerStack() override
    {
        // Logged before the check, so the request counts even when there is no view or picture to
        // build from.
        renders.push_back("build layers");
        if (stackView && !working.IsNull())
            stack.Build(*stackView, working);
    }
    void ApplyFilter(BOOL stayOpen) override { renders.push_back(stayOpen ? "apply, stay open" : "apply"); }
    CDIBPtr working;
    // Borrowed from the test; the fake never deletes it.
    CLayerView* stackView = nullptr;
    CViewLayerStack stack;
};
} // namespace edittest
