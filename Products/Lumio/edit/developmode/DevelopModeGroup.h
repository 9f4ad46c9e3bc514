// CDevelopModeGroup: the edit engine's "DEVELOP" group, which owns develop mode's
// one page (CDevelopPage) and hands the engine's questions to it: its
// description, the preview render, the settings as text, showing and hiding.
// RegisterDevelopModeGroup makes the engine build it for "DEVELOP"; the
// program calls it once at start.
//
//     RegisterDevelopModeGroup();
//     engine.OpenPanelGroup(u"DEVELOP", -1, 0, 1);  // the engine's develop page from now on
//     CDevelopModeGroup* group = CDevelopModeGroup::FromEngine(engine);
//     group->CreateFilterWindow(panel, &window, 1);  // the page in the panel
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/developmode/DevelopPage.h"
#include "Products/Lumio/edit/engine/FilterBase.h"

class CEditMgr;

class CDevelopModeGroup : public IFilterBase
{
public:
    // The page's description: its flags and render flags, and its title.
    static constexpr UINT kInfoFlags = 0x6800, kRenderFlags = 1735;

    explicit CDevelopModeGroup(IFilterCB* engine);
    ~CDevelopModeGroup() override;

    CDevelopPage& GetPage() { return page; }
    // The open or cached DEVELOP group of an engine, or null.
    static CDevelopModeGroup* FromEngine(CEditMgr& engine);

    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int CreateFilterWindow(CWnd* parent, CWnd** window, int create) override;
    BOOL RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT& rect, int scaleNum, int scaleDen,
                             IP_ProgressCallback progress, void* context, const RenderOptions& options) override;
    int SetParameters(const FilterRecord* record, int variant) override;
    int GetParameters(FilterRecord* record, int variant) override;
    int GetRenderMode() override { return page.GetRenderStatus(); }
    BOOL IsModified() override { return page.HasChanges(); }
    void HideGroup() override;
    void ShowGroup() override;
    int GetGroupKind() override { return kGroupDevelop; }

private:
    CEditMgr* engine = nullptr;
    CDevelopPage page;
};

void RegisterDevelopModeGroup();
