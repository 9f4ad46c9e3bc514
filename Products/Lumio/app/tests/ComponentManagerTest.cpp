// The component manager: the consumers' interfaces and listeners, the
// browsers announcing themselves as the handlers of the components'
// requests (and forgotten when they close), and the frames' entry tables.
#include "ShellTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/IDirRefTable.h"
#include "Products/Lumio/app/ComponentManager.h"
#include "Products/Lumio/app/RequestObjects.h"

namespace component_manager_test {

using namespace shelltest;

namespace
{
// What the listeners were called with, in order.
std::vector<std::pair<std::string, int>> heard;
void ListenerA(const ComponentKey& key, int value)
{
    heard.emplace_back("A " + N(CComponentManager::KeyText(key)), value);
}
void ListenerB(const ComponentKey&, int value) { heard.emplace_back("B", value); }
void ListenerC(const ComponentKey&, int value) { heard.emplace_back("C", value); }

constexpr ComponentKey kFirst{{0x11111111, 0x33332222, 0x77665544, 0xBBAA9988}};
constexpr ComponentKey kSecond{{0x11111111, 0x33332222, 0x77665544, 0xBBAA9989}};

class Consumer : public IComponentConsumer
{
};

class Components : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static CRITICAL_SECTION handleLock;
        static const bool made = (InitializeCriticalSection(&handleLock), true);
        if (made)
            CIDirEntryRefCountPtr::SetLock(&handleLock);
        heard.clear();
        fs::create_directories(Path("one"));
        Put("one/a.jpg");
        Put("one/b.jpg");
    }
    CDataManager dm{u"", 0};
};
} // namespace

TEST_F(Components, aKeysTextIsItsGuidAsMemoryHoldsIt)
{
    EXPECT_EQ(N(CComponentManager::KeyText(kFirst)), "{11111111-2222-3333-4455-66778899AABB}");
    EXPECT_EQ(N(CComponentManager::KeyText(kRequestComponentTable)), "{EA00716E-CFB2-4D24-A3EB-38EF44BFF021}");
    EXPECT_NE(CComponentManager::KeyText(kFirst), CComponentManager::KeyText(kSecond));
}

// Each row: what a consumer does, then what the manager answers for the key.
TEST_F(Components, interfacesAreKeptPerConsumerAndKey)
{
    CComponentManager manager;
    Consumer one, two;
    int a = 0, b = 0;
    struct Step
    {
        const char* what;
        std::function<void()> act;
        void* oneFirst;
        void* oneSecond;
        void* twoFirst;
    };
    const std::vector<Step> steps = {
        {"nothing stored", [] {}, nullptr, nullptr, nullptr},
        {"stored for one key", [&] { manager.RegisterInterface(&one, kFirst, &a); }, &a, nullptr, nullptr},
        {"a later one replaces it", [&] { manager.RegisterInterface(&one, kFirst, &b); }, &b, nullptr, nullptr},
        {"another consumer's own", [&] { manager.RegisterInterface(&two, kFirst, &a); }, &b, nullptr, &a},
        {"another key", [&] { manager.RegisterInterface(&one, kSecond, &a); }, &b, &a, &a},
        {"dropped", [&] { manager.UnregisterInterface(&one, kFirst); }, nullptr, &a, &a},
        {"dropping a missing one", [&] { manager.UnregisterInterface(&one, kFirst); }, nullptr, &a, &a},
    };
    for (const Step& step : steps)
    {
        step.act();
        EXPECT_EQ(manager.GetInterface(&one, kFirst), step.oneFirst) << step.what;
        EXPECT_EQ(manager.GetInterface(&one, kSecond), step.oneSecond) << step.what;
        EXPECT_EQ(manager.GetInterface(&two, kFirst), step.twoFirst) << step.what;
    }
}

TEST_F(Components, listenersAreCalledNewestFirstOncePerKey)
{
    CComponentManager manager;
    Consumer one, two;
    manager.AddListener(&one, kFirst, ListenerA);
    manager.AddListener(&one, kFirst, ListenerB);
    manager.AddListener(&one, kFirst, ListenerA); // already in the list
    manager.AddListener(&one, kFirst, nullptr);
    manager.AddListener(&one, kSecond, ListenerC);
    manager.AddListener(&two, kFirst, ListenerC);
    manager.NotifyListeners(&one, kFirst, 7);
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"B", 7},
                                                               {"A {11111111-2222-3333-4455-66778899AABB}", 7}}));
    heard.clear();
    manager.RemoveListener(&one, kFirst, ListenerB);
    manager.RemoveListener(&one, kFirst, ListenerC); // not in that list
    manager.NotifyListeners(&one, kFirst, -1);
    manager.NotifyListeners(&two, kSecond, 3); // no list
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"A {11111111-2222-3333-4455-66778899AABB}", -1}}));
}

// The browser's consumer operations reach the application's manager with the
// browser as the consumer; the viewer keeps the interface's defaults.
TEST_F(Components, aBrowsersComponentInterfacesGoToTheApplicationsManager)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->GetComponentManager(), App().GetComponentManager());
    int component = 0;
    IBrowser* host = browser;
    host->RegisterComponentInterface(kFirst, &component);
    EXPECT_EQ(host->GetComponentInterface(kFirst), &component);
    EXPECT_EQ(App().GetComponentManager()->GetInterface(browser, kFirst), &component);
    host->AddComponentListener(kFirst, ListenerB);
    host->NotifyComponentListeners(kFirst, 5);
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"B", 5}}));
    host->RemoveComponentListener(kFirst, ListenerB);
    host->NotifyComponentListeners(kFirst, 6);
    EXPECT_EQ(heard.size(), 1u);
    host->UnregisterComponentInterface(kFirst, 0);
    EXPECT_EQ(host->GetComponentInterface(kFirst), nullptr);

    // Closing the browser drops what it left with the manager.
    host->RegisterComponentInterface(kSecond, &component);
    SendMessageW(browser->GetSafeHwnd(), WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(App().GetComponentManager()->GetInterface(host, kSecond), nullptr);
}

TEST_F(Components, theFocusedBrowserAnswersTheRequestsAndAClosedOneNoLonger)
{
    CComponentManager& manager = *App().GetComponentManager();
    EXPECT_EQ(manager.Request(kRequestFocusedEntry), nullptr) << "no browser announced itself";
    CBrowser* first = App().CreateBrowser(W(Path("one")), TRUE);
    CBrowser* second = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    win::test::PumpUntilIdle();
    // The end of the creation announced the metadata tags: the last browser made.
    EXPECT_EQ(manager.GetRequestFrame(kRequestPreviewMetadataTags), static_cast<IBrowser*>(second));

    CDirRefTable picked;
    picked.Add(dm.GetDirEntry(W(Path("one/b.jpg")).c_str()));
    first->SelectEntries(picked);
    for (CBrowser* focused : {first, second, first})
    {
        SetFocus(focused->GetSafeHwnd());
        win::test::PumpUntilIdle();
        for (const GUID& request : {kRequestComponentTable, kRequestFocusedEntry, kRequestSelectedEntries})
            EXPECT_EQ(manager.GetRequestFrame(request), static_cast<IBrowser*>(focused))
                << N(CComponentManager::KeyText(request));
        RequestObjectBase* answer = manager.Request(kRequestSelectedEntries);
        if (focused == first)
        {
            ASSERT_NE(answer, nullptr);
            auto* table = static_cast<RequestObjectIDirRefTable*>(answer)->GetTable();
            ASSERT_EQ(table->GetCount(), 1);
            EXPECT_EQ(N(table->At(0)->Get()->GetPath(FALSE).GetText()), Path("one/b.jpg"));
            answer->Release();
        }
        else
            EXPECT_EQ(answer, nullptr) << "the second browser has nothing selected";
    }

    // The focused browser closes: no request reaches it any more.
    SendMessageW(first->GetSafeHwnd(), WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    for (const GUID& request : {kRequestComponentTable, kRequestFocusedEntry, kRequestSelectedEntries})
        EXPECT_NE(manager.GetRequestFrame(request), static_cast<IBrowser*>(first));
    RequestObjectBase* answer = manager.Request(kRequestSelectedEntries);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(manager.GetRequestFrame(kRequestPreviewMetadataTags), static_cast<IBrowser*>(second));
}

TEST_F(Components, aFramesEntryTableIsHandedOutAsANewCopy)
{
    CBrowser* browser = App().CreateBrowser(W(Path("one")), TRUE);
    CBrowser* other = App().CreateBrowser(W(Path("one")), TRUE);
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(other, nullptr);
    CComponentManager& manager = *App().GetComponentManager();
    auto table = std::make_unique<CIDirRefTable>();
    DirEntryRefCountPtr a = dm.GetDirEntry(W(Path("one/a.jpg")).c_str());
    DirEntryRefCountPtr b = dm.GetDirEntry(W(Path("one/b.jpg")).c_str());
    table->Add(CIDirEntryRefCountPtr(a.Get()));
    table->Add(CIDirEntryRefCountPtr(b.Get()));
    manager.SetEntryTable(browser, std::move(table));

    for (int round = 0; round < 2; ++round)
    {
        RequestObjectBase* answer = browser->HandleRequest(kRequestComponentTable);
        ASSERT_NE(answer, nullptr) << round;
        IDirRefTable* got = static_cast<RequestObjectIDirRefTable*>(answer)->GetTable();
        ASSERT_EQ(got->GetCount(), 2);
        EXPECT_EQ(N(got->At(0)->Get()->GetPath(FALSE).GetText()), Path("one/a.jpg"));
        EXPECT_EQ(N(got->At(1)->Get()->GetPath(FALSE).GetText()), Path("one/b.jpg"));
        // The copy shares the handles' records: the manager's own stay.
        EXPECT_GE(got->At(0)->GetCount(), 2);
        answer->Release();
    }
    EXPECT_EQ(other->HandleRequest(kRequestComponentTable), nullptr) << "no table for the other frame";
    // An empty table drops the frame's.
    manager.SetEntryTable(browser, std::make_unique<CIDirRefTable>());
    EXPECT_EQ(browser->HandleRequest(kRequestComponentTable), nullptr);
    EXPECT_EQ(manager.NewEntryTable(browser), nullptr);
}

} // namespace component_manager_test
