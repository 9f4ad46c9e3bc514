#include "Products/Lumio/browse/TocPane.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DpiHelper.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/SelectiveBrowsingInfoPane.h"
#include "Products/Lumio/browse/WrapperWnd.h"

#include <algorithm>

namespace
{
constexpr const WCHAR* kPaneClass = u"LumioTocPane";
} // namespace

CAFLTOCPane::CAFLTOCPane(CWnd* frame, CWrapperWnd* owner, HWND listWindow)
    : CWrapperSidePane(WrapperSidePaneOptions{.frame = frame,
                                              .wrapper = owner,
                                              .widthValue = kWidthValue,
                                              .autoHideValue = kAutoHideValue,
                                              .headerTitle = kHeaderTitle,
                                              .tableOfContents = 1,
                                              .className = kPaneClass,
                                              .windowName = u"AFLTOCPane"}),
      list(listWindow)
{
}

CAFLTOCPane::~CAFLTOCPane()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CAFLTOCPane::Create(CWnd* parent, UINT id) { return CWrapperSidePane::Create(parent, id); }

void CAFLTOCPane::CreateBody()
{
    toc = std::make_unique<CTOCWnd>(list);
    if (!toc->CreateChild(this, kTocId, CRect(0, 0, 10, 10)))
        toc.reset();
}

void CAFLTOCPane::DestroyBody()
{
    if (toc && toc->GetSafeHwnd())
        toc->DestroyWindow();
    toc.reset();
}

HWND CAFLTOCPane::GetBody() const { return toc ? toc->GetSafeHwnd() : nullptr; }

void CAFLTOCPane::ApplyBodyColours()
{
    if (!toc || !toc->GetSafeHwnd())
        return;
    toc->SetBackColor(GetSchemeColor<74>());
    toc->SetTextColor(GetSchemeColor<75>());
    toc->SetHotColor(GetSchemeColor<76>());
    toc->SetBandColor(GetSchemeColor<77>());
    toc->SetButtonColors(GetSchemeColor<79>(), GetSchemeColor<80>(), GetSchemeColor<81>(), GetSchemeColor<82>(),
                         GetSchemeColor<83>(), GetSchemeColor<84>());
    toc->Invalidate();
}

void CAFLTOCPane::GetSlideArea(CRect& area)
{
    if (wrapper && wrapper->GetSafeHwnd())
        wrapper->GetListArea(area);
}

void CAFLTOCPane::SetGroups(const std::vector<Group>& groups)
{
    if (!toc || !toc->GetList())
        return;
    CTOCListBox* entries = toc->GetList();
    entries->ResetContent();
    entries->SetItemCapacity(static_cast<int>(groups.size()));
    for (const Group& g : groups)
        entries->AddItem(TOCItem_Tag{g.firstRow, g.items}, g.name);
    RelayoutTOC();
    entries->UpdateArrows();
    hasGroups = true;
}

void CAFLTOCPane::SetVisibleGroups(int first, int firstQuarter, int last, int lastQuarter)
{
    if (!toc || !toc->GetList())
        return;
    toc->GetList()->SetRange(first, firstQuarter, last, lastQuarter);
    toc->GetList()->UpdateArrows();
}

void CAFLTOCPane::Reset()
{
    if (toc && toc->GetList())
        toc->GetList()->ResetContent();
    hasGroups = false;
}

void CAFLTOCPane::RelayoutTOC()
{
    if (!toc || !toc->GetSafeHwnd())
        return;
    CRect client;
    toc->GetClientRect(&client);
    toc->Layout(client.Width(), client.Height());
}

int CAFLTOCPane::GetDragMinOffset() { return wrapper ? wrapper->GetSelectiveBrowsingPaneWidth() : 0; }
