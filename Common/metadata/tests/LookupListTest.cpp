// Lookup lists: the searches of a field, and searches while other threads
// add items (run under ThreadSanitizer in the tsan build).
#include "Common/metadata/MetadataField.h"
#include "MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace lookup_list_test {

namespace
{
std::unique_ptr<MetadataField> ListField(int type)
{
    auto f = std::make_unique<MetadataField>(22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    f->SetDataType(type);
    f->SetLookupId(9, 0);
    return f;
}
} // namespace

TEST(ALookupListField, findsTheFirstOfEqualTextsWithCase)
{
    auto f = ListField(MetadataMultiStringList);
    ASSERT_TRUE(f->AddLookupItem(Item(1, 9, "abc", u"ABC")));
    ASSERT_TRUE(f->AddLookupItem(Item(2, 9, "abc", u"ABC")));
    EXPECT_FALSE(f->AddLookupItem(Item(2, 9, "other", u"other"))) << "an item ID already there";
    EXPECT_FALSE(f->AddLookupItem(Item(0, 9, "zero", u"zero"))) << "item ID 0";
    const CMetaLookupItemRec* found = nullptr;
    ASSERT_TRUE(f->FindLookupValue(&found, u"ABC"));
    EXPECT_EQ(found->itemId, 1);
    ASSERT_TRUE(f->FindLookupKey(&found, u"abc"));
    EXPECT_EQ(found->itemId, 1);
    EXPECT_FALSE(f->FindLookupValue(&found, u"abc"));
    EXPECT_EQ(found, nullptr);
    ASSERT_TRUE(f->FindLookupItem(&found, 2, 0));
    EXPECT_EQ(found->itemId, 2);
    EXPECT_FALSE(f->FindLookupItem(&found, 3, 0));

    auto single = ListField(MetadataSingleLookupList);
    ASSERT_NE(single->GetLookupList(), nullptr) << "a single list gets its list";
    EXPECT_FALSE(single->AddLookupItem(Item(1, 9, "a", u"a"))) << "but takes no new items";
    auto text = ListField(MetadataString);
    EXPECT_EQ(text->GetLookupList(), nullptr);
    EXPECT_FALSE(text->FindLookupValue(&found, u"ABC"));
}

TEST(ALookupListField, setsTextLimitsAndEditorsWithItsType)
{
    auto f = std::make_unique<MetadataField>(76, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(f->GetTextLimit(), 0);
    EXPECT_EQ(f->GetDataType(), MetadataString);
    f->SetDataType(MetadataInteger);
    EXPECT_EQ(f->GetEditorKind(), 3) << "no other type resets the editor";
    f->SetDataType(MetadataMemo);
    EXPECT_EQ(f->GetTextLimit(), 80);
    f->SetDataType(MetadataDateTime);
    EXPECT_EQ(f->GetEditorKind(), EditorDateTime);
    int tag = 0;
    EXPECT_EQ(f->GetTag(&tag), 76);
    EXPECT_EQ(tag, 76);
}

TEST(ALookupListField, answersSearchesWhileOtherThreadsAddItems)
{
    auto f = ListField(MetadataMultiStringList);
    constexpr int kSearchers = 8, kAdders = 2, kPerAdder = 300;
    for (int i = 1; i <= 50; ++i)
        f->AddLookupItem(Item(i, 9, "k" + std::to_string(i), W("v" + std::to_string(i)).c_str()));
    std::atomic<int> addersDone{0};
    std::atomic<long> found{0};
    std::vector<std::thread> threads;
    for (int a = 0; a < kAdders; ++a)
        threads.emplace_back(
            [&, a]
            {
                for (int i = 0; i < kPerAdder; ++i)
                {
                    const int id = 1000 + a * kPerAdder + i;
                    f->AddLookupItem(
                        Item(id, 9, "k" + std::to_string(id), W("v" + std::to_string(id)).c_str()));
                }
                ++addersDone;
            });
    for (int s = 0; s < kSearchers; ++s)
        threads.emplace_back(
            [&, s]
            {
                // Search until both adders are through, then once more.
                bool last = false;
                while (!last)
                {
                    last = addersDone.load() == kAdders;
                    for (int i = 1; i <= 50; i += 7)
                    {
                        const CMetaLookupItemRec* item = nullptr;
                        const std::string key = "k" + std::to_string(i);
                        if (f->FindLookupKey(&item, W(key).c_str()) && item->itemId == i &&
                            f->FindLookupValue(&item, W("v" + std::to_string(i)).c_str()) && item->key == key)
                            ++found;
                    }
                    const CMetaLookupItemRec* late = nullptr;
                    const int id = 1000 + (s % kAdders) * kPerAdder + kPerAdder - 1;
                    if (last)
                    {
                        EXPECT_TRUE(f->FindLookupValue(&late, W("v" + std::to_string(id)).c_str()));
                    }
                    else if (f->FindLookupValue(&late, W("v" + std::to_string(id)).c_str()))
                    {
                        EXPECT_EQ(late->itemId, id) << "an item is seen whole or not at all";
                    }
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(f->GetLookupList()->GetCount(), 50 + kAdders * kPerAdder);
    EXPECT_GE(found.load(), kSearchers * 8);
}

} // namespace lookup_list_test
