#include "Platform/mfc/Object.h"
#include "ObjectTestClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace object_test {

TEST(ARuntimeClass, knowsItsNameAndAncestry)
{
    CCircleShape circle;
    const CObject& asObject = circle;
    EXPECT_STREQ(asObject.GetRuntimeClass()->m_lpszClassName, "CCircleShape");
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CCircleShape)));
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(asObject.IsKindOf(RUNTIME_CLASS(CPlainNote)));
    EXPECT_FALSE(asObject.IsKindOf(nullptr));
    EXPECT_TRUE(RUNTIME_CLASS(CCircleShape)->IsDerivedFrom(RUNTIME_CLASS(CTestShape)));
    EXPECT_FALSE(RUNTIME_CLASS(CTestShape)->IsDerivedFrom(RUNTIME_CLASS(CCircleShape)));
    EXPECT_TRUE(circle.IsSerializable());
    CPlainNote note;
    EXPECT_FALSE(note.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CCircleShape)->m_wSchema, 2u);
}

TEST(ARuntimeClass, createsObjectsOnlyWhereDeclared)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircleShape)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircleShape)));
    EXPECT_EQ(RUNTIME_CLASS(CPlainNote)->CreateObject(), nullptr); // dynamic only
    std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject(u"CTestShape"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetRuntimeClass(), RUNTIME_CLASS(CTestShape));
    EXPECT_EQ(CRuntimeClass::FromName("CCircleShape"), RUNTIME_CLASS(CCircleShape));
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CPlainNote"), nullptr); // not creatable, not listed
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
}

TEST(AnException, isThrownAsAPointerAndDeletesItself)
{
    bool caught = false;
    try
    {
        AfxThrowInvalidArgException();
    }
    catch (CException* e)
    {
        caught = true;
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
        WCHAR text[64];
        EXPECT_TRUE(e->GetErrorMessage(text, 64));
        EXPECT_NE(text[0], 0);
        WCHAR tiny[4];
        EXPECT_TRUE(e->GetErrorMessage(tiny, 4));
        EXPECT_EQ(tiny[3], 0); // cut and terminated
        e->Delete();
    }
    EXPECT_TRUE(caught);

    CMemoryException onStack;
    onStack.m_bAutoDelete = FALSE;
    onStack.Delete(); // left alone: not made with new
    EXPECT_TRUE(onStack.IsKindOf(RUNTIME_CLASS(CSimpleException)));
    CException plain;
    WCHAR text[8] = u"junk";
    EXPECT_FALSE(plain.GetErrorMessage(text, 8));
    EXPECT_EQ(text[0], 0);
}

TEST(AnException, isCaughtThroughTheOldMacros)
{
    int reached = 0;
    TRY
    {
        AfxThrowNotSupportedException();
    }
    CATCH(CMemoryException, e)
    {
        reached = 1;
        e->Delete();
    }
    AND_CATCH(CNotSupportedException, e)
    {
        reached = 2;
        e->Delete();
    }
    END_CATCH
    EXPECT_EQ(reached, 2);
}

} // namespace object_test
