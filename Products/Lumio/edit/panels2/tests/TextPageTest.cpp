// The text group through the engine, on goexif's camera JPEG: the face by
// the user's language; the shadow's offsets at light angles 90, 180 and 270
// (truncated toward zero: (-19, 0), not (-20, 0)); the bubble turning the
// other decorations off (and writing them as 0); the pickers following the
// bubble; the swirl's negative range; parameters without "Rect", with stem
// and effect angles; an empty text cannot be applied; the placeholders
// filled in by the host (exiftool's model); applied, the picture equals
// pasting the tool's shadow and text layers directly, and undone it is the
// photograph again; the XML round trip; the page as a picture.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/TextPage.h"
#include "Products/Lumio/edit/tools/BubbleTextTool.h"

#include "Common/imaging/Paste.h"
#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"

namespace text_page_test
{
namespace
{
using namespace panels2test;

// Opens the text group on a camera photograph and works it as a user would, by clicks, list
// choices and slider positions, or by loading XML. Results are read back from the controls, from
// the XML the page writes and from the BubbleTextParams it builds, and in one test from the pixels
// of the applied picture. OpenOn has to run before page() is used, since it sets the group
// pointer. Two tests without the fixture check the free functions for the face and the shadow
// offset.
const std::string kCamera = kSamples + "has-lens-info.jpg";

class TheTextPage : public EnginePanelsTest
{
protected:
    void OpenOn(const CDIBPtr& picture)
    {
        // "[Model]" filled in with the camera's model, as the viewer fills
        // in the properties pane's viewer.
        viewer.metadataText = [this](int pick, std::u16string& text, int expand) {
            // The two requests are separate: a pick replaces the text with the placeholder itself,
            // an expansion puts the model in its place.
            if (pick)
                text = u"[Model]";
            // Each search begins again at the start of the text, so the model must not contain
            // "[Model]" itself. The model is read when the call comes, so a test may set it after
            // OpenOn.
            if (expand)
                for (size_t at; (at = text.find(u"[Model]")) != std::u16string::npos;)
                    text.replace(at, 7, model);
            // Tells the caller whether any text is left: an empty model turns a lone placeholder
            // into an empty text, and the answer is 0.
            return text.empty() ? 0 : 1;
        };
        Start(picture);
        Open(u"BUBBLETEXT");
        group = dynamic_cast<CBubbleTextDlgParent*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(page().m_hWnd, nullptr);
        ASSERT_NE(page().GetTextTool(), nullptr);
    }
    CBubbleTextDlg& page() { return group->GetPage(); }
    bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(page().m_hWnd, int(id))) != FALSE; }
    // IsWindowVisible also asks the parents, so this is true only while the page itself is on
    // show.
    bool Shown(UINT id) { return ::IsWindowVisible(::GetDlgItem(page().m_hWnd, int(id))) != FALSE; }
    void Click(UINT id)
    {
        ::SendMessageW(::GetDlgItem(page().m_hWnd, int(id)), BM_CLICK, 0, 0);
        // Lets posted messages run, so that the checks after a click see the settled page.
        win::test::PumpUntilIdle();
    }
    static bool Has(const std::u16string& xml, const std::u16string& item)
    {
        return xml.find(item) != std::u16string::npos;
    }

    std::u16string model;
    // Null until OpenOn has found the group; page() goes straight through it.
    CBubbleTextDlgParent* group = nullptr;
};

TEST(ATextFace, followsTheUsersLanguage)
{
    // Languages are given as four hex digits. The English and German codes at the end have no face
    // of their own and get Arial.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"0804", u"SimSun"},  {u"0c04", u"PMingLiU"}, {u"0404", u"PMingLiU"}, {u"1004", u"PMingLiU"},
        {u"1404", u"PMingLiU"}, {u"0411", u"MS UI Gothic"}, {u"0409", u"Arial"}, {u"0407", u"Arial"},
    };
    for (const auto& [language, face] : cases)
        EXPECT_EQ(DefaultTextFace(language), face) << win32::Utf16ToUtf8(language);
}

TEST(AShadowOffset, isTruncatedTowardZeroFromJustShortOfADegree)
{
    struct Case
    {
        int angle, distance;
        POINT offset;
    };
    // At 90 the whole distance goes into y, giving 20. At 180 the x value falls a hair short of
    // -20 and truncation makes it -19; 270 does the same in y. Rounding would give -20 and fail
    // here.
    const Case cases[] = {{90, 20, {0, 20}}, {180, 20, {-19, 0}}, {270, 20, {0, -19}}, {0, 0, {0, 0}}};
    for (const Case& c : cases)
    {
        const POINT p = TextShadowOffset(c.angle, c.distance);
        EXPECT_EQ(p.x, c.offset.x) << c.angle;
        EXPECT_EQ(p.y, c.offset.y) << c.angle;
    }
}

TEST_F(TheTextPage, startsWithTheShadowTheDefaultFaceAndACentredBox)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    EXPECT_TRUE(page().IsChecked(kTextShadow));
    EXPECT_EQ(page().GetGroupShown(), kGroupShadow);
    EXPECT_TRUE(Shown(kTextShadowDistance));
    EXPECT_FALSE(Shown(kTextBevelThin));
    EXPECT_FALSE(Shown(kTextFit)) << "the fit is hidden until its phrase";
    EXPECT_TRUE(page().IsChecked(kTextCentre));
    EXPECT_EQ(win32::Utf16ToUtf8(page().GetText()), "Type your text here");
    // This process's language is English: Arial, drawn here in the layer's sans face.
    EXPECT_EQ(std::u16string(page().GetFontList().GetSelectedText().GetString()), u"DejaVu Sans");
    const RECT r = page().GetTextRect();
    const CDIBPtr photo = viewer.original;
    // The expected box is at most 1000 by 180 and centred: a picture 1600 wide would give w = 1000
    // and a left edge at 800 - 500 = 300, while one narrower than 1000 starts at 0.
    const int w = std::min(photo->GetWidth(), 1000), h = std::min(photo->GetHeight(), 180);
    // (the tool keeps the box inside the view's picture, a pixel in)
    EXPECT_EQ(r.left, photo->GetWidth() / 2 - w / 2);
    EXPECT_NEAR(r.bottom, photo->GetHeight() / 2 + h / 2, 1);
    // The fit phrase shows the box; with it the box is the middle half.
    page().SetText(kTextFitPhrase);
    // The edit's change notice is sent by hand, so that the page looks at the new text as it would
    // after typing.
    page().SendMessage(WM_COMMAND, MAKEWPARAM(kTextEdit, EN_CHANGE), 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Shown(kTextFit));
    EXPECT_TRUE(page().IsChecked(kTextFit));
    // With the fit on, the reset gives the middle half of the picture, so the left edge lies at a
    // quarter of its width.
    page().ResetTextRect();
    EXPECT_EQ(page().GetTextRect().left, photo->GetWidth() / 4);
    const BubbleTextParams fitted = page().BuildSettings();
    // The font size now counts tenths of a point, so the 200 below stands for 20 points.
    EXPECT_EQ(fitted.sizeInTenths, 1);
    EXPECT_GT(fitted.fontSize, 200) << "a box taller than the 20-point measure";
}

TEST_F(TheTextPage, turnsTheOtherDecorationsOffWhileTheBubbleIsOn)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    EXPECT_FALSE(Enabled(kTextBorderColour)) << "bubble off: its pickers are off";
    EXPECT_FALSE(Enabled(kTextStemAngle));
    // Effect and bevel are switched on first, and the shadow is on from the start, so the bubble
    // has all three to turn off.
    Click(kTextEffect);
    Click(kTextBevel);
    Click(kTextBubble);
    EXPECT_EQ(page().GetGroupShown(), kGroupBubble);
    EXPECT_TRUE(Shown(kTextSpeech));
    for (UINT id : {kTextEffect, kTextShadow, kTextBevel, kTextLeft, kTextCentre, kTextRight})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kTextBorderColour));
    EXPECT_TRUE(Enabled(kTextStemAngle));
    EXPECT_TRUE(page().IsChecked(kTextShadow)) << "the boxes stay checked";
    const std::u16string xml = Xml(page());
    // The XML holds what takes effect and not what the boxes show: the shadow's box is still
    // checked, yet ApplyShadow is written as 0.
    for (const char16_t* item : {u"<int id=\"ApplyShadow\">0</int>", u"<int id=\"ApplyEffect\">0</int>",
                                 u"<int id=\"ApplyBevel\">0</int>", u"<int id=\"ApplyBubble\">1</int>",
                                 u"<int id=\"BubbleStyle\">1</int>"})
        EXPECT_TRUE(Has(xml, item)) << win32::Utf16ToUtf8(item) << " in " << win32::Utf16ToUtf8(xml);
    const BubbleTextParams record = page().BuildSettings();
    // A sum of three on/off values, so 0 means that none of them is on.
    EXPECT_EQ(record.shadowOn + record.edgeOn + record.embossOn, 0);
    EXPECT_EQ(record.shape, kSpeechBubble);
    // The thought bubble's stem is 0 to 5.
    Click(kTextThought);
    EXPECT_EQ(page().Slider(kTextStemLength).GetSlider().GetMaximum(), 5);
    EXPECT_EQ(page().BuildSettings().shape, kThoughtBubble);
    // The second click switches the bubble off, and the enabled states swap back.
    Click(kTextBubble);
    EXPECT_TRUE(Enabled(kTextShadow));
    EXPECT_FALSE(Enabled(kTextBorderColour));
}

TEST_F(TheTextPage, loadsEachEffectsRangesTheSwirlsBelowZero)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    Click(kTextEffect);
    EXPECT_EQ(page().GetGroupShown(), kGroupShadow) << "the shadow's group stays on show";
    // Checking the effect's box does not bring up its settings; the options button does.
    Click(kTextEffectOptions);
    EXPECT_EQ(page().GetGroupShown(), kGroupEffect);
    page().GetEffectList().SetCurSel(7);
    // SetCurSel sends no CBN_SELCHANGE of its own, so the notice is sent by hand; the page loads
    // the effect's ranges in answer to it.
    page().SendMessage(WM_COMMAND, MAKEWPARAM(kTextEffectList, CBN_SELCHANGE), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(page().Slider(kTextEffectSetting1).GetSlider().GetMinimum(), -150);
    EXPECT_EQ(page().Slider(kTextEffectSetting1).GetSlider().GetMaximum(), 150);
    EXPECT_EQ(page().Slider(kTextEffectSetting1).GetPos(), 40);
    EXPECT_FALSE(Shown(kTextEffectSetting2)) << "the swirl has one setting";
    page().Slider(kTextEffectSetting1).SetPos(-40);
    // The sign has to survive from the slider to the record.
    EXPECT_EQ(page().BuildSettings().effectA, -40);
    // Furry edges: two settings, the angle and the option.
    page().GetEffectList().SetCurSel(4);
    page().SendMessage(WM_COMMAND, MAKEWPARAM(kTextEffectList, CBN_SELCHANGE), 0);
    EXPECT_TRUE(Shown(kTextEffectSetting2));
    EXPECT_TRUE(Shown(kTextEffectAngle));
    EXPECT_TRUE(Shown(kTextEffectOption));
}

TEST_F(TheTextPage, readsParametersWithoutARectAndWithStemAndEffectAngles)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    Load(page(), u"<?xml version=\"1.0\"?><command><name>TextTool</name><parameters><int id=\"FontSize\">40</int>"
                 u"<int id=\"BubbleStemAngle\">45</int><int id=\"EffectAngle\">30</int>"
                 u"<string id=\"Text\">Harbour</string><int id=\"Opacity\">60</int></parameters></command>");
    // Without a "Rect" the box becomes 0, 0, 100, 100 and does not keep the centred box from
    // opening.
    const RECT r = page().GetTextRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 100);
    // The angles are read twice, from the controls here and from the record below, so a value that
    // reaches only one of them is noticed.
    EXPECT_EQ(::SendDlgItemMessageW(page().m_hWnd, kTextStemAngle, kAngleGetDegrees, 0, 0), 45);
    EXPECT_EQ(::SendDlgItemMessageW(page().m_hWnd, kTextEffectAngle, kAngleGetDegrees, 0, 0), 30);
    const BubbleTextParams record = page().BuildSettings();
    EXPECT_EQ(record.tailAngle, 45);
    EXPECT_EQ(record.effectAngle, 30);
    EXPECT_EQ(record.fontSize, 40);
    EXPECT_EQ(record.opacity, 60);
    EXPECT_EQ(win32::Utf16ToUtf8(record.text), "Harbour");
}

TEST_F(TheTextPage, cannotApplyAnEmptyTextAndFillsThePlaceholdersIn)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    page().SetText(u"");
    win::test::PumpUntilIdle();
    EXPECT_FALSE(page().CanApply(0));
    // The model exiftool reads, through the host's placeholders.
    std::string peer = Output("exiftool -s3 -Model '" + kCamera + "'");
    // The command's output ends in a line break, which would spoil the comparison. The test for
    // empty comes first because back() needs at least one character.
    while (!peer.empty() && (peer.back() == '\n' || peer.back() == '\r'))
        peer.pop_back();
    ASSERT_FALSE(peer.empty());
    model = win32::Utf8ToUtf16(peer);
    page().InsertPlaceholders();
    EXPECT_EQ(win32::Utf16ToUtf8(page().GetText()), "[Model]") << "kept as typed";
    EXPECT_TRUE(page().CanApply(0));
    // The placeholder is filled in only when the settings are built. The edit and the XML keep
    // "[Model]", so saved parameters are not tied to this photograph's camera.
    EXPECT_EQ(win32::Utf16ToUtf8(page().BuildSettings().text), peer);
    EXPECT_TRUE(Has(Xml(page()), u"<string id=\"Text\">[Model]</string>"));
}

TEST_F(TheTextPage, appliesAsPastingTheToolsShadowAndTextDirectlyAndUndoesToThePhotograph)
{
    const CDIBPtr photo = FromPpmCommand("djpeg '" + kCamera + "'");
    ASSERT_FALSE(photo.IsNull());
    OpenOn(photo);
    page().SetText(u"Harbour 2024");
    page().Slider(kTextSize).SetPos(36);
    page().Slider(kTextOpacity).SetPos(80);
    page().GetBlendList().SetCurSel(0);
    ::SendDlgItemMessageW(page().m_hWnd, kTextColour, kColorPickerSetColor, 0, LPARAM(RGB(250, 220, 40)));
    // The picker's change message is sent by hand, so that the page takes the new colour over.
    page().SendMessage(kColorPickerChanged, 0, 0);
    // The tool's layers are read only after the settings have been handed over and the messages
    // have run.
    page().HandOver();
    win::test::PumpUntilIdle();
    CBubbleTextTool* tool = page().GetTextTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->GetTextLayer(), nullptr);
    ASSERT_NE(tool->GetShadow(), nullptr);
    const CLayer* text = tool->GetTextLayer();
    const CLayer* shadow = tool->GetShadow()->GetLayer();
    ASSERT_NE(shadow, nullptr);
    ASSERT_FALSE(text->GetImage().IsNull());
    ASSERT_FALSE(shadow->GetMask().IsNull());
    CDIBFactoryLock factory;
    // The pastes write into this copy; the photograph itself must stay as it was for the
    // comparisons at the end.
    CDIBPtr expected = factory->DuplicateDIB(photo);
    IP_PasteParams paste;
    // The shadow goes down first so that the text covers it. It is placed by its own layer's
    // position, which includes the offset, while the text below is placed by the text box.
    paste.x = shadow->GetPosition().x;
    paste.y = shadow->GetPosition().y;
    paste.mode = 0;
    paste.opacity = page().Slider(kTextShadowOpacity).GetPos();
    ASSERT_TRUE(IP_PasteDIB(expected, CDIBPtr(), shadow->GetImage(), shadow->GetMask(), paste));
    const RECT box = page().GetTextRect();
    paste.x = box.left;
    paste.y = box.top;
    // The same 80 as was set on the opacity slider; the shadow used its own slider. The mode stays
    // 0, matching the first entry chosen in the blend list.
    paste.opacity = 80;
    ASSERT_TRUE(IP_PasteDIB(expected, CDIBPtr(), text->GetImage(), text->GetMask(), paste));
    engine.ApplyFilter(FALSE);
    win::test::PumpUntilIdle();
    // The whole application, shadow and text together, is one undo step.
    ASSERT_EQ(viewer.depth, 1);
    std::string why;
    EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << why;
    // Without this, a tool that drew nothing could pass, since the expected picture would then
    // equal the photograph too.
    EXPECT_FALSE(SamePixels(viewer.Current(), photo, &why));
    viewer.Undo();
    EXPECT_TRUE(SamePixels(viewer.Current(), photo, &why)) << "undone: " << why;
}

TEST_F(TheTextPage, roundTripsItsParameters)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    // The ampersand and angle brackets have to be escaped in the XML, which xmllint checks, and
    // come back as typed.
    page().SetText(u"Quay & <harbour>");
    Click(kTextBevel);
    Click(kTextBold);
    Click(kTextRight);
    page().Slider(kTextBevelElevation).SetPos(22);
    page().HandOver();
    const std::u16string xml = Xml(page());
    EXPECT_TRUE(PassesXmllint(xml));
    EXPECT_TRUE(Has(xml, u"<int id=\"Justification\">2</int>")) << win32::Utf16ToUtf8(xml);
    EXPECT_TRUE(Has(xml, u"<int id=\"ApplyBevel\">1</int>"));
    Load(page(), u"<?xml version=\"1.0\"?><command><name>TextTool</name><parameters></parameters></command>");
    // Shows that the empty parameters really changed the page, so the match at the end is owed to
    // the second load.
    EXPECT_NE(Xml(page()), xml);
    Load(page(), xml);
    page().HandOver();
    // Comparing the whole text catches any parameter that is written but not read back.
    EXPECT_EQ(Xml(page()), xml);
}

TEST_F(TheTextPage, rendersThePageToAPicture)
{
    OpenOn(FromPpmCommand("djpeg '" + kCamera + "'"));
    Click(kTextBubble);
    win::test::PumpUntilIdle();
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    // With -p an existing directory is no error, so the test can be run again.
    edittest::Run("mkdir -p '" + dir + "'");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-text.png"));
}
} // namespace
} // namespace text_page_test
