#include "Common/foundation/LinkedList.h"
#include "Platform/win32/Types.h"

#include <gtest/gtest.h>

#include <vector>

namespace linked_list_test {

namespace
{
template <class T> std::vector<T> Elements(const LinkedList<T>& list)
{
    std::vector<T> out;
    for (auto* node = list.GetHead(); node; node = LinkedList<T>::GetNext(node))
        out.push_back(node->GetElement());
    return out;
}
} // namespace

TEST(ALinkedList, keepsElementsInOrderOfAddition)
{
    LinkedList<DWORD> list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    for (DWORD v : {3u, 1u, 2u})
        EXPECT_EQ(list.AddTail(v), 1);
    EXPECT_EQ(Elements(list), (std::vector<DWORD>{3, 1, 2}));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(LinkedList<DWORD>::GetNext(list.GetTail()), nullptr);
    EXPECT_EQ(LinkedList<DWORD>::GetNext(nullptr), nullptr);
}

TEST(ALinkedList, removesOnlyTheFirstOfTwoEqualElements)
{
    int a = 0, b = 0;
    LinkedList<int*> list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&a);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(Elements(list), (std::vector<int*>{&b, &a}));
    int c = 0;
    EXPECT_EQ(list.Remove(&c), 0);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(ALinkedList, answersNoneFromBothEndsWhenEmpty)
{
    LinkedList<int*> list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.RemoveNode(nullptr), 0);
}

TEST(ALinkedList, takesFromEitherEndAndFromTheMiddle)
{
    LinkedList<DWORD> list;
    for (DWORD v = 1; v <= 5; ++v)
        list.AddTail(v);
    EXPECT_EQ(list.RemoveHead(), 1u);
    EXPECT_EQ(list.RemoveTail(), 5u);
    auto* middle = LinkedList<DWORD>::GetNext(list.GetHead());
    EXPECT_EQ(list.RemoveNode(middle), 1);
    EXPECT_EQ(Elements(list), (std::vector<DWORD>{2, 4}));
    EXPECT_EQ(list.GetTail()->GetElement(), 4u);
    EXPECT_EQ(LinkedList<DWORD>::GetPrevious(list.GetTail()), list.GetHead());
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    list.AddTail(9);
    EXPECT_EQ(Elements(list), (std::vector<DWORD>{9}));
}

} // namespace linked_list_test
