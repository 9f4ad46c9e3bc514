// The view the layer tools' tests share: the camera's photograph enlarged
// four times (408 x 820) at 100 % from its top left, so that client and
// picture points are the same, with a test engine that builds a real layer
// stack on it (the picture as layer 0) when a tool asks.
#pragma once

#include "Products/Lumio/edit/view/LayerStack.h"

#include "EditFakes.h"
#include "ToolTestSupport.h"

#include <functional>

namespace edittest
{
class LayerToolViewTest : public ToolViewTest
{
protected:
    std::string Enlarge() const override { return "-resize 400%"; }
    void SetUp() override
    {
        ToolViewTest::SetUp();
        win::test::UseTestClock();
        const POINT origin{0, 0};
        view.CentreOn(&origin, false);
        engine.working = photo;
        engine.stackView = &view;
        view.SetEditMgr(&engine);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::test::MouseUp(Screen(POINT{0, 0}));
        view.SetTool(nullptr);
        view.SetEditMgr(nullptr);
        engine.stack.Drop();
        ToolViewTest::TearDown();
    }
    POINT Screen(POINT client) const { return win::test::ScreenPoint(view.m_hWnd, client.x, client.y); }
    // Pressed, moved in steps (`each` after every step) and released, as a person drags.
    void Drag(POINT from, POINT to, int steps = 6, const std::function<void()>& each = [] {})
    {
        win::test::AdvanceClock(1000);
        win::test::MouseMove(Screen(from));
        win::test::PumpUntilIdle();
        win::test::MouseDown(Screen(from));
        win::test::PumpUntilIdle();
        for (int i = 1; i <= steps; ++i)
        {
            win::test::MouseMove(
                Screen(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}));
            win::test::PumpUntilIdle();
            each();
        }
        win::test::MouseUp(Screen(to));
        win::test::PumpUntilIdle();
    }
    // The layers' composite at a picture point.
    COLORREF Composite(int x, int y) const { return PixelOf(view.GetLayerManager()->GetComposite(), x, y); }

    FakeEngine engine;
};
} // namespace edittest
