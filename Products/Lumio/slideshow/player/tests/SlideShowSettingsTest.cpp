// The slide show's settings in the registry: the first run's values, the
// transitions' list layout (what another reader of the value meets), the
// fonts' 92 bytes, the one value without a section, and the theme and
// effect texts as numbers.
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"
#include "Products/Lumio/slideshow/player/tests/PlayerTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/RegistryTestSupport.h"

#include <cstring>
#include <vector>

namespace slide_show_settings_test
{
using player_test::W;
// The settings objects and the raw reads and writes below share this key, so each side sees what
// the other has stored.
constexpr const char16_t* kKey = u"Software\\Vor Systems\\Lumio\\120";

class SlideShowSettings : public lumiotest::FreshRegistry
{
protected:
    static void SetUpTestSuite() { player_test::LoadProgram(); }
    std::u16string Text(UINT id)
    {
        WCHAR buffer[256] = {};
        const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 256);
        return std::u16string(buffer, n > 0 ? size_t(n) : 0);
    }
    // Gives the type and bytes as they lie in the registry, past the class under test. For a value
    // that does not exist the type is 0, which the first test uses to prove an absence.
    static std::pair<DWORD, std::vector<BYTE>> Raw(const std::u16string& name) { return RawValue(kKey, name); }
    // Plants bytes the class itself would not write. Call it before the CSlideShowOptions that is
    // to meet them is made.
    static void PutRaw(const std::u16string& name, DWORD type, const void* data, DWORD size)
    {
        PutRawValue(kKey, name, type, data, size);
    }
    // All 92 bytes are compared, including those behind the end of the face name, so a font built
    // by hand must start out zeroed.
    static bool SameFont(const LOGFONTW& a, const LOGFONTW& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(SlideShowSettings, firstRunValuesAndWhatTheDestructorStores)
{
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    {
        // The inner block matters: the values are stored when `s` is destroyed at its end, and the
        // raw reads come after that.
        CSlideShowOptions s(kKey, u"SlideShow");
        struct Case
        {
            const char* name;
            int value, expected;
        };
        // The texts, the transitions and the header font do not fit an int and are checked one by
        // one after the loop.
        const Case cases[] = {
            {"Delay", s.GetDelay(), 9},          {"Repeat", s.GetRepeat(), 1},
            {"AutoHide", s.GetAutoHide(), 1},    {"CacheSize", s.GetCacheSize(), 40},
            {"Direction", s.GetDirection(), 0},  {"BGColor", int(s.GetBGColor()), 0},
            {"UseHeader", s.GetUseHeader(), 0},  {"HeaderAlign", s.GetHeaderAlign(), 1},
            {"UseHeaderBG", s.GetUseHeaderBG(), 1}, {"HeaderFontColor", int(s.GetHeaderFontColor()), 0xFFFFFF},
            {"HeaderBGColor", int(s.GetHeaderBGColor()), 0}, {"UseFooter", s.GetUseFooter(), 0},
            {"FooterAlign", s.GetFooterAlign(), 1}, {"NoSel", s.GetNoSel(), 0},
            {"Media", s.GetMedia(), 2},          {"Folder", s.GetFolder(), 3},
            {"MediaFolder", s.GetMediaFolder(), 5}, {"NoSelDontAsk", s.GetNoSelDontAsk(), 1},
            {"MediaDontAsk", s.GetMediaDontAsk(), 1}, {"FolderDontAsk", s.GetFolderDontAsk(), 1},
            {"MediaFolderDontAsk", s.GetMediaFolderDontAsk(), 1},
            {"ShowSlideshowWarning", s.GetShowSlideshowWarning(), 1},
            {"SetAsDefaultScreenSaver", s.GetSetAsDefaultScreenSaver(), 1},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.value, c.expected) << c.name;
        EXPECT_EQ(s.GetTheme(), Text(CSlideShowOptions::kTextDefaultTheme));
        EXPECT_EQ(CSlideShowOptions::DisplayModeOfTheme(s.GetTheme()), 0);
        EXPECT_EQ(s.GetEffect(), u"");
        std::vector<std::u16string> names;
        s.GetTransitions(names);
        EXPECT_EQ(names, std::vector<std::u16string>{Text(CSlideShowOptions::kTextDefaultTransition)});
        // The default transition is one the presenter lists.
        CD3DSlideShow presenter;
        std::vector<std::u16string> offered;
        presenter.GetTransitionNames(offered);
        // Ties the settings' default to the presenter's own list; a default it did not offer would
        // name no transition.
        EXPECT_NE(std::find(offered.begin(), offered.end(), names.front()), offered.end());
        LOGFONTW font{};
        s.GetHeaderFont(font);
        EXPECT_TRUE(SameFont(font, gui));
        // Changed from 9, so that the bytes read below prove that the held value is written and
        // not just the default.
        s.SetDelay(4);
    }
    // Gone out of scope: everything stored, under the section's names.
    EXPECT_EQ(Raw(u"SlideShowDelay").first, DWORD(REG_DWORD));
    // A REG_DWORD lies in memory with its lowest byte first, so 4 is stored as 4, 0, 0, 0.
    EXPECT_EQ(Raw(u"SlideShowDelay").second, (std::vector<BYTE>{4, 0, 0, 0}));
    // A LOGFONTW is five 4-byte numbers, eight single bytes and 32 two-byte characters: 20 + 8 +
    // 64 = 92.
    EXPECT_EQ(Raw(u"SlideShowHeaderFont").second.size(), 92u);
    EXPECT_EQ(Raw(u"SlideShowTransCount").second, (std::vector<BYTE>{1, 0, 0, 0}));
    // The one value without the section.
    EXPECT_EQ(Raw(u"SetAsDefaultScreenSaver").first, DWORD(REG_DWORD));
    EXPECT_EQ(Raw(u"SlideShowSetAsDefaultScreenSaver").first, 0u);
}

TEST_F(SlideShowSettings, transitionsAreAZeroEndedListWithItsEmptyNamesKept)
{
    {
        CSlideShowOptions s(kKey, u"SlideShow");
        // The empty middle name is the hard case. Its zero follows Fade's, which looks just like
        // the end of the list, so a reader that stopped at two zeros would lose Cube. The stored
        // count of 3 tells how far to read.
        s.SetTransitions({u"Fade", u"", u"Cube"});
    }
    const auto [type, bytes] = Raw(u"SlideShowTransitions");
    EXPECT_EQ(type, DWORD(REG_BINARY));
    // 2 + 2 (4 + 1) + 2 (0 + 1) + 2 (4 + 1) bytes: each name and its zero, one more zero.
    const std::u16string expected(u"Fade\0\0Cube\0\0", 12);
    // An ASSERT, because the next line reads 12 two-byte characters from these bytes and must not
    // run past a shorter value.
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), 12), expected);
    {
        CSlideShowOptions s(kKey, u"SlideShow");
        std::vector<std::u16string> names;
        s.GetTransitions(names);
        EXPECT_EQ(names, (std::vector<std::u16string>{u"Fade", u"", u"Cube"}));
        // A count of 0 leaves the old list where it is and reads none.
        s.SetTransitions({});
    }
    EXPECT_EQ(Raw(u"SlideShowTransCount").second, (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(Raw(u"SlideShowTransitions").second.size(), 24u);
    {
        CSlideShowOptions s(kKey, u"SlideShow");
        // The vector starts with a name in it, to show that GetTransitions empties it and does not
        // just add nothing.
        std::vector<std::u16string> names{u"x"};
        s.GetTransitions(names);
        EXPECT_TRUE(names.empty());
    }
    // A list of odd length reads as no names.
    const DWORD two = 2;
    // The count asks for two names, so the empty result must come from the bytes and not from a
    // count of 0.
    PutRaw(u"SlideShowTransCount", REG_DWORD, &two, sizeof two);
    // Eleven bytes are five and a half two-byte characters, though the first eight spell a good
    // name.
    PutRaw(u"SlideShowTransitions", REG_BINARY, "F\0a\0d\0e\0\0\0\0", 11);
    CSlideShowOptions s(kKey, u"SlideShow");
    std::vector<std::u16string> names{u"x"};
    s.GetTransitions(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(SlideShowSettings, aFontOfAnyOtherSizeThanItsOwnGivesTheGuiFont)
{
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    LOGFONTW stored{};
    // The height, weight and face name are set so that this font can be told from the GUI font the
    // other cases fall back to.
    stored.lfHeight = -30;
    stored.lfWeight = 700;
    std::memcpy(stored.lfFaceName, u"DejaVu Serif", sizeof(u"DejaVu Serif"));
    // The first 92 bytes are the valid font and just one zero follows, so nothing but the length
    // can make it be refused.
    std::vector<BYTE> longer(93, 0);
    std::memcpy(longer.data(), &stored, sizeof stored);
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        bool kept;
    };
    const Case cases[] = {
        {"its 92 bytes", std::vector<BYTE>(reinterpret_cast<BYTE*>(&stored), reinterpret_cast<BYTE*>(&stored) + 92),
         true},
        {"93 bytes", longer, false},
        {"shorter", std::vector<BYTE>(reinterpret_cast<BYTE*>(&stored), reinterpret_cast<BYTE*>(&stored) + 40), false},
    };
    for (const Case& c : cases)
    {
        // Written anew for each case and before `s` is made, because the settings of the previous
        // pass store their own footer font when they are destroyed.
        PutRaw(u"NimboFooterFont", REG_BINARY, c.bytes.data(), DWORD(c.bytes.size()));
        CSlideShowOptions s(kKey, u"Nimbo");
        LOGFONTW font{};
        s.GetFooterFont(font);
        // A refused value gives the whole GUI font: even the 40 good bytes of the short case must
        // leave no trace in the result.
        EXPECT_TRUE(SameFont(font, c.kept ? stored : gui)) << c.what;
    }
    // Two sections share nothing (but the screen-saver flag).
    CSlideShowOptions slideShow(kKey, u"SlideShow");
    LOGFONTW font{};
    slideShow.GetFooterFont(font);
    EXPECT_TRUE(SameFont(font, gui));
}

TEST_F(SlideShowSettings, themeAndEffectTextsGiveTheirNumbers)
{
    // Note the themes' order: 21545 is four pictures (3), 21539 the collage (4).
    const std::pair<UINT, int> themes[] = {{1542, 0}, {21537, 1}, {21538, 2}, {21545, 3}, {21539, 4}};
    for (const auto& [text, mode] : themes)
        EXPECT_EQ(CSlideShowOptions::DisplayModeOfTheme(Text(text)), mode) << text;
    // Here the numbers do follow the order of the text ids, unlike the themes above. Text 1542
    // stands for 0 in both tables.
    const std::pair<UINT, int> effects[] = {{1542, 0}, {21540, 1}, {21541, 2}, {21542, 3}, {21543, 4}};
    for (const auto& [text, effect] : effects)
        EXPECT_EQ(CSlideShowOptions::PictureEffectOfText(Text(text)), effect) << text;
    // A text of another language maps to the plain ones.
    EXPECT_EQ(CSlideShowOptions::DisplayModeOfTheme(u"Schwenken und Zoomen"), 0);
    // The empty text is also what GetEffect gives on a first run, so it must map to 0, the plain
    // effect.
    EXPECT_EQ(CSlideShowOptions::PictureEffectOfText(u""), 0);
}
} // namespace slide_show_settings_test
