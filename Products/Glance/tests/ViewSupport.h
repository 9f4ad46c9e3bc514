// A frame for the picture view's tests: a window that records what the view
// posts and sends it, and the frame calls the view makes.
#pragma once

#include "GlanceTestSupport.h"

#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/PView.h"
#include "Products/Glance/Win.h"

#include <vector>

namespace glancetest
{
struct Received
{
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class TestFrame : public CWin, public IViewFrame
{
public:
    TestFrame()
    {
        CreateEx(0, u"GlanceTestFrame", u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr);
    }
    HWND GetFrameWindow() override { return GetHwnd(); }
    void StopFolderWatch() override { ++watchStops; }
    void RefreshTitleAndStatus() override { ++refreshes; }
    void ShowNoPicture() override { ++noPicture; }
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg >= WM_USER || msg == WM_COMMAND || msg == WM_DESTROY)
        {
            received.push_back(Received{msg, wParam, lParam});
            if (msg == 0x469 /* GLM_OPENPATH */)
                delete[] win::TakePayload<WCHAR>(lParam).release();
            return 0;
        }
        return CWin::WndProc(window, msg, wParam, lParam);
    }
    int Count(UINT msg, WPARAM wParam) const
    {
        int n = 0;
        for (const auto& r : received)
            n += r.msg == msg && r.wParam == wParam;
        return n;
    }
    std::vector<Received> received;
    int watchStops = 0;
    int refreshes = 0;
    int noPicture = 0;
};

// Views over pictures of a scratch folder, with the plug-ins loaded and the
// default options.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        LoadPlugIns();
        GetGlanceOptions().SetDefaults();
    }
    Scratch scratch;
};

// A view of one file in a frame of its own, with the application both need.
struct ViewWithFrame
{
    explicit ViewWithFrame(const std::u16string& path, WORD generation = 1)
        : view(std::make_unique<PView>(&frame, generation, path.c_str()))
    {
        view->Create(frame.GetHwnd());
    }
    ~ViewWithFrame() { view.reset(); }
    CApp app{nullptr};
    TestFrame frame;
    std::unique_ptr<PView> view;

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < view->GetListCount(); ++i)
        {
            std::string p = N(view->GetPathAt(i));
            names.push_back(p.substr(p.find_last_of('/') + 1));
        }
        return names;
    }
    // Lists the folder on this thread, as the discovery thread does.
    int List(bool first)
    {
        view->SetFirstListing(first);
        CDiscoverThreadControl control(view->GetHwnd(), view->GetGeneration());
        control.view = view.get();
        control.BeginRun();
        return view->ListFolder(&control);
    }
};
} // namespace glancetest
