#include "Products/Glance/ImageCache.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/Image.h"
#include "Platform/windows/Monitor.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/PView.h"

#include <algorithm>

namespace
{
constexpr int kStepSize = 8;            // progressive decode steps: a stop is seen quickly
constexpr int kRawReadAheadMode = 4;    // the decoder's read-ahead mode for RAW pictures
constexpr DWORD kTeardownWaitMs = 3000;
constexpr int kCacheEightBitScreen = 8;
constexpr int kCacheSixteenBitScreen = 16;
constexpr bool kMarkComplete = false;   // EndDecode: the page counts as complete
constexpr bool kCompleteWhenDone = true; // EndDecode: complete only at full progress
} // namespace

// ---- the keep set ----------------------------------------------------------------------------------------

bool CKeepSet::Contains(int index) const
{
    return index == current || index == ahead || index == other1 || index == other2;
}

int CKeepSet::Compute(int a, int n, int direction, bool wrap, std::vector<int>& unload)
{
    const int last = n - 1;
    int aheadIndex = 0, o1 = 0, o2 = 0;
    if (direction == 0)
    {
        aheadIndex = a + 1 > last ? (wrap ? 0 : last) : a + 1;
        o1 = a - 1 < 0 ? (wrap ? last : 0) : a - 1;
        o2 = a - 2 < 0 ? (wrap ? std::max(n - 2, 0) : 0) : a - 2;
    }
    else if (direction == 1)
    {
        aheadIndex = a - 1 < 0 ? (wrap ? last : 0) : a - 1;
        o1 = a + 1 > last ? (wrap ? 0 : last) : a + 1;
        o2 = a + 2 > last ? (wrap ? std::min(1, last) : last) : a + 2;
    }
    const int kept[4] = {a, aheadIndex, o1, o2};
    for (int old : {current, ahead, other1, other2})
        if (std::find(std::begin(kept), std::end(kept), old) == std::end(kept) &&
            std::find(unload.begin(), unload.end(), old) == unload.end())
            unload.push_back(old);
    current = a;
    ahead = aheadIndex;
    other1 = o1;
    other2 = o2;
    return aheadIndex;
}

// ---- the manager ------------------------------------------------------------------------------------------

CRACBImageCachingManager::CRACBImageCachingManager(PView* v) : view(v)
{
    InitializeCriticalSection(&keepLock);
    InitializeCriticalSection(&lock);
}

CRACBImageCachingManager::~CRACBImageCachingManager()
{
    EnterCriticalSection(&lock);
    std::shared_ptr<CRAThreadControl> last = control;
    if (last && last->threadId)
    {
        ThreadLib::SetThreadPriority(last->threadId, ThreadLib::PriorityAboveNormal);
        last->RequestStop(nullptr, true);
    }
    LeaveCriticalSection(&lock);
    if (last && last->threadId && !last->WaitForEnd(kTeardownWaitMs))
        last->CutLinks(); // it ends on its own, reaching neither this manager nor the view
    EnterCriticalSection(&lock);
    control.reset();
    LeaveCriticalSection(&lock);
    DeleteCriticalSection(&lock);
    DeleteCriticalSection(&keepLock);
}

bool CRACBImageCachingManager::IsKept(int index)
{
    EnterCriticalSection(&keepLock);
    const bool kept = keepSet.Contains(index);
    LeaveCriticalSection(&keepLock);
    return kept;
}

CKeepSet CRACBImageCachingManager::GetKeepSet()
{
    EnterCriticalSection(&keepLock);
    const CKeepSet copy = keepSet;
    LeaveCriticalSection(&keepLock);
    return copy;
}

std::shared_ptr<CRAThreadControl> CRACBImageCachingManager::GetControl()
{
    EnterCriticalSection(&lock);
    auto c = control;
    LeaveCriticalSection(&lock);
    return c;
}

bool CRACBImageCachingManager::IsRunning()
{
    EnterCriticalSection(&lock);
    const bool running = control && control->IsRunning();
    LeaveCriticalSection(&lock);
    return running;
}

void CRACBImageCachingManager::StopReadAhead(DeferredCommand* action)
{
    EnterCriticalSection(&lock);
    if (control)
        control->RequestStop(action, false);
    else
        delete action;
    LeaveCriticalSection(&lock);
}

std::unique_ptr<CReadAheadRequest> CRACBImageCachingManager::BuildRequest(const std::u16string& path, int index,
                                                                           int rawFlag)
{
    const CGlanceOptions& o = GetGlanceOptions();
    auto request = std::make_unique<CReadAheadRequest>();
    request->index = index;
    request->path = path;
    request->picture = std::make_unique<Image>(path.c_str(), nullptr);
    request->window = view->GetHwnd();
    request->rawFlag = rawFlag;
    ImageLoadOptions& options = request->options;
    if (o.AutoFitWindow)
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromWindow(request->window, MONITOR_DEFAULTTONEAREST), &info))
        {
            options.maxWidth = info.rcMonitor.right - info.rcMonitor.left;
            options.maxHeight = info.rcMonitor.bottom - info.rcMonitor.top;
        }
    }
    else
    {
        options.maxWidth = request->picture->GetOriginalWidth(-1);
        options.maxHeight = request->picture->GetOriginalHeight(-1);
    }
    const int depth = GetScreenBitDepth();
    options.bitsPerPixel = depth;
    options.ditherMode = depth == kCacheEightBitScreen ? static_cast<int>(o.DitherMode8.load())
                         : depth == kCacheSixteenBitScreen ? static_cast<int>(o.DitherMode16.load())
                                                      : 0;
    options.gamma = o.GammaEnable ? o.GammaFactor.load() : 1.0;
    options.allPages = request->picture->IsMultiPage() && !o.DisableAnim;
    if (rawFlag)
        options.mode = kRawReadAheadMode;
    return request;
}

void CRACBImageCachingManager::StartReadAhead(int current, int count, int direction, bool wrap)
{
    const CGlanceOptions& o = GetGlanceOptions();
    if (!o.ReadAheadEnabled || current < 0 || count < 2)
        return;
    std::vector<int> unload;
    EnterCriticalSection(&keepLock);
    const int ahead = keepSet.Compute(current, count, direction, wrap, unload);
    LeaveCriticalSection(&keepLock);
    for (int index : unload)
        view->UnloadAt(index);

    std::u16string path;
    bool rawExtension = false;
    {
        EnterCriticalSection(&view->GetListLock());
        CFileSysEntry* entry = view->GetList().GetAt(ahead);
        bool skip = !entry;
        if (entry)
        {
            path = entry->GetPath();
            rawExtension = entry->HasRawExtension();
            Image* picture = entry->GetImage();
            skip = picture->IsPageDecoded(-1) || picture->IsDecoding();
        }
        LeaveCriticalSection(&view->GetListLock());
        if (skip)
            return;
    }
    // The RAW test may open the file: it runs outside every lock.
    const int raw = o.UseEmbeddedJPEGInRAW && rawExtension && IsRawPicture(path.c_str()) ? 1 : 0;
    std::unique_ptr<CReadAheadRequest> request = BuildRequest(path, ahead, raw);

    EnterCriticalSection(&lock);
    if (!control || control->GetState() == CRAThreadControl::Ended)
        control = std::make_shared<CRAThreadControl>(view->GetHwnd());
    control->SetLinks(this, view, raw);
    if (control->QueueRequest(std::move(request)))
    {
        auto* holder = new std::shared_ptr<CRAThreadControl>(control);
        const DWORD id = ThreadLib::CreateThread(ReadAheadThread, holder);
        if (id)
        {
            control->threadId = id;
            control->BeginRun(); // running from here on, not only once the thread is scheduled
            ThreadLib::SetThreadPriority(id, ThreadLib::PriorityNormal);
            ThreadLib::ResumeThread(id);
        }
        else
        {
            delete holder;
            control.reset(); // nothing runs for it: the next request makes a new one
        }
    }
    LeaveCriticalSection(&lock);
}

int CRACBImageCachingManager::DecodeOne(const std::shared_ptr<CRAThreadControl>& control)
{
    std::unique_ptr<CReadAheadRequest> request = control->TakeRequest();
    if (!request)
        return 0;
    Image& picture = *request->picture;
    int result = 0;
    auto end = [&](bool completeWhenDone) {
        picture.EndDecode(completeWhenDone);
        request->stepState = 3;
        request->decoded = picture.IsComplete() ? 1 : 0;
    };
    try
    {
        if (picture.GetWidth(-1) > 0)
        {
            if (picture.IsComplete() || control->IsStopRequested())
                end(kMarkComplete);
            else
            {
                request->stepState = 1;
                if (!picture.StartDecode(request->options) || control->IsStopRequested())
                    end(kCompleteWhenDone);
                else
                {
                    for (;;)
                    {
                        if (picture.IsComplete() || control->IsStopRequested())
                        {
                            end(kCompleteWhenDone);
                            result = 1;
                            break;
                        }
                        request->stepState = 2;
                        int updated = 0;
                        RECT rects[kStepSize];
                        if (!picture.DecodeStep(kStepSize, &updated, rects))
                        {
                            end(kCompleteWhenDone);
                            break;
                        }
                    }
                }
            }
        }
    }
    catch (...)
    {
        result = 0;
    }
    if (result == 1 && request->decoded)
    {
        int delivered = 0;
        control->WithLinks([&](CRACBImageCachingManager& manager, PView& view) {
            delivered = manager.Deliver(*request, view);
        });
        return delivered;
    }
    return result;
}

int CRACBImageCachingManager::Deliver(CReadAheadRequest& request, PView& v)
{
    if (!IsKept(request.index))
        return 0;
    if (!v.AcceptDecoded(request.picture.get(), request.index, request.path))
        return 0;
    request.picture.release(); // the entry owns it now
    request.ownsPicture = 0;
    return 1;
}
