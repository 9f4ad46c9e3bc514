#include "Products/Lumio/edit/tools/ToolPaint.h"

#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/LayerModel.h"

#include "Common/imaging/DIBFactory.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cstring>

void PaintViewOffscreen(HWND view, const std::function<void(HDC dc, const RECT& client)>& paint)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view, &ps);
    if (paint)
    {
        RECT client{};
        GetClientRect(view, &client);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap =
            CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
        HGDIOBJ old = SelectObject(mem, bitmap);
        paint(mem, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
    EndPaint(view, &ps);
}

bool MakeInvisibleLayerImages(int width, int height, CDIBPtr* picture, CDIBPtr* mask)
{
    *picture = *mask = CDIBPtr();
    if (width <= 0 || height <= 0)
        return false;
    CDIBPtr black;
    {
        CDIBFactoryLock factory;
        black = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    }
    CDIBContext clear(width, height, /*grey=*/true);
    if (black.IsNull() || clear.GetImage().IsNull())
        return false;
    std::memset(black->GetBits(), 0, black->GetImageSize());
    *picture = black;
    *mask = clear.GetImage();
    return true;
}

void LeaveLayerStack(CEditDIBView* view, CLayer* layer)
{
    if (!view)
        return;
    if (IEditEngine* engine = view->GetEditMgr())
    {
        engine->DropLayerStack();
        return;
    }
    if (CLayerManager* manager = view->GetLayerManager(); manager && layer)
        for (int i = 0; i < manager->GetLayerCount(); ++i)
            if (manager->GetLayer(i) == layer)
            {
                manager->RemoveLayer(layer);
                return;
            }
}
