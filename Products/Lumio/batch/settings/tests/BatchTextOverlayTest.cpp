// The text overlay with its font, its text and box effects and their
// overlay effects: the escaping of the text, the fresh elements against
// golden texts, words in any case, the parts a profile leaves out, the
// debug info each part keeps, the font's defaults by the user's language,
// and round trips through profile files that xmllint accepts.
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchTextOverlayImpl.h"

#include "Common/foundation/LocaleFormat.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace batch_text_overlay_test
{
using namespace batch_settings_files;
using T = CBatchTextOverlayText;

// The user's language for the test's span: LANG alone names it.
class UserLanguage
{
public:
    explicit UserLanguage(const char* lang)
    {
        // The old values are saved before anything is changed. LC_ALL and LC_MESSAGES take
        // precedence over LANG, so they have to be removed for LANG to decide the language. A
        // variable that was not set is not recorded.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* v = std::getenv(name))
                saved.push_back({name, v});
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", lang, 1);
        // Comes after the changes to the environment, so that the regional settings are taken from
        // the new LANG.
        ReloadUserRegionalSettings();
    }
    // LANG is removed first, so if it was not set before, it ends up unset again. LC_ALL and
    // LC_MESSAGES are already gone, and only those that had a value come back. The settings are
    // reloaded last, from the restored environment.
    ~UserLanguage()
    {
        ::unsetenv("LANG");
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
        ReloadUserRegionalSettings();
    }

private:
    // Holds copies, because the text returned by getenv may not survive later changes to the
    // environment.
    std::vector<std::pair<std::string, std::string>> saved;
};

class ATextOverlay : public ProfileWithTextsTest
{
protected:
    // The overlay element of the text read back into a fresh overlay.
    std::unique_ptr<CBatchTextOverlay> ReadBack(const CString& elements)
    {
        // Each call starts from a fresh overlay, so whatever the elements leave out shows its
        // default.
        auto read = std::make_unique<CBatchTextOverlay>();
        CBatchTextOverlayImpl().Read(read.get(), Written(elements, u"TextOverlay"));
        return read;
    }
    // Being a member, it is in force before the test body runs and until it ends. The golden texts
    // depend on it, because a fresh font takes its face and character set from the user's
    // language.
    UserLanguage english{"en_US.UTF-8"};
};

// Works for any kind of effect through its shape, without knowing the fields. The table ends at
// the first entry without a name or after kMaxFields; the limit is tested first, so no entry past
// the end is looked at.
std::string Fields(const CBatchFieldSettings& o)
{
    std::string text;
    for (int i = 0; i < CBatchFieldShape::kMaxFields && o.GetShape().fields[i].name; ++i)
        text += std::to_string(o.GetField(i)) + ",";
    return text;
}
// The switch and the chosen option come first, then the fields of each kind, including the kinds
// that are not chosen.
std::string Fields(const CBatchOverlayEffects& o)
{
    std::string text = std::to_string(o.GetEnabled()) + "/" + std::to_string(o.GetOption()) + ":";
    for (const CBatchFieldSettings* kind : o.Kinds())
        text += Fields(*kind) + " ";
    return text;
}
std::string Fields(const CBatchTextOverlayEffect& o)
{
    return std::to_string(o.GetBlendMode()) + " shadow " + Fields(o.m_shadow) + " bevel " + Fields(o.m_bevel) +
           " effects " + Fields(o.m_effects);
}
// Bold, italic and underline stand together as three digits, so bold with underline is "101". The
// character set is compared too.
std::string Fields(const CBatchFont& o)
{
    return std::to_string(o.GetSize()) + "," + std::to_string(o.GetSizeType()) + "," +
           std::to_string(o.GetOpacity()) + "," + std::to_string(o.GetBold()) + std::to_string(o.GetItalic()) +
           std::to_string(o.GetUnderline()) + "," + std::to_string(o.GetAlignment()) + "," +
           std::to_string(o.GetColor()) + "," + Utf8(o.GetFaceName()) + "," + std::to_string(o.GetCharSet());
}
// The box spread at the end takes part although a profile never carries it, so two texts compare
// equal only if their spreads already agree.
std::string Fields(const T& o)
{
    return Utf8(o.GetText()) + "|" + Fields(o.GetFont()) + "|" + std::to_string(o.GetMarginLeft()) + "," +
           std::to_string(o.GetMarginRight()) + "," + std::to_string(o.GetMarginTop()) + "," +
           std::to_string(o.GetMarginBottom()) + "|" + std::to_string(o.GetAngle()) + "|" +
           std::to_string(o.GetLeftOffset()) + std::to_string(o.GetRightOffset()) + std::to_string(o.GetTopOffset()) +
           std::to_string(o.GetBottomOffset()) + "|" + std::to_string(o.GetLeftValue()) + "," +
           std::to_string(o.GetRightValue()) + "," + std::to_string(o.GetTopValue()) + "," +
           std::to_string(o.GetBottomValue()) + "|" + std::to_string(o.GetBorderEnabled()) + "," +
           std::to_string(o.GetBorderThickness()) + "," + std::to_string(o.GetBorderOpacity()) + "," +
           std::to_string(o.GetBorderColor()) + "|" + std::to_string(o.GetFillEnabled()) + "," +
           std::to_string(o.GetFillOpacity()) + "," + std::to_string(o.GetFillColor()) + "|" +
           std::to_string(o.GetBoxSpreadAcross()) + "," + std::to_string(o.GetBoxSpreadDown());
}
// The activated flag and tab share the first line, and the text starts on the second. The test on
// left-out parts cuts at that first line feed, so this layout has to stay.
std::string Fields(const CBatchTextOverlay& o)
{
    return std::to_string(o.IsActivated()) + " tab " + std::to_string(o.GetTab()) + "\n" + Fields(o.m_text) + "\n" +
           Fields(o.m_textEffects) + "\n" + Fields(o.m_boxEffects);
}

TEST_F(ATextOverlay, isItsGoldenTextFreshWithTheEffectsAtTwentyAndTwentyFourBlanks)
{
    CBatchTextOverlay overlay;
    EXPECT_EQ(Utf8(overlay.m_text.GetText()), "Your text here") << "text 2227";
    EXPECT_EQ(Utf8(overlay.GetXMLString(12)), DataFile("fresh-textoverlay.txt"));
    // The effects element is also compared alone at an indent of 20, against a file of its own.
    EXPECT_EQ(Utf8(CBatchOverlayEffects().GetXMLString(20)), DataFile("fresh-effects-20.txt"));
    const fs::path path = WriteProfile("Fresh.xml", overlay.GetXMLString(12));
    EXPECT_TRUE(XmllintAccepts(path));
    // The two parts have different defaults: the shadow is on for the text and off for the box.
    EXPECT_EQ(overlay.m_textEffects.m_shadow.GetEnabled(), 1);
    EXPECT_EQ(overlay.m_boxEffects.m_shadow.GetEnabled(), 0);
}

TEST_F(ATextOverlay, escapesItsTextSoThatItReadsBackUnchanged)
{
    struct Case
    {
        const char16_t* text;
        const char* written; // the value attribute as the file holds it
    };
    // Two kinds of escaping meet here. Markup characters, quotes, tabs and line ends become XML
    // references; an XML parser would turn a bare tab or line feed in an attribute into a blank.
    // Letters outside ASCII become an equals sign and two hex digits for each UTF-8 byte, so é is
    // written as =C3=A9. The equals sign itself must then be written as =3D, or a text that
    // happens to hold "=41" would be read back as a letter.
    const Case cases[] = {
        {u"a<b", "a&lt;b"},
        {u"R&D", "R&amp;D"},
        {u"say \"hi\"", "say &#34;hi&#34;"},
        {u"two\nlines", "two&#10;lines"},
        {u"caf\u00e9", "caf=C3=A9"},
        {u"a=b", "a=3Db"},
        {u"tab\there\r", "tab&#9;here&#13;"},
        {u"<EXIF:Date> > 5", "&lt;EXIF:Date&gt; &gt; 5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        CBatchTextOverlay overlay;
        overlay.m_text.SetText(CString(c.text));
        const std::string element = Utf8(overlay.GetXMLString(12));
        // Looks for the whole element with its closing quote, so anything left over after the
        // expected value fails as well.
        EXPECT_NE(element.find(std::string("<Text value=\"") + c.written + "\"/>"), std::string::npos) << element;
        const fs::path path = WriteProfile("Escaped.xml", overlay.GetXMLString(12));
        EXPECT_TRUE(XmllintAccepts(path));
        CBatchTextOverlay read;
        CBatchTextOverlayImpl().Read(&read, Element(path, u"TextOverlay"));
        // Compares the UTF-16 text itself, line ends and tab included, with what was set before
        // writing.
        EXPECT_EQ(read.m_text.GetText().str(), std::u16string(c.text));
        EXPECT_EQ(Utf8(read.m_text.GetDebugInfo()), "");
    }
}

TEST_F(ATextOverlay, readsItsWordsInAnyCaseAndAcrossAxesAndNamesWhatItCannotTake)
{
    const std::string text = "VorSystems.Lumio.BatchProcess.TextOverlay.Text";
    const std::string overlayKey = "VorSystems.Lumio.BatchProcess.TextOverlay";
    // Each side covers another case: Left has a good word and value, Right a word of the other
    // axis, Top an unknown word, and Bottom a good word beside a bad value.
    auto read = ReadBack(u"<TextOverlay tab=\"Text Effect\"><Text><Box><Location>"
                         u"<Left offset=\"Percent From Left\" value=\"-3\"/><Right offset=\"pixels from top\"/>"
                         u"<Top offset=\"upwards\"/><Bottom offset=\"PIXELS FROM BOTTOM\" value=\"x\"/>"
                         u"</Location></Box></Text></TextOverlay>\n");
    EXPECT_EQ(read->GetTab(), CBatchTextOverlay::kTabTextEffect);
    EXPECT_EQ(read->m_text.GetLeftOffset(), T::kPercentFromLeft);
    EXPECT_EQ(read->m_text.GetLeftValue(), -3);
    EXPECT_EQ(read->m_text.GetRightOffset(), T::kPixelsFromTop) << "the axis is not checked";
    // "upwards" is no known word, so the fresh setting stays; in the same way the bottom value
    // below stays 1 when "x" is refused.
    EXPECT_EQ(read->m_text.GetTopOffset(), T::kAutomatic);
    EXPECT_EQ(read->m_text.GetBottomOffset(), T::kPixelsFromBottom);
    EXPECT_EQ(read->m_text.GetBottomValue(), 1);
    // The keys give the full path down to the side, and the lines come in reading order, Top
    // before Bottom. They are kept by the text part, so the overlay's own debug info stays empty.
    EXPECT_EQ(Utf8(read->m_text.GetDebugInfo()), "unknown name : " + text + ".Box.Location.Top@offset = upwards\n"
                                                 "invalid value : " + text + ".Box.Location.Bottom@value = x\n");
    EXPECT_EQ(Utf8(read->GetDebugInfo()), "");

    // Two refusals on the overlay itself: "1" is no word for a switch, and "fonts" is not a tab.
    // Both fields keep their defaults and both lines land in the overlay's debug info.
    auto bad = ReadBack(u"<TextOverlay Activated=\"1\" tab=\"fonts\"/>\n");
    EXPECT_EQ(bad->GetTab(), CBatchTextOverlay::kTabText);
    EXPECT_EQ(Utf8(bad->GetDebugInfo()), "invalid value : " + overlayKey + "@Activated = 1\nunknown name : " +
                                             overlayKey + "@tab = fonts\n");
}

TEST_F(ATextOverlay, keepsWhatAProfileLeavesOutAndItsActivatedFlagOnReset)
{
    // The overlay is filled before reading, unlike elsewhere, to show that a part missing from the
    // profile is left alone and not reset.
    CBatchTextOverlay overlay;
    overlay.m_text.SetText(u"kept");
    overlay.m_text.SetMarginLeft(9);
    overlay.m_text.SetFillColor(RGB(1, 2, 3));
    overlay.m_text.GetFont().SetSize(77);
    overlay.m_boxEffects.m_effects.SetOption(CBatchOverlayEffects::kSwirl);
    overlay.m_boxEffects.m_effects.m_swirl.SetStrength(-150);
    const std::string before = Fields(overlay);
    // No Text, and box effects without their Effects.
    CBatchTextOverlayImpl().Read(&overlay, Written(u"<TextOverlay Activated=\"true\"><TextEffects BlendMode=\"Soft "
                                                   u"Light\"/><BoxEffects BlendMode=\"hue\"/></TextOverlay>\n",
                                                   u"TextOverlay"));
    EXPECT_EQ(overlay.IsActivated(), 1);
    EXPECT_EQ(overlay.m_textEffects.GetBlendMode(), CBatchTextOverlayEffect::kSoftLight);
    EXPECT_EQ(overlay.m_boxEffects.GetBlendMode(), CBatchTextOverlayEffect::kHue);
    // Compares only the text part: it starts after the first line feed of the earlier state and is
    // cut to its present length. The first line cannot be compared, because reading turned the
    // activated flag from 0 to 1.
    EXPECT_EQ(Fields(overlay.m_text), before.substr(before.find('\n') + 1, Fields(overlay.m_text).size()));
    EXPECT_EQ(Utf8(overlay.m_text.GetText()), "kept");
    // BoxEffects was read, as its blend mode shows, but it holds no Effects element, so the option
    // and the swirl's strength stay as set above.
    EXPECT_EQ(overlay.m_boxEffects.m_effects.GetOption(), CBatchOverlayEffects::kSwirl);
    EXPECT_EQ(overlay.m_boxEffects.m_effects.m_swirl.GetStrength(), -150);

    // A reset keeps the activated flag and writes the default element again.
    overlay.SetDefaults();
    EXPECT_EQ(overlay.IsActivated(), 1);
    // The effects' reset is their option and switch: each kind keeps its settings.
    EXPECT_EQ(overlay.m_boxEffects.m_effects.GetOption(), CBatchOverlayEffects::kDauber);
    // Still -150, although the reset went through the overlay, the box effects and their effects.
    EXPECT_EQ(overlay.m_boxEffects.m_effects.m_swirl.GetStrength(), -150);
    // The golden text needs the two things that the overlay's reset leaves alone put back by hand:
    // the strength of the swirl and the activated flag.
    overlay.m_boxEffects.m_effects.m_swirl.SetDefaults();
    overlay.SetActivated(0);
    EXPECT_EQ(Utf8(overlay.GetXMLString(12)), DataFile("fresh-textoverlay.txt"));
    EXPECT_EQ(overlay.m_textEffects.m_shadow.GetEnabled(), 1);
    EXPECT_EQ(overlay.m_boxEffects.m_shadow.GetEnabled(), 0);
}

TEST_F(ATextOverlay, carriesEveryFieldThroughAProfileNegativeValuesIncluded)
{
    CBatchTextOverlay overlay;
    overlay.SetActivated(1);
    overlay.SetTab(CBatchTextOverlay::kTabBoxEffect);
    T& t = overlay.m_text;
    // The name, the ampersand, the quotes and the letter outside ASCII all have to be escaped on
    // the way out and restored on the way back.
    t.SetText(u"\u00a9 <File:Name> & \"x\"");
    t.SetMarginLeft(-1);
    t.SetMarginRight(20);
    t.SetMarginTop(0);
    t.SetMarginBottom(7);
    // Seven decimals, one more than a profile keeps, so the value read back is the rounded one,
    // -12.345679.
    t.SetAngle(-12.3456789);
    t.SetLeftOffset(T::kPixelsFromLeft);
    t.SetRightOffset(T::kPixelsFromRight);
    t.SetTopOffset(T::kPercentFromTop);
    t.SetBottomOffset(T::kAutomatic);
    t.SetLeftValue(10);
    t.SetRightValue(-20);
    t.SetTopValue(30);
    t.SetBottomValue(40);
    t.SetBorderEnabled(1);
    t.SetBorderThickness(4);
    t.SetBorderOpacity(55);
    t.SetBorderColor(RGB(9, 8, 7));
    t.SetFillEnabled(1);
    t.SetFillOpacity(0);
    t.SetFillColor(RGB(200, 100, 50));
    CBatchFont& f = t.GetFont();
    f.SetSize(-5);
    f.SetSizeType(CBatchFont::kPixels);
    f.SetOpacity(33);
    f.SetBold(1);
    f.SetUnderline(1);
    f.SetAlignment(CBatchFont::kBottomRight);
    f.SetRed(1);
    f.SetGreen(2);
    f.SetBlue(3);
    f.SetFaceName(u"Sans \"Bold\" <x> & y");
    // The casts give both parts one common pointer type, which the braced list needs.
    for (CBatchTextOverlayEffect* e :
         {static_cast<CBatchTextOverlayEffect*>(&overlay.m_textEffects), static_cast<CBatchTextOverlayEffect*>(&overlay.m_boxEffects)})
    {
        e->SetBlendMode(CBatchTextOverlayEffect::kLuminosity);
        e->m_bevel.SetEnabled(1);
        e->m_bevel.SetAngle(-45);
        e->m_shadow.SetDistance(-6);
        e->m_shadow.SetBlur(0);
        e->m_effects.SetEnabled(1);
        e->m_effects.SetOption(CBatchOverlayEffects::kWeave);
        // Counts down through all the kinds, so each number field gets a value of its own: -100,
        // -101, -102 and so on. Fields swapped within a kind or between two kinds would then
        // differ after reading. A switch gets 1 and uses up no number.
        int value = -100;
        for (CBatchFieldSettings* kind : e->m_effects.Kinds())
            for (int i = 0; i < CBatchFieldShape::kMaxFields && kind->GetShape().fields[i].name; ++i)
                kind->SetField(i, kind->GetShape().fields[i].isSwitch ? 1 : value--);
    }
    overlay.m_boxEffects.m_effects.m_swirl.SetStrength(150); // the two are independent

    const fs::path path = WriteProfile("Overlay.xml", overlay.GetXMLString(12));
    EXPECT_TRUE(XmllintAccepts(path));
    CBatchTextOverlay read;
    read.m_text.SetBoxSpreadAcross(12); // never saved: the object's own stays
    CBatchTextOverlayImpl().Read(&read, Element(path, u"TextOverlay"));
    EXPECT_EQ(read.m_text.GetBoxSpreadAcross(), 12);
    // Sets the spread to the value that the written overlay has had since it was made, because
    // Fields compares it although it is not saved.
    read.m_text.SetBoxSpreadAcross(30);
    // The file is already written, so this changes only the expected side: it gives the original
    // the rounded angle that the read one holds.
    t.SetAngle(-12.345679); // reals to six decimals
    EXPECT_EQ(Fields(read), Fields(overlay));
    EXPECT_EQ(Utf8(read.m_text.GetFont().GetFaceName()), "Sans \"Bold\" <x> & y");
    // Each part keeps its own debug info, so an empty text on the overlay would say nothing about
    // its text, font or effects; they are asked one by one.
    for (const CBatchPlusOperation* part : {static_cast<const CBatchPlusOperation*>(&read),
                                            static_cast<const CBatchPlusOperation*>(&read.m_text),
                                            static_cast<const CBatchPlusOperation*>(&read.m_text.GetFont()),
                                            static_cast<const CBatchPlusOperation*>(&read.m_textEffects.m_effects)})
        EXPECT_EQ(Utf8(part->GetDebugInfo()), "");
}

TEST_F(ATextOverlay, readsItsEffectOptionsInAnyCaseAndReportsABadValueOnItsKind)
{
    const std::string effects = "VorSystems.Lumio.BatchProcess.TextOverlay.TextEffects.Effects";
    struct Case
    {
        const char* option;
        int read;
        bool named; // an "unknown name" line
    };
    // The words match in any case but need their blank: "FURRY EDGES" is 5, while "furryedges" is
    // unknown. "0" is refused too, because the attribute holds a word and not the number. An
    // unknown word leaves the option at 1.
    const Case cases[] = {
        {"Furry Edges", 5, false}, {"FURRY EDGES", 5, false}, {"furryedges", 1, true},
        {"", 1, true},             {"0", 1, true},            {"weave", 11, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        auto read = ReadBack(u"<TextOverlay><TextEffects><Effects option=\"" + CString(c.option) +
                             u"\"/></TextEffects></TextOverlay>\n");
        EXPECT_EQ(read->m_textEffects.m_effects.GetOption(), c.read);
        EXPECT_EQ(Utf8(read->m_textEffects.m_effects.GetDebugInfo()),
                  c.named ? "unknown name : " + effects + "@option = " + c.option + "\n" : "");
    }
    // An option without a word (0, 12) is written empty and reads back as 1.
    for (int option : {0, 12})
    {
        CBatchTextOverlay overlay;
        overlay.m_textEffects.m_effects.SetOption(option);
        // The number itself is not written, so it is lost: the empty word is then read as an
        // unknown name, and its line ends right after the equals sign.
        EXPECT_NE(Utf8(overlay.GetXMLString(12)).find("<Effects enabled=\"false\" option=\"\">"), std::string::npos);
        auto read = ReadBack(overlay.GetXMLString(12));
        EXPECT_EQ(read->m_textEffects.m_effects.GetOption(), 1);
        EXPECT_EQ(Utf8(read->m_textEffects.m_effects.GetDebugInfo()), "unknown name : " + effects + "@option = \n");
    }
    // Values: a sign read, letters after digits refused on the kind itself.
    auto read = ReadBack(u"<TextOverlay><TextEffects><Effects enabled=\"TRUE\"><Blur strength=\"+20\"/>"
                         u"<Swirl strength=\"-5\"/><Spread distance=\"12px\"/><Pixelate square=\"1\"/></Effects>"
                         u"</TextEffects><BoxEffects><Effects enabled=\"yes\"/></BoxEffects></TextOverlay>\n");
    const CBatchOverlayEffects& e = read->m_textEffects.m_effects;
    EXPECT_EQ(e.GetEnabled(), 1);
    EXPECT_EQ(e.m_blur.GetStrength(), 20);
    EXPECT_EQ(e.m_swirl.GetStrength(), -5);
    // "12px" is refused as a whole and not read as 12, so the default of 400 stays.
    EXPECT_EQ(e.m_spread.GetDistance(), 400);
    EXPECT_EQ(Utf8(e.m_spread.GetDebugInfo()), "invalid value : " + effects + ".Spread@distance = 12px\n");
    // Square is a switch, so it takes true or false and refuses "1", just as the activated flags
    // do.
    EXPECT_EQ(Utf8(e.m_pixelate.GetDebugInfo()), "invalid value : " + effects + ".Pixelate@square = 1\n");
    EXPECT_EQ(Utf8(e.GetDebugInfo()), "") << "the kinds keep their own complaints";
    // The same class read under BoxEffects reports with that path, so a line tells which of the
    // two effects it came from.
    EXPECT_EQ(Utf8(read->m_boxEffects.m_effects.GetDebugInfo()),
              "invalid value : VorSystems.Lumio.BatchProcess.TextOverlay.BoxEffects.Effects@enabled = yes\n");

    auto blur = ReadBack(u"<TextOverlay><TextEffects><Effects><Blur strength=\"5x\"/></Effects></TextEffects>"
                         u"</TextOverlay>\n");
    // The refused strength leaves the blur at its default, 20, and the line is kept by the blur,
    // not by the effects that hold it.
    EXPECT_EQ(blur->m_textEffects.m_effects.m_blur.GetStrength(), 20);
    EXPECT_EQ(Utf8(blur->m_textEffects.m_effects.m_blur.GetDebugInfo()),
              "invalid value : " + effects + ".Blur@strength = 5x\n");
    EXPECT_EQ(Utf8(blur->m_textEffects.m_effects.GetDebugInfo()), "");

    // SetDefaults: option and flag only.
    CBatchOverlayEffects reset;
    reset.SetOption(CBatchOverlayEffects::kStripes);
    reset.SetEnabled(1);
    // Changed so that the reset can be seen to pass it by: the option returns to 1 and the switch
    // to 0, but the width stays 70.
    reset.m_stripes.SetWidth(70);
    reset.SetDefaults();
    EXPECT_EQ(reset.GetOption(), 1);
    EXPECT_EQ(reset.GetEnabled(), 0);
    EXPECT_EQ(reset.m_stripes.GetWidth(), 70);
}

TEST_F(ATextOverlay, fontTakesItsFaceAndCharacterSetFromTheUsersLanguage)
{
    struct Case
    {
        const char* lang;
        const char* face;
        int charSet;
    };
    // Only Japanese changes the face. For Chinese the region decides the character set: 134 for
    // CN, but 136 for HK, TW and also SG. The other languages give 1.
    const Case cases[] = {
        {"ja_JP.UTF-8", "MS Gothic", 128}, {"zh_CN.UTF-8", "Arial", 134}, {"zh_HK.UTF-8", "Arial", 136},
        {"zh_TW.UTF-8", "Arial", 136},     {"zh_SG.UTF-8", "Arial", 136},
        {"en_US.UTF-8", "Arial", 1},       {"de_DE.UTF-8", "Arial", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lang);
        // Must be made before the font, which takes its defaults when it is constructed. It ends
        // with each round, which brings back the fixture's English before the next language is
        // set.
        UserLanguage language(c.lang);
        CBatchFont font;
        EXPECT_EQ(Utf8(font.GetFaceName()), c.face);
        EXPECT_EQ(font.GetCharSet(), c.charSet);
        // A font read from a profile keeps the running language's character set.
        CBatchFont read;
        // 7 belongs to none of the languages above, so the value checked below can only have come
        // from SetDefaults.
        read.SetCharSet(7);
        read.SetDefaults();
        EXPECT_EQ(read.GetCharSet(), c.charSet);
    }
}

TEST_F(ATextOverlay, fontGivesDrawTextFlagsAndReadsItsWordsFromTheOneList)
{
    // Indexed by alignment minus 1. The nine places 2 to 10 give DrawText's flags: 0, 1 or 2 for
    // left, centre or right, plus 4 for the middle row and 8 for the bottom row. So 6, the centre,
    // gives 4 + 1 = 5, and 10, bottom right, gives 8 + 2 = 10. The numbers 1, 11 and 12 are no
    // place and give -1.
    const int flags[] = {-1, 0, 1, 2, 4, 5, 6, 8, 9, 10, -1, -1};
    for (int alignment = 1; alignment <= 12; ++alignment)
    {
        CBatchFont font;
        font.SetAlignment(alignment);
        EXPECT_EQ(font.GetDrawTextFormat(), flags[alignment - 1]) << alignment;
    }
    const std::string font = "VorSystems.Lumio.BatchProcess.TextOverlay.Text.Font";
    struct Case
    {
        const char* attributes;
        int alignment, sizeType;
        std::string debugInfo;
    };
    // Alignments and size types are looked up in the same list, and no check is made that a word
    // suits its attribute: "pixels" as an alignment gives 12, and "center" as a size type gives 6.
    // "points" is not in the list, so the size type stays 11 and the word is reported.
    const Case cases[] = {
        {"alignment=\"BOTTOM\"", 9, 11, ""},
        {"alignment=\"middle\" size-type=\"Pixels\"", 5, 12, "unknown name : " + font + "@alignment = middle\n"},
        {"alignment=\"pixels\" size-type=\"center\"", 12, 6, ""},
        {"size-type=\"points\" bold=\"1\"", 6, 11,
         "unknown name : " + font + "@size-type = points\ninvalid value : " + font + "@bold = 1\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // The font is read through the whole overlay, so the keys in its debug info carry the full
        // path from TextOverlay down to Font.
        auto read = ReadBack(u"<TextOverlay><Text><Font " + CString(c.attributes) + u"/></Text></TextOverlay>\n");
        EXPECT_EQ(read->m_text.GetFont().GetAlignment(), c.alignment);
        EXPECT_EQ(read->m_text.GetFont().GetSizeType(), c.sizeType);
        EXPECT_EQ(Utf8(read->m_text.GetFont().GetDebugInfo()), c.debugInfo);
        EXPECT_EQ(Utf8(read->m_text.GetDebugInfo()), "") << "the font keeps its own";
    }
}
} // namespace batch_text_overlay_test
