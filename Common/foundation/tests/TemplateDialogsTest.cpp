#include "Common/foundation/TemplateDialogs.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::u16string GuiFace()
{
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font.lfFaceName;
}

int initialised = 0;
INT_PTR EndAtOnce(HWND dialog, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        ++initialised;
        EndDialog(dialog, lParam + 1);
        return TRUE;
    }
    return FALSE;
}
} // namespace

TEST(TemplateFonts, followTheSystemOnlyWhereTheyShould)
{
    struct Case
    {
        std::u16string face;
        WORD points;
        bool doubleByte;
        bool becomesSystemFont;
        WORD keptPoints; // when the size is kept
    };
    const Case cases[] = {
        {u"MS Shell Dlg", 8, false, false, 8}, // no double-byte system: kept
        {u"MS Shell Dlg", 8, true, true, 0},   // 8 becomes the font's own size
        {u"MS Shell Dlg", 11, true, true, 11},
        {u"Tahoma", 8, true, false, 8},
        {u"", 0, false, true, 0}, // no font: the system font at its own size
    };
    for (const auto& c : cases)
    {
        win::DialogTemplate t;
        t.fontFace = c.face;
        t.fontPoints = c.points;
        AdjustTemplateFont(t, c.doubleByte);
        SCOPED_TRACE(std::string(c.face.begin(), c.face.end()) + " " + std::to_string(c.points));
        EXPECT_EQ(t.fontFace, c.becomesSystemFont ? GuiFace() : c.face);
        if (c.keptPoints)
            EXPECT_EQ(t.fontPoints, c.keptPoints);
        else
            EXPECT_GT(t.fontPoints, 0); // the font's own size, never 0
    }
}

TEST(TemplateDialogs, runModallyAndAnswerMinusOneForAMissingTemplate)
{
    win::test::InitGui();
    fs::path dir = fs::temp_directory_path() / ("tdlg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "d.lrc") << "dialog 114 0 0 120 60 caption \"Rename\" font 8 \"MS Shell Dlg\" "
                                    "style DS_MODALFRAME|WS_CAPTION\n"
                                    "  control 1 \"Button\" \"OK\" 60 40 50 14 style BS_DEFPUSHBUTTON\nend\n";
    std::string error;
    auto data = win::CompileResourceFile((dir / "d.lrc").string(), error);
    ASSERT_EQ(error, "");
    {
        std::ofstream out((dir / "d.lrs").string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    HINSTANCE module = win::LoadResourceModule((dir / "d.lrs").string());
    ASSERT_NE(module, nullptr);

    win::DialogTemplate loaded;
    ASSERT_TRUE(LoadDialogTemplateWithSystemFont(module, MAKEINTRESOURCEW(114), loaded));
    EXPECT_EQ(loaded.caption, u"Rename");
    EXPECT_FALSE(LoadDialogTemplateWithSystemFont(module, MAKEINTRESOURCEW(115), loaded));
    EXPECT_FALSE(LoadDialogTemplateWithSystemFont(nullptr, MAKEINTRESOURCEW(114), loaded));

    initialised = 0;
    EXPECT_EQ(RunDialogFromTemplate(module, MAKEINTRESOURCEW(114), nullptr, EndAtOnce, 41), 42);
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(RunDialogFromTemplate(module, MAKEINTRESOURCEW(115), nullptr, EndAtOnce, 41), -1);
    EXPECT_EQ(initialised, 1); // nothing was shown
    win::FreeResourceModule(module);
    fs::remove_all(dir);
}
