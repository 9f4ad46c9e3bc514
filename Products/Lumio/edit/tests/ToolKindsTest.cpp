// The engine makes the tools of this folder by the kinds the panels ask for.
#include "Products/Lumio/edit/tools/BubbleTextTool.h"
#include "Products/Lumio/edit/tools/CropTool.h"
#include "Products/Lumio/edit/tools/GeometryCropTool.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"

#include "EditEngineSupport.h"
#include "EditTestSupport.h"

namespace tool_kinds_test {
namespace
{
using namespace edittest;

class TheEnginesToolKinds : public EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, 100));
        photo = LoadWithConvert(kLensInfo, folder, "-resize 320x240!");
        ASSERT_FALSE(photo.IsNull());
        viewer.original = photo;
        ASSERT_TRUE(engine.Init({.host = &viewer, .view = &view}));
        engine.SetSource(photo, CDIBPtr());
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        engine.DestroyTool();
        engine.Close(false);
        view.DestroyWindow();
        EditUiTest::TearDown();
    }
    CEditDIBView view;
    CRecordingHost viewer;
    CEditMgr engine;
    CDIBPtr photo;
};

// The watermark, bubble and geometry crop kinds make their tools, the
// view's current tool; the crop tool's kind (one digit apart from the
// geometry crop's) still makes the crop tool.
TEST_F(TheEnginesToolKinds, makeTheWatermarkBubbleAndGeometryCropTools)
{
    struct Case
    {
        const char* what;
        GUID kind;
        bool (*isIt)(CEditViewTool*);
    } cases[] = {
        {"watermark",
         {0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC7, 0x90, 0x0F, 0x4E}},
         [](CEditViewTool* t) { return dynamic_cast<CWatermarkTool*>(t) != nullptr; }},
        {"bubble text",
         {0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC5, 0x93, 0x0F, 0x4D}},
         [](CEditViewTool* t) { return dynamic_cast<CBubbleTextTool*>(t) != nullptr; }},
        {"geometry crop",
         {0x93380FC4, 0x0E51, 0x49DB, {0x9D, 0x5B, 0xBE, 0x6C, 0xE1, 0x81, 0x11, 0x18}},
         [](CEditViewTool* t) { return dynamic_cast<CGeometryCropTool*>(t) != nullptr; }},
        {"crop",
         {0xDD7B12CE, 0xBB99, 0x449C, {0x84, 0x16, 0x78, 0x0F, 0xFA, 0x7F, 0xCA, 0x6A}},
         [](CEditViewTool* t) { return dynamic_cast<CCropTool*>(t) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        engine.CreateTool(c.kind, nullptr);
        CEditViewTool* made = engine.GetTool();
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_TRUE(c.isIt(made)) << c.what;
        EXPECT_EQ(view.GetTool(), made) << c.what;
        win::test::PumpUntilIdle();
    }
    // A layer tool stands on the engine's stack over the picture.
    engine.CreateTool(cases[0].kind, nullptr);
    EXPECT_NE(view.GetLayerManager(), nullptr);
    engine.DestroyTool();
    EXPECT_EQ(view.GetTool(), nullptr);
}
} // namespace
} // namespace tool_kinds_test
