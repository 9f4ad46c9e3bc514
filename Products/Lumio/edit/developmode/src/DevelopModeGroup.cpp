// The DEVELOP group.
#include "Products/Lumio/edit/developmode/DevelopModeGroup.h"
#include "Products/Lumio/edit/panels/ScreenMessage.h"

#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/engine/EditMgr.h"

#include <algorithm>

// Puts the develop page into the engine as a filter: the engine asks for the window, renders and
// parameter text, and this class passes each request to the page it owns. The engine is found by
// casting the filter host and may be null, in which case the page works without one. The engine
// also holds a plain pointer to the page, set at construction and cleared in the destructor.
// RegisterDevelopModeGroup has to run before the engine can make the group by its name.
CDevelopModeGroup::CDevelopModeGroup(IFilterCB* filterHost) : engine(dynamic_cast<CEditMgr*>(filterHost))
{
    host = filterHost;
    page.SetEngine(engine);
    if (engine)
        engine->SetDevelopPage(&page);
}

CDevelopModeGroup::~CDevelopModeGroup()
{
    // The engine's pointer is cleared first, so it cannot reach the page while the window goes.
    if (engine)
        engine->SetDevelopPage(nullptr);
    if (page.m_hWnd)
        page.DestroyWindow();
}

// Null when the engine's active filter is another one.
CDevelopModeGroup* CDevelopModeGroup::FromEngine(CEditMgr& engine)
{
    if (auto* group = dynamic_cast<CDevelopModeGroup*>(engine.GetActiveFilter()))
        return group;
    return nullptr;
}

int CDevelopModeGroup::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kInfoFlags;
    info->renderFlags = kRenderFlags;
    const CString title = DevelopText(CDevelopPage::kTextTitle);
    // At most 255 characters are copied, leaving room for the closing zero.
    const int n = std::min(title.GetLength(), 255);
    std::copy(title.GetString(), title.GetString() + n, info->title);
    info->title[n] = 0;
    return 1;
}

int CDevelopModeGroup::CreateFilterWindow(CWnd* parent, CWnd** window, int create)
{
    if (create && !page.m_hWnd && !page.Create(parent))
        return 0;
    // An existing window is moved to the new parent, not created again.
    if (page.m_hWnd && parent && ::GetParent(page.m_hWnd) != parent->m_hWnd)
        ::SetParent(page.m_hWnd, parent->m_hWnd);
    if (window)
        *window = &page;
    return page.m_hWnd ? 1 : 0;
}

BOOL CDevelopModeGroup::RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT& rect, int scaleNum,
                                      int scaleDen, IP_ProgressCallback, void*, const RenderOptions& options)
{
    CDIBPtr out;
    // The caller's output is written only on success.
    if (!page.RenderFilteredImage(input, out, &rect, scaleNum, scaleDen, options.quality))
        return FALSE;
    *output = out;
    return TRUE;
}

int CDevelopModeGroup::SetParameters(const FilterRecord* record, int)
{
    // An empty parameter text leaves the page's settings alone.
    if (record && !record->parameters.empty())
        page.SetXMLParameterString(record->parameters);
    return 1;
}

int CDevelopModeGroup::GetParameters(FilterRecord* record, int)
{
    if (!record)
        return 0;
    record->parameters = page.GetXMLParameterString();
    record->name = DevelopText(CDevelopPage::kTextTitle).GetString();
    return 1;
}

void CDevelopModeGroup::HideGroup()
{
    // Leaving releases the picture's data and tool while the window is still shown.
    page.Leave();
    if (page.m_hWnd)
        page.ShowWindow(SW_HIDE);
}

void CDevelopModeGroup::ShowGroup()
{
    if (page.m_hWnd)
        page.ShowWindow(SW_SHOW);
    page.Enter();
}

void RegisterDevelopModeGroup()
{
    // The engine's notices (copying, the full-screen preview) in the on-image message.
    constexpr int kEngineMessageId = 27601;
    CEditMgr::SetMessageSink([](HWND parent, const std::u16string& text, double seconds) {
        // An empty text takes the message away; a text without a parent window is dropped.
        if (text.empty())
            CScreenMessageThingee::Dismiss(kEngineMessageId, /*immediately=*/TRUE, /*quickFade=*/FALSE);
        else if (parent)
            CScreenMessageThingee::Show({.id = kEngineMessageId, .parent = parent, .text = text, .seconds = seconds});
    });
    CEditMgr::SetGroupMaker(u"DEVELOP", [](const FilterGroupArguments& arguments) -> IFilterBase* {
        return new CDevelopModeGroup(arguments.engine);
    });
}
