// The browser's answers to the components' requests: which object each
// identifier gives, what it carries, and what it frees.
#include "ShellTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/IDirRefTable.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/RequestObjects.h"

namespace request_test {

using namespace shelltest;

namespace
{
class Requests : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The program's first folder object installs the lock interface
        // handles release under; these entries come without one.
        static CRITICAL_SECTION handleLock;
        static const bool made = (InitializeCriticalSection(&handleLock), true);
        if (made)
            CIDirEntryRefCountPtr::SetLock(&handleLock);
        fs::create_directories(Path("one"));
        Put("one/a.jpg");
        Put("one/b.jpg");
        browser = App().CreateBrowser(W(Path("one")), TRUE);
        ASSERT_NE(browser, nullptr);
    }
    std::vector<int> Tags(RequestObjectBase* answer)
    {
        std::vector<int> out;
        auto* tags = dynamic_cast<RequestObjectMetadataTagList*>(answer);
        if (!tags)
            return out;
        for (POSITION at = tags->list.GetHeadPosition(); at;)
            out.push_back(tags->list.GetNext(at));
        return out;
    }
    CBrowser* browser = nullptr;
    CDataManager dm{u"", 0};
};
} // namespace

TEST_F(Requests, theGuidsAreTheFourRequestsAndOthersGetNothing)
{
    EXPECT_EQ(kRequestPreviewMetadataTags.Data1, 0x2CBA8902u);
    EXPECT_EQ(kRequestSelectedEntries.Data2, 0x5753);
    EXPECT_EQ(kRequestSelectedEntries.Data4[7], 0xEF);
    EXPECT_FALSE(kRequestFocusedEntry == kRequestSelectedEntries);
    GUID unknown = kRequestFocusedEntry;
    unknown.Data4[7] ^= 1;
    EXPECT_EQ(browser->HandleRequest(unknown), nullptr) << "null, not an empty object";
    // The component manager keeps no table for the frame: null.
    EXPECT_EQ(browser->HandleRequest(kRequestComponentTable), nullptr);
}

TEST_F(Requests, theMetadataTagsAreACopyOfTheBrowsersPreviewList)
{
    RequestObjectBase* answer = browser->HandleRequest(kRequestPreviewMetadataTags);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->version, 1);
    const std::vector<int32_t>& defaults = CBrowserOptions::DefaultPhotoInfoTags();
    EXPECT_EQ(Tags(answer), std::vector<int>(defaults.begin(), defaults.end()));
    answer->Release();

    browser->GetOptions()->GetBrowserOptions().Lock()->SetPreviewPhotoInfo({5, 9, 3});
    answer = browser->HandleRequest(kRequestPreviewMetadataTags);
    EXPECT_EQ(Tags(answer), (std::vector<int>{5, 9, 3}));
    // The copy is the asker's: a later change does not reach it.
    browser->GetOptions()->GetBrowserOptions().Lock()->SetPreviewPhotoInfo({1});
    EXPECT_EQ(Tags(answer), (std::vector<int>{5, 9, 3}));
    answer->Release();
}

TEST_F(Requests, theSelectionAndTheFocusedEntry)
{
    // Nothing selected: no table, and a focused-entry answer with no entry.
    EXPECT_EQ(browser->HandleRequest(kRequestSelectedEntries), nullptr);
    RequestObjectBase* focused = browser->HandleRequest(kRequestFocusedEntry);
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(static_cast<RequestObjectIDirEntry*>(focused)->entry.IsNull());
    focused->Release();

    CDirRefTable picked;
    picked.Add(dm.GetDirEntry(W(Path("one/b.jpg")).c_str()));
    picked.Add(dm.GetDirEntry(W(Path("one/a.jpg")).c_str()));
    browser->SelectEntries(picked);
    RequestObjectBase* selected = browser->HandleRequest(kRequestSelectedEntries);
    ASSERT_NE(selected, nullptr);
    IDirRefTable* table = static_cast<RequestObjectIDirRefTable*>(selected)->GetTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetCount(), 2);
    EXPECT_EQ(N(table->At(0)->Get()->GetPath(FALSE).GetText()), Path("one/b.jpg"));
    EXPECT_EQ(N(table->At(1)->Get()->GetPath(FALSE).GetText()), Path("one/a.jpg"));
    selected->Release();

    focused = browser->HandleRequest(kRequestFocusedEntry);
    ASSERT_NE(focused, nullptr);
    const CIDirEntryRefCountPtr& entry = static_cast<RequestObjectIDirEntry*>(focused)->entry;
    ASSERT_FALSE(entry.IsNull());
    EXPECT_EQ(N(entry.Get()->GetPath(FALSE).GetText()), Path("one/b.jpg"));
    focused->Release();
}

TEST_F(Requests, aTableObjectWhoseTableWasNeverSetFreesOnlyItself)
{
    auto* answer = new RequestObjectIDirRefTable;
    EXPECT_EQ(answer->GetTable(), nullptr);
    answer->Release();
    // One that holds a table frees it with itself (the sanitizer builds see a leak otherwise).
    auto* holding = new RequestObjectIDirRefTable;
    holding->SetTable(new CIDirRefTable);
    holding->Release();
}

} // namespace request_test
