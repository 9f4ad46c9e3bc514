// What the second panel library's tests share: a real engine on an
// offscreen edit view with the panel frame beside it (so a group opened by
// name gets its window and its pages their tool), a viewer stand-in whose
// history steps back to a level, pictures decoded by djpeg, and the
// comparisons with ImageMagick's results.
#pragma once

#include "PanelsTestSupport.h"

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/FilterDlg.h"
#include "Products/Lumio/edit/panels2/GeometryGroups.h"
#include "Products/Lumio/edit/tests/EditEngineSupport.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace panels2test
{
inline const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// The viewer's history as the engine sees it, stepping back to a level as the viewer does.
class CHistoryHost : public edittest::CRecordingHost
{
public:
    void UndoToLevel(int level, int dropRedo) override
    {
        depth = std::max(0, std::min(level, depth));
        if (dropRedo)
        {
            history.resize(size_t(depth));
            descriptions.resize(size_t(depth));
        }
        ++undoToLevelCalls;
    }
    // The viewer's metadata placeholders (pick, the text, expand), when a test gives them.
    int BuildMetadataText(int pick, std::u16string& text, int expand) override
    {
        return metadataText ? metadataText(pick, text, expand) : 0;
    }
    int undoToLevelCalls = 0;
    std::function<int(int, std::u16string&, int)> metadataText;
};

// The panel frame as the edit panel lends it to the engine.
class CFramePanelHost : public IEditPanelHost
{
public:
    explicit CFramePanelHost(CFilterDlg* frame) : frame(frame) {}
    IFilterFrame* GetFilterFrame() override { return frame; }
    void ShowPanel(int which) override { shown = which; }
    void SetImageFormat(int) override {}
    void RefreshUndoRedo() override {}
    CFilterDlg* frame;
    int shown = -1;
};

// A binary PPM (8-bit) as a 24-bit DIB, or empty.
inline CDIBPtr PpmToDib(const std::string& text)
{
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255)
        return CDIBPtr();
    const size_t start = size_t(used) + 1;
    if (text.size() < start + size_t(w) * h * 3)
        return CDIBPtr();
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < h; ++y)
    {
        BYTE* row = picture->GetScanLine(h - 1 - y);
        const char* s = text.data() + start + size_t(y) * w * 3;
        for (int x = 0; x < w; ++x)
        {
            row[3 * x] = BYTE(s[3 * x + 2]);
            row[3 * x + 1] = BYTE(s[3 * x + 1]);
            row[3 * x + 2] = BYTE(s[3 * x]);
        }
    }
    return picture;
}

// What a shell command writes to its standard output.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r"))
    {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        ::pclose(f);
    }
    return out;
}

// The picture a command writes as PPM.
inline CDIBPtr FromPpmCommand(const std::string& command) { return PpmToDib(Output(command)); }

// Whether two pictures hold the same pixels (24 bits); `why` says where not.
inline bool SamePixels(const CDIBPtr& a, const CDIBPtr& b, std::string* why)
{
    if (a.IsNull() || b.IsNull())
        return *why = "an empty picture", false;
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
        return *why = std::to_string(a->GetWidth()) + "x" + std::to_string(a->GetHeight()) + " against " +
                      std::to_string(b->GetWidth()) + "x" + std::to_string(b->GetHeight()),
               false;
    if (a->GetBitCount() != b->GetBitCount())
        return *why = "another depth", false;
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), size_t(a->GetWidth()) * a->GetBitCount() / 8) != 0)
            return *why = "stored row " + std::to_string(y) + " differs", false;
    return true;
}

// The standard decoder and encoder plug-ins in the process's manager, as the
// program finds them beside itself (a suite's SetUpTestSuite; Close in its TearDownTestSuite).
inline void LoadStandardPlugIns()
{
    CPlugInManager& plugIns = GetPlugInManager();
    plugIns.SetProgramFolder(
        win32::Utf8ToUtf16(std::filesystem::path(LUMIO_VORSTD_FILE).parent_path().parent_path().string()).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    plugIns.Initialize(info);
    plugIns.ScanPlugIns(PLUGIN_ALL_KINDS);
}

// A page's parameter text, and a text loaded into it as a preset is.
inline std::u16string Xml(CTabFilterPage& page)
{
    std::u16string out;
    page.GetXMLParameterString(out);
    return out;
}
inline void Load(CTabFilterPage& page, const std::u16string& xml)
{
    const CPreset entry(CWideString(u"x"), CWideString(xml.c_str()));
    page.SetParameters(&entry, 0);
}

// The built-in presets a page offers, by name and text.
struct CollectedPresets : IDefaultConfigListSet
{
    std::vector<std::u16string> names, texts;
    std::vector<unsigned> sizes;
    void AddDefault(const WCHAR* name, unsigned byteLength, const void* data) override
    {
        names.push_back(name);
        texts.push_back(static_cast<const WCHAR*>(data));
        sizes.push_back(byteLength);
    }
};

// The engine on an edit view, the panel frame lent to it, the groups of
// this library registered, and a picture as the source.
class EnginePanelsTest : public panelstest::PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 300}, &host, 100));
        ASSERT_TRUE(frame.Create(kFrameTemplate, &host));
        ::SetWindowPos(frame.m_hWnd, nullptr, 300, 0, 200, 500, SWP_NOZORDER);
        frame.ShowWindow(SW_SHOW);
        RegisterEditPanels2();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        engine.Close(false);
        engine.SetPanelHost(nullptr);
        frame.DestroyWindow();
        view.DestroyWindow();
        for (const char16_t* section : {u"CROP", u"RESIZE", u"BORDERS", u"WATERMARK", u"ROTATE", u"REDEYE", u"BUBBLETEXT", u"COLOR"})
            CEditMgr::SetGroupMaker(section, nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        PanelsTest::TearDown();
    }
    // The engine on `picture`, fitted into the view.
    void Start(const CDIBPtr& picture)
    {
        viewer.original = picture;
        ASSERT_TRUE(engine.Init({.host = &viewer, .view = &view}));
        engine.SetPanelHost(&panelHost);
        frame.SetEngine(&engine);
        engine.SetSource(picture, CDIBPtr());
        win::test::PumpUntilIdle();
    }
    void Open(const char16_t* section, int page = -1)
    {
        engine.ShowFilterGroup(section, page, 0, FALSE);
        win::test::PumpUntilIdle();
    }
    void Send(UINT message, UINT flags, POINT at) { view.SendMessage(message, flags, MAKELPARAM(at.x, at.y)); }
    // A drag with the left button in the view's client pixels.
    void Drag(POINT from, POINT to, int steps = 5)
    {
        Send(WM_MOUSEMOVE, 0, from);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
        for (int i = 1; i <= steps; ++i)
            Send(WM_MOUSEMOVE, MK_LBUTTON,
                 POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        Send(WM_LBUTTONUP, 0, to);
        win::test::PumpUntilIdle();
    }
    POINT ClientOf(int x, int y) const { return view.ImageToClient(POINT{x, y}); }
    // The stored text of a page's parameters, read into a fresh page of the
    // same kind and written again.
    bool PassesXmllint(const std::u16string& xml)
    {
        const std::string file = folder + "/params.xml";
        std::ofstream(file) << win32::Utf16ToUtf8(xml);
        return edittest::Run("xmllint --noout '" + file + "' 2>/dev/null") == 0;
    }
    std::string Picture(const std::string& name) const { return folder + "/" + name; }

    CEditDIBView view;
    CFilterDlg frame;
    CFramePanelHost panelHost{&frame};
    CHistoryHost viewer;
    CEditMgr engine;
    std::vector<std::u16string> boxes;
    int boxAnswer = IDYES;
};
} // namespace panels2test
