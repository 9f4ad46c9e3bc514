// What the tool tests share: an edit view in a shown host holding a goexif
// photograph (the camera's JPEG decoded by ImageMagick, upright, optionally
// enlarged), mouse messages to the view, and an observer that keeps every
// notification with a copy of its data.
#pragma once

#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditViewTool.h"

#include "EditTestSupport.h"

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace edittest
{
using Bgr = std::array<BYTE, 3>;
using Fractions = std::array<double, 2>;
using Words = std::array<WORD, 4>;

// Keeps each notification: its code and `bytes` of its data, or for a tool
// whose notes differ in size, the size its code names.
class CNoteLog : public IObserver
{
public:
    struct Note
    {
        int code;
        std::vector<BYTE> data;
        template <class T> T As() const
        {
            T value{};
            std::memcpy(&value, data.data(), std::min(sizeof(T), data.size()));
            return value;
        }
    };
    explicit CNoteLog(size_t dataBytes) : bytes(dataBytes) {}
    explicit CNoteLog(std::map<int, size_t> sizesByCode) : bytes(0), sizes(std::move(sizesByCode)) {}
    void OnNotify(int code, void* data) override
    {
        Note n{code, {}};
        const auto named = sizes.find(code);
        const size_t size = named != sizes.end() ? named->second : bytes;
        if (data && size)
            n.data.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
        notes.push_back(n);
    }
    int Count(int code) const
    {
        int c = 0;
        for (const Note& n : notes)
            c += n.code == code;
        return c;
    }
    std::vector<Note> notes;
    size_t bytes;
    std::map<int, size_t> sizes;
};

class ToolViewTest : public EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, ViewWidth(), ViewHeight()}, &host, 100));
        photo = LoadWithConvert(kLensInfo, folder, "-auto-orient " + Enlarge());
        ASSERT_FALSE(photo.IsNull());
        view.ReplaceImage(photo, true);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        view.SetTool(nullptr);
        view.DestroyWindow();
        EditUiTest::TearDown();
    }
    virtual int ViewWidth() const { return 380; }
    virtual int ViewHeight() const { return 280; }
    // ImageMagick options that enlarge the photograph (none: 102 x 205 upright).
    virtual std::string Enlarge() const { return ""; }
    int HostWidth() const override { return 400; }
    int HostHeight() const override { return 300; }

    void Send(UINT message, UINT flags, int x, int y) { view.SendMessage(message, flags, MAKELPARAM(x, y)); }
    POINT ClientOf(int ix, int iy) const { return view.ImageToClient(POINT{ix, iy}); }

    CEditDIBView view;
    CDIBPtr photo;
};
} // namespace edittest
