// What the batch wizard's tests share: a wizard run over pictures made here,
// with the program's texts and templates, a profile folder of its own under
// the test's data folder, the engine's filters (or the test's own), and the
// steps of a WizardScript acting on the sheet and its main page while it
// runs modally.
#pragma once

#include "Products/Lumio/batch/tools/tests/ToolTestSupport.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"
#include "Products/Lumio/batch/wizard/BatchFileList.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchPopupProgress.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"
#include "Products/Lumio/edit/tools/BatchPreviewTools.h"
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace wizardtest
{
using namespace tooltest;

inline const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

inline std::string TextOf(UINT id)
{
    WCHAR buffer[1024] = {};
    LoadStringW(AfxGetResourceHandle(), id, buffer, 1024);
    return N(buffer);
}

class WizardTest : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        profileFolder = Path("data/profiles");
        fs::create_directories(profileFolder);
    }
    // A picture made by ImageMagick.
    std::string Picture(const std::string& name, const std::string& spec)
    {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_EQ(Shell("/usr/bin/convert " + spec + " " + Quote(path)), 0);
        return path;
    }
    // A camera JPEG of the test data, copied.
    std::string Camera(const std::string& sample, const std::string& name)
    {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(kSamples + sample, path, fs::copy_options::overwrite_existing);
        return path;
    }
    // A profile stored in the wizard's profile folder.
    void StoreProfile(const std::string& name, const std::function<void(CBatchProfile&)>& set)
    {
        BatchProfileManager manager(CString(W(profileFolder).c_str()));
        CBatchProfile profile;
        if (set)
            set(profile);
        ASSERT_TRUE(manager.SaveProfile(&profile, BatchProfileManager::MakeProfileFileName(CString(W(name).c_str()))));
    }
    BatchContextOptions Options()
    {
        BatchContextOptions o;
        o.host = &host;
        o.data = &data;
        o.engine = engineOptions;
        o.profileFolder = CString(W(profileFolder).c_str());
        return o;
    }
    // Runs the wizard on the files with the steps; true when every step ran.
    bool RunWizard(CBatchProcessWizard& wizard, CDirRefTable& files, std::vector<WizardScript::Step> steps)
    {
        WizardScript script(std::move(steps));
        if (scriptLetsInputThrough)
            script.LetTimersRun();
        wizard.Run(Options(), &files);
        return script.Finished() && !script.GaveUp();
    }
    // While a step waits the script keeps a message posted, and posted
    // messages come before the keyboard's and the mouse's: a test that types
    // or clicks through the sheet's own loop turns the script on a timer.
    bool scriptLetsInputThrough = false;
    static CBatchProcessMainPage* Main(CBatchProcessWizard& wizard)
    {
        return dynamic_cast<CBatchProcessMainPage*>(wizard.GetWizardPage(0));
    }
    // The main page once it has its rows.
    static bool MainReady(CBatchProcessWizard& wizard)
    {
        CBatchProcessMainPage* page = Main(wizard);
        if (!wizard.GetSafeHwnd() || !page || !page->GetSafeHwnd() ||
            page->GetOperationList().GetItemCount() != CBatchProcessMainPage::kRowCount)
            return false;
        // The file list's first idle check finds its first file focused and
        // has the page preview it again (the page previews it from the
        // start). The modal loop idles only when the script leaves it time,
        // so that check could come in the middle of a later step and reload
        // the picture under it (the zoom back at fitting): it is made here.
        if (CBatchProcessFileListDlg* files = page->GetFileList())
            files->CheckCurrentItem();
        return true;
    }
    // A step's wait for what the sheet does on its own (timers, the render
    // thread): the messages pumped until it holds. The script's own ticks
    // keep the queue busy, and timers come only to an idle queue.
    static bool Until(const std::function<bool()>& done) { return win::test::PumpUntil(done, kHangGuardMs); }
    static std::string RowText(CBatchProcessMainPage& page, int row)
    {
        return page.GetOperationList().GetCellText(row, 0).ToUtf8();
    }

    std::string profileFolder;
    BatchEngineOptions engineOptions;
};

// A filter that runs until its progress callback cancels it, or until it is
// let go; it counts the threads inside it and paints its output in the
// grey of its settings' value (the sharpness amount).
class HoldingFilter : public CBatchBaseFilter
{
public:
    int Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                IP_ProgressCallback progress, void* context, CBatchPlusOperation* settings, DirEntryRefCountPtr,
                const CBrowserOptions*) override
    {
        if (input.IsNull())
            return 0;
        const int inside = ++threadsInside;
        maxInside = std::max(maxInside.load(), inside);
        ++calls;
        bool cancelled = false;
        {
            std::unique_lock lock(mutex);
            entered.notify_all();
        }
        // Holds while asked to, answering to the callback.
        for (;;)
        {
            if (progress && !progress(context, 1, 2))
            {
                cancelled = true;
                break;
            }
            std::unique_lock lock(mutex);
            if (!hold)
                break;
            released.wait_for(lock, std::chrono::milliseconds(1));
        }
        if (cancelled && onCancelled)
            onCancelled();
        --threadsInside;
        if (cancelled)
        {
            ++cancels;
            return 0;
        }
        CDIBPtr copy = DuplicatePicture(input);
        const auto* sharp = dynamic_cast<CBatchSharpness*>(settings);
        const int grey = sharp ? std::clamp(*const_cast<CBatchSharpness*>(sharp)->GetAmount(), 0, 255) : 128;
        for (int y = 0; y < copy->GetHeight(); ++y)
            std::memset(copy->GetScanLine(y), grey, static_cast<std::size_t>(copy->GetWidth() * 3));
        lastGrey = grey;
        output = copy;
        ++finished;
        return 1;
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        hold = false;
        released.notify_all();
    }
    std::atomic<int> threadsInside{0}, maxInside{0}, calls{0}, cancels{0}, finished{0}, lastGrey{-1};
    std::mutex mutex;
    std::condition_variable entered, released;
    bool hold = true;
    // Called on the render thread when the callback cancelled a render.
    std::function<void()> onCancelled;
};

// A filter that notes what it is given (the input's size, the scale) and
// copies its input; view-dependent when asked.
class RecordingFilter : public CBatchBaseFilter
{
public:
    explicit RecordingFilter(int viewDependent = 0) : viewDependent(viewDependent) {}
    int IsViewDependent() const override { return viewDependent; }
    int Process(const CDIBPtr& input, CDIBPtr& output, int num, int den, const void*, int, int, const SIZE*,
                IP_ProgressCallback, void*, CBatchPlusOperation*, DirEntryRefCountPtr,
                const CBrowserOptions*) override
    {
        if (input.IsNull())
            return 0;
        std::lock_guard lock(mutex);
        calls.push_back({input->GetWidth(), input->GetHeight(), num, den});
        output = DuplicatePicture(input);
        return 1;
    }
    struct Call
    {
        int width, height, num, den;
    };
    std::vector<Call> Calls()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
    int viewDependent;
    std::mutex mutex;
    std::vector<Call> calls;
};


// The engine's filter that hands everything to a filter the test keeps (the
// engine deletes its own filters with the wizard's context).
class ForwardingFilter : public CBatchBaseFilter
{
public:
    explicit ForwardingFilter(CBatchBaseFilter* to) : to(to) {}
    int IsViewDependent() const override { return to->IsViewDependent(); }
    int Process(const CDIBPtr& input, CDIBPtr& output, int num, int den, const void* region, int fullWidth,
                int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress, void* context,
                CBatchPlusOperation* settings, DirEntryRefCountPtr entry, const CBrowserOptions* options) override
    {
        return to->Process(input, output, num, den, region, fullWidth, fullHeight, maxSize, progress, context, settings,
                           entry, options);
    }
    SIZE MapSize(int width, int height, const CBatchPlusOperation* settings) const override
    {
        return to->MapSize(width, height, settings);
    }

private:
    CBatchBaseFilter* to;
};
} // namespace wizardtest
