// The slide-show creator's settings in the registry: the first run's values,
// the SWF settings of which only the save-project byte outlives a run, the
// recent files (ten at most, one spelling of a path, the newest first), the
// lists' stored layout, and a reset that keeps the remembered preferences.
#include "Products/Lumio/slideshow/creator/SlidoraOptions.h"

#include "Common/foundation/PathUtil.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace slidora_options_test
{
// The same key serves for the options objects and for RawValue, which looks at the stored values
// directly. The value names under it start with "Slidora".
constexpr const char16_t* kKey = u"Software\\Vor Systems\\Lumio\\120";

// The tests share one pattern: change an options object, Save it, look at the raw value where the
// layout matters, call Reopen, and load a second object from the same key. Comparing with a second
// object is what proves that the values went through the registry.
class SlidoraOptions : public lumiotest::FreshRegistry
{
protected:
    // The expected default font is asked from the system and not written out, so the test holds
    // whatever the stock font is on the machine.
    static LOGFONTW GuiFont()
    {
        LOGFONTW font{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        return font;
    }
    // Compares every byte, including the part of the face name behind its terminating zero. Fonts
    // compared here should therefore start zeroed, as the tests do with LOGFONTW font{}.
    static bool SameFont(const LOGFONTW& a, const LOGFONTW& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    static std::vector<std::u16string> Strings(const StringTable& table)
    {
        std::vector<std::u16string> out;
        // A null entry becomes an empty string, since a std::u16string must not be built from a
        // null pointer.
        for (int i = 0; i < table.GetCount(); ++i)
            out.emplace_back(table.GetAt(i) ? table.GetAt(i) : u"");
        return out;
    }
    // Builds the expected registry bytes: each string with its own zero, then one more zero for
    // the list. {"a"} gives 61 00 00 00 00 00, and an empty list just 00 00.
    static std::vector<BYTE> Utf16Bytes(const std::vector<std::u16string>& strings)
    {
        std::vector<BYTE> bytes;
        for (const std::u16string& s : strings)
            for (char16_t c : s + u'\0')
            {
                // Low byte first, the order in which UTF-16 text is stored in the registry.
                bytes.push_back(BYTE(c & 0xFF));
                bytes.push_back(BYTE(c >> 8));
            }
        bytes.push_back(0);
        bytes.push_back(0);
        return bytes;
    }
};

TEST_F(SlidoraOptions, firstRunValuesAreTheDefaults)
{
    // The key holds no values yet, so every getter has to answer its built-in default.
    CSlidoraOptions options(kKey);
    struct Value
    {
        const char* name;
        // Wide enough for the flags, numbers, enumeration values and unsigned colours, so that one
        // table can hold them all without a sign problem in the comparison.
        long long value, expected;
    };
    const Value values[] = {
        {"Warn", options.GetWarn(), 0},
        {"SaveProject", options.GetSaveProject(), 1},
        {"BGColor", options.GetBGColor(), 0},
        {"Delay", options.GetDelay(), 3},
        {"AutoAdvance", options.GetAutoAdvance(), 1},
        {"PlayExif", options.GetPlayExif(), 0},
        {"StretchImages", options.GetStretchImages(), 0},
        {"StretchVideo", options.GetStretchVideo(), 0},
        {"CacheSize", options.GetCacheSize(), 5},
        {"AutoHide", options.GetAutoHide(), 1},
        {"Direction", options.GetDirection(), 0},
        {"Repeat", options.GetRepeat(), 1},
        {"AudioMode", options.GetAudioMode(), 0},
        {"OutputSize", options.GetOutputSize(), kOutputAnySize},
        {"ProjectType", options.GetProjectType(), kProjectStandAlone},
        {"ProjectAction", options.GetProjectAction(), 0},
        {"UseHeader", options.GetUseHeader(), 0},
        {"HeaderAlign", options.GetHeaderAlign(), 1},
        {"UseHeaderBG", options.GetUseHeaderBG(), 1},
        {"HeaderBGColor", options.GetHeaderBGColor(), 0},
        {"HeaderFontColor", options.GetHeaderFontColor(), 0xFFFFFF},
        {"UseFooter", options.GetUseFooter(), 0},
        {"FooterAlign", options.GetFooterAlign(), 1},
        {"UseFooterBG", options.GetUseFooterBG(), 1},
        {"FooterFontColor", options.GetFooterFontColor(), 0xFFFFFF},
        {"CaptionAlign", options.GetCaptionAlign(), 1},
        {"UseCaptionBG", options.GetUseCaptionBG(), 1},
        {"CaptionBGColor", options.GetCaptionBGColor(), 0},
        {"CaptionFontColor", options.GetCaptionFontColor(), 0xFFFFFF},
        {"FlashEx TransitionTime", options.GetFlashEx()->transitionTime, 2},
        {"FlashEx DelayTime", options.GetFlashEx()->delayTime, 2},
        {"FlashEx FPS", options.GetFlashEx()->fps, 30},
        {"FlashEx FlashRepeat", options.GetFlashEx()->repeat, 1},
        {"FlashEx GenerateHTML", options.GetFlashEx()->generateHtml, 1},
        {"FlashEx save project", options.GetFlashEx()->saveProject, 1},
        {"FlashEx FlashWidth", options.GetFlashEx()->width, 400},
        {"FlashEx FlashHeight", options.GetFlashEx()->height, 400},
        {"RecentFiles", options.GetRecentFiles().GetCount(), 0},
    };
    // EXPECT_EQ goes on after a mismatch, and the name tells which setting differs; one run lists
    // every wrong default.
    for (const Value& v : values)
        EXPECT_EQ(v.value, v.expected) << v.name;
    EXPECT_TRUE(options.GetHeaderText().empty());
    EXPECT_TRUE(options.GetOutputFolder().empty());
    EXPECT_TRUE(options.GetRecentAudioFolder().empty());
    StringTable audio;
    audio.SetOwnsItems(1);
    options.CopyAudioFilesTo(audio);
    EXPECT_EQ(audio.GetCount(), 0);
    LOGFONTW font{};
    // The three getters have the same signature, so one loop can call them through member
    // pointers. Each fills the structure passed to it.
    for (auto get : {&CSlidoraOptions::GetHeaderFont, &CSlidoraOptions::GetFooterFont, &CSlidoraOptions::GetCaptionFont})
    {
        (options.*get)(font);
        EXPECT_TRUE(SameFont(font, GuiFont()));
    }
    // Destroying them writes nothing.
    EXPECT_EQ(RawValue(kKey, u"SlidoraDelay").first, 0u);
}

// Only the save-project byte of a stored SWF record is taken: the movie's
// settings come from the defaults or a project file.
TEST_F(SlidoraOptions, keepsOnlyTheSaveProjectByteOfTheStoredSwfSettings)
{
    {
        // All three values differ from their defaults (400, 30 and 1), so the reload can show
        // which of them were taken from the record. The block ends this object before the key is
        // opened again.
        CSlidoraOptions options(kKey);
        options.GetFlashEx()->width = 800;
        options.GetFlashEx()->fps = 12;
        options.GetFlashEx()->saveProject = 0;
        options.Save();
    }
    const auto [type, bytes] = RawValue(kKey, u"SlidoraFlashEx");
    EXPECT_EQ(type, DWORD(REG_BINARY));
    // A fatal check, because the bytes are read by offset below. The record's length is part of
    // the stored layout.
    ASSERT_EQ(bytes.size(), 36u);
    // 800 is 0x0320, stored low byte first as 20 03: 0x20 + 0x03 * 256 = 32 + 768. The width is
    // written to the record even though loading ignores it.
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 800); // width at offset 20
    // Offset 17 is the save-project byte, the one that loading takes over.
    EXPECT_EQ(bytes[17], 0);
    Reopen();
    CSlidoraOptions reloaded(kKey);
    // The record holds 800, yet the default comes back. Only the 0 checked last survives the
    // reload.
    EXPECT_EQ(reloaded.GetFlashEx()->width, 400);
    EXPECT_EQ(reloaded.GetFlashEx()->fps, 30);
    EXPECT_EQ(reloaded.GetFlashEx()->saveProject, 0);
}

// Ten recent files at most, the newest first; another spelling of a listed
// path leaves one entry, at the front, spelt as it was added last.
TEST_F(SlidoraOptions, keepsTenRecentFilesNewestFirstInTheirLastSpelling)
{
    std::vector<std::u16string> added;
    {
        CSlidoraOptions options(kKey);
        // Eleven files, one more than the list keeps, so the last addition has to push out the
        // oldest.
        for (int i = 1; i <= 11; ++i)
        {
            added.push_back(u"/home/me/Shows/show" + win32::Utf8ToUtf16(std::to_string(i)) + u".slidora");
            options.AddRecentFile(added.back());
        }
        // Read from the back, the first ten are show11 down to show2, which is the order newest
        // first.
        std::vector<std::u16string> expected(added.rbegin(), added.rbegin() + 10);
        EXPECT_EQ(Strings(options.GetRecentFiles()), expected); // show1 dropped
        // Differs from show5 in letter case only, so it has to count as the same file.
        options.AddRecentFile(u"/HOME/ME/Shows/SHOW5.slidora");
        // Does by hand what the list should do: take out the old spelling, then put the new one in
        // front. The count stays at ten, so show2 remains the last entry and nothing is dropped.
        expected.erase(std::find(expected.begin(), expected.end(), u"/home/me/Shows/show5.slidora"));
        expected.insert(expected.begin(), u"/HOME/ME/Shows/SHOW5.slidora");
        EXPECT_EQ(Strings(options.GetRecentFiles()), expected);
        options.Save();
        const auto [type, bytes] = RawValue(kKey, u"SlidoraRecentFiles");
        EXPECT_EQ(type, DWORD(REG_BINARY));
        // The stored order is the shown order, so loading needs no sorting to have the newest
        // first.
        EXPECT_EQ(bytes, Utf16Bytes(expected));
        Reopen();
        CSlidoraOptions reloaded(kKey);
        EXPECT_EQ(Strings(reloaded.GetRecentFiles()), expected);
    }
}

// The music files as a zero-ended list of strings: an empty list is two
// zero bytes and loads empty; a list comes back in its order.
TEST_F(SlidoraOptions, storesTheMusicFilesAsAZeroEndedList)
{
    {
        CSlidoraOptions options(kKey);
        // Saves without setting anything: the value is written even when there are no music files.
        options.Save();
    }
    EXPECT_EQ(RawValue(kKey, u"SlidoraAudioFiles").second, (std::vector<BYTE>{0, 0}));
    Reopen();
    {
        CSlidoraOptions options(kKey);
        StringTable audio;
        audio.SetOwnsItems(1);
        options.CopyAudioFilesTo(audio);
        // The lone zero that ends the list must not be read as one empty string.
        EXPECT_EQ(audio.GetCount(), 0);
        // The accented letters show that the paths keep characters outside ASCII. The names are
        // also not in alphabetical order, so a sorted list would be noticed.
        const std::vector<std::u16string> music = {u"/home/me/Music/Été.mp3", u"/home/me/Music/b.wav"};
        // The table owns its items and frees them, so each has to be a copy of its own. Pointers
        // into the vector's strings would be freed twice.
        for (const std::u16string& m : music)
            audio.Add(DupStringW(m.c_str()));
        options.SetAudioFiles(audio);
        options.Save();
        EXPECT_EQ(RawValue(kKey, u"SlidoraAudioFiles").second, Utf16Bytes(music));
        Reopen();
        CSlidoraOptions reloaded(kKey);
        StringTable back;
        back.SetOwnsItems(1);
        reloaded.CopyAudioFilesTo(back);
        EXPECT_EQ(Strings(back), music);
    }
}

// A new project resets the show settings but keeps the save-project choice,
// the recent files and folder and the SWF settings.
TEST_F(SlidoraOptions, aResetKeepsTheRememberedPreferences)
{
    // Nothing is saved here: the test is about what a reset does to the object in memory.
    CSlidoraOptions options(kKey);
    // This and the next three settings must survive the reset. Each is moved off its default
    // first, otherwise keeping it could not be told from resetting it.
    options.SetSaveProject(0);
    options.AddRecentFile(u"/home/me/a.slidora");
    options.SetRecentAudioFolder(u"/home/me/Music");
    options.GetFlashEx()->width = 640;
    // From here on come the settings that must go back: the delay from 8 to 3, repeat from 0 to 1,
    // and likewise the header, output size and music files.
    options.SetDelay(8);
    options.SetRepeat(0);
    options.SetUseHeader(1);
    options.SetHeaderText(u"<File:Name>");
    options.SetOutputSize(kOutput1024x768);
    StringTable audio;
    audio.SetOwnsItems(1);
    audio.Add(DupStringW(u"/home/me/Music/a.mp3"));
    options.SetAudioFiles(audio);
    options.ResetToDefaults();
    EXPECT_EQ(options.GetSaveProject(), 0);
    EXPECT_EQ(options.GetRecentFiles().GetCount(), 1);
    EXPECT_EQ(options.GetRecentAudioFolder(), u"/home/me/Music");
    EXPECT_EQ(options.GetFlashEx()->width, 640);
    EXPECT_EQ(options.GetDelay(), 3);
    EXPECT_EQ(options.GetRepeat(), 1);
    EXPECT_EQ(options.GetUseHeader(), 0);
    EXPECT_TRUE(options.GetHeaderText().empty());
    EXPECT_EQ(options.GetOutputSize(), kOutputAnySize);
    // The table was filled with one path above, so a count of 0 also shows that the copy replaces
    // the table's content and does not append to it.
    options.CopyAudioFilesTo(audio);
    EXPECT_EQ(audio.GetCount(), 0);
}

// Every value comes back from the registry as it was saved.
TEST_F(SlidoraOptions, everyValueComesBackAfterASave)
{
    // Starts from the stock font to have a complete structure, then changes two members so that a
    // fallback to the default font would be noticed. A negative height asks for the character
    // height and not the cell height.
    LOGFONTW font = GuiFont();
    font.lfHeight = -30;
    font.lfItalic = 1;
    {
        CSlidoraOptions options(kKey);
        // The numbers and flags set here differ from the first-run values, so a setting that was
        // not stored would come back as its default and fail.
        options.SetWarn(2);
        // Three different bytes, so that an exchange of red and blue on the way would show.
        options.SetBGColor(0x123456);
        options.SetDelay(7);
        options.SetAutoAdvance(0);
        options.SetCacheSize(9);
        options.SetDirection(2);
        options.SetAudioMode(1);
        options.SetOutputSize(kOutput800x600);
        options.SetOutputFolder(u"/home/me/Out");
        options.SetProjectFolder(u"/home/me/Projects");
        options.SetProjectType(kProjectSwf);
        options.SetProjectAction(1);
        options.SetUseFooter(1);
        options.SetFooterAlign(2);
        options.SetFooterText(u"<EXIF:Date>");
        options.SetFooterFont(font);
        options.SetCaptionText(u"caption");
        options.SetCaptionFontColor(0x00FF00);
        // Longer than the 260 characters that are kept; the last check of this test expects the
        // shortened text.
        options.SetRecentAudioFolder(std::u16string(300, u'x'));
        options.Save();
    }
    Reopen();
    CSlidoraOptions o(kKey);
    EXPECT_EQ(o.GetWarn(), 2);
    EXPECT_EQ(o.GetBGColor(), 0x123456u);
    EXPECT_EQ(o.GetDelay(), 7);
    EXPECT_EQ(o.GetAutoAdvance(), 0);
    EXPECT_EQ(o.GetCacheSize(), 9);
    EXPECT_EQ(o.GetDirection(), 2);
    EXPECT_EQ(o.GetAudioMode(), 1);
    EXPECT_EQ(o.GetOutputSize(), kOutput800x600);
    EXPECT_EQ(o.GetOutputFolder(), u"/home/me/Out");
    EXPECT_EQ(o.GetProjectFolder(), u"/home/me/Projects");
    EXPECT_EQ(o.GetProjectType(), kProjectSwf);
    EXPECT_EQ(o.GetProjectAction(), 1);
    EXPECT_EQ(o.GetUseFooter(), 1);
    EXPECT_EQ(o.GetFooterAlign(), 2);
    EXPECT_EQ(o.GetFooterText(), u"<EXIF:Date>");
    // Zeroed before the call, because SameFont compares the whole structure byte by byte.
    LOGFONTW back{};
    o.GetFooterFont(back);
    EXPECT_TRUE(SameFont(back, font));
    EXPECT_EQ(o.GetCaptionText(), u"caption");
    EXPECT_EQ(o.GetCaptionFontColor(), 0x00FF00u);
    // The exception to an unchanged return: of the 300 characters the first 260 remain, the length
    // of MAX_PATH, and 40 are cut. The test sees only the result after the reload, not the step at
    // which the text is shortened.
    EXPECT_EQ(o.GetRecentAudioFolder(), std::u16string(260, u'x'));
}
} // namespace slidora_options_test
