// The notification record and the thread manager: a fresh record and the
// dump of action 6; the manager's QuitAll on an empty list, an unknown
// Remove, a detach that ends a waiting QuitAll at its next look (the pause
// between looks made an hour, so only the detach can end it), the list
// empty after a QuitAll whose thread never ends (the pause made nothing),
// and a waiting QuitAll that answers a message another thread sends it.
#include "Products/Lumio/batch/engine/BatchEngineCallbackParam.h"
#include "Products/Lumio/batch/engine/BatchEngineThreadManager.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace batch_engine_threads_test
{
using Manager = CBatchEngineThreadManager;

// The thread registry, as the program starts it (its calls wait until then).
class ThreadRegistry : public ::testing::Environment
{
public:
    void SetUp() override { ThreadLib::Init(0x0409); }
};
const auto* const registry = ::testing::AddGlobalTestEnvironment(new ThreadRegistry);

std::vector<std::string> DumpOf(const CBatchEngineCallbackParam& record)
{
    std::vector<std::string> lines;
    BatchTextHook before = SetBatchDebugHook([&](const CString& line) { lines.push_back(line.ToUtf8()); });
    record.Dump();
    SetBatchDebugHook(before);
    return lines;
}

TEST(ACallbackParam, startsAtProgressZeroOfOneAndNamesItsActionInTheDump)
{
    CBatchEngineCallbackParam record;
    EXPECT_EQ(record.GetProgressNum(), 0);
    EXPECT_EQ(record.GetProgressDen(), 1);
    EXPECT_EQ(record.GetOperationIndex(), -1);
    EXPECT_EQ(record.GetCurrentOperation(), -1);
    EXPECT_EQ(record.GetOperationCount(), 0);
    EXPECT_EQ(record.GetActionId(), 0);
    EXPECT_EQ(record.GetActionName(0).ToUtf8(), "");
    EXPECT_EQ(record.m_actionNames.GetCount(), 19);
    for (int action = 1; action <= 19; ++action)
        EXPECT_FALSE(record.GetActionName(action).IsEmpty()) << action;

    record.SetActionId(CBatchEngineCallbackParam::ID_ABOUT_TO_PROCESS_FILE);
    record.m_nFileCount = 3;
    record.m_nFileIndex = 1;
    record.m_strInFileName = u"/pics/a.png";
    const std::vector<std::string> lines = DumpOf(record);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "[BatchEngineCallbackParam 90] ======================================");
    EXPECT_EQ(lines[1], "Batch Engine Callback Param :");
    EXPECT_EQ(lines[8], "    action id          = 6");
    EXPECT_EQ(lines[9], "    action name        = ID_ABOUT_TO_PROCESS_FILE");
    EXPECT_EQ(lines[10], "    file count         = 3");
    EXPECT_EQ(lines[12], "    in  file name      = /pics/a.png");

    record.SetProgressNum(5);
    record.SetOperationName(u"Crop");
    record.Reset();
    EXPECT_EQ(record.GetProgressNum(), 0);
    EXPECT_EQ(record.GetOperationName().ToUtf8(), "");
    EXPECT_EQ(record.GetActionName(CBatchEngineCallbackParam::ID_ENGINE_STOPPED).ToUtf8(),
              "ID_ENGINE_STOPPED")
        << "the names outlive a reset";
}

TEST(AThreadManager, returnsAtOnceFromQuitAllWhenEmptyAndIgnoresAnUnknownRemove)
{
    Manager::Options options;
    int looks = 0;
    options.onLook = [&](DWORD, int) { ++looks; };
    Manager manager(options);
    manager.QuitAll(/*wait=*/true);
    EXPECT_EQ(looks, 0);

    auto record = std::make_shared<Manager::CQuitThread>();
    manager.Add(record, 41);
    manager.Remove(42);
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(record->GetThreadId(), 41u);
    EXPECT_FALSE(record->IsQuitRequested());
    manager.Remove(41);
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST(AThreadManager, endsAWaitingQuitAllAtItsNextLookOnceTheThreadDetaches)
{
    Manager::Options options;
    options.lookPauseMs = 3600 * 1000; // only a detach ends a pause
    std::promise<void> firstLook;
    std::vector<int> looks;
    options.onLook = [&](DWORD, int look)
    {
        looks.push_back(look);
        if (look == 1)
            firstLook.set_value();
    };
    Manager manager(options);
    auto record = std::make_shared<Manager::CQuitThread>();
    manager.Add(record, 77);
    std::thread quitter([&] { manager.QuitAll(/*wait=*/true); });
    firstLook.get_future().wait();
    EXPECT_TRUE(record->IsQuitRequested());
    EXPECT_EQ(manager.GetCount(), 0) << "taken out of the list before the wait";
    record->Detach();
    quitter.join();
    EXPECT_EQ(looks, std::vector<int>{1}) << "the look after the detach finds the id 0";
    EXPECT_EQ(record->GetThreadId(), 0u);
}

TEST(AThreadManager, forgetsAThreadThatNeverEndsOnceItsLooksRunOut)
{
    Manager::Options options;
    options.lookPauseMs = 0;
    options.lookCount = 3;
    int looks = 0;
    options.onLook = [&](DWORD, int) { ++looks; };
    auto record = std::make_shared<Manager::CQuitThread>();
    {
        Manager manager(options);
        manager.Add(record, 5);
        manager.Add(std::make_shared<Manager::CQuitThread>(), 6);
        manager.QuitAll(/*wait=*/true);
        EXPECT_EQ(manager.GetCount(), 0);
        EXPECT_EQ(looks, 6);
        EXPECT_TRUE(record->IsQuitRequested());
    }
    // The manager is gone: a late detach must not reach it.
    record->Detach();
    EXPECT_EQ(record->GetThreadId(), 0u);
}

// A window of the waiting thread that a worker sends a message to.
LRESULT AnswerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP)
        return 7;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(AThreadManager, answersMessagesSentToItsThreadWhileItWaits)
{
    win::test::InitGui();
    static const ATOM atom = []
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = AnswerProc;
        wc.lpszClassName = u"BatchEngineThreadsAnswer";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    HWND window = CreateWindowExW(0, u"BatchEngineThreadsAnswer", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Manager::Options options;
    options.lookPauseMs = 3600 * 1000;
    Manager manager(options);
    auto record = std::make_shared<Manager::CQuitThread>();
    manager.Add(record, 9);
    LRESULT answer = 0;
    // The worker waits for this thread's window, then ends: the waiting
    // QuitAll must answer it, or neither goes on.
    std::thread worker(
        [&]
        {
            answer = SendMessageW(window, WM_APP, 0, 0);
            record->Detach();
        });
    manager.QuitAll(/*wait=*/true);
    worker.join();
    EXPECT_EQ(answer, 7);
    DestroyWindow(window);
}
} // namespace batch_engine_threads_test
