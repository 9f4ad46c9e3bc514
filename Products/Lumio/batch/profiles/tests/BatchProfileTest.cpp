// The batch profile document: a fresh profile's text against a golden file
// (the fourteen elements in the document's order) that xmllint accepts,
// the operation table and names, and whole documents written by the
// profile and read back element by element, a changed one and one written
// by hand with missing parts and values that do not read.
#include "Products/Lumio/batch/profiles/BatchProfile.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/TextConvert.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/batch/profiles/ValueText.h"
#include "Products/Lumio/batch/profiles/XMLDocument.h"
#include "Products/Lumio/batch/settings/BatchChannelMixerImpl.h"
#include "Products/Lumio/batch/settings/BatchColorImpl.h"
#include "Products/Lumio/batch/settings/BatchCropImpl.h"
#include "Products/Lumio/batch/settings/BatchExposureImpl.h"
#include "Products/Lumio/batch/settings/BatchImageOverlayImpl.h"
#include "Products/Lumio/batch/settings/BatchLCEImpl.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemovalImpl.h"
#include "Products/Lumio/batch/settings/BatchOutputOptionImpl.h"
#include "Products/Lumio/batch/settings/BatchPlusRotateImpl.h"
#include "Products/Lumio/batch/settings/BatchResizeImpl.h"
#include "Products/Lumio/batch/settings/BatchTextOverlayImpl.h"
#include "Products/Lumio/batch/settings/BatchVignetteImpl.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace batch_profile_test
{
namespace fs = std::filesystem;
namespace xml = xercesc;

// Gives gtest a std::string, which it compares by content and prints readably when a check fails.
std::string Utf8(const CString& text) { return text.ToUtf8(); }

// Sets up what a profile needs to produce its texts, namely plug-ins, English and the program's
// resources, and offers the way to a file and back: Save writes a document, and ReadInto parses it
// and hands its elements to the operations' readers. Locale variables are process-wide, so
// TearDown restores those it found.
class ABatchProfile : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The program's start: its picture factory and its plug-ins; English.
        CreateDIBFactory();
        // The plug-in manager outlives the suite, so the scan is skipped when a PNG decoder is
        // already there.
        if (!GetPlugInManager().CanDecodeExtensionOf(u"x.png"))
        {
            // Cutting at the last slash gives the parent folder, "/opt/x" for "/opt/x/PlugIns", so
            // the define must not end in a slash.
            const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
            GetPlugInManager().SetProgramFolder(
                CString(installed.substr(0, installed.find_last_of('/')).c_str()).GetString());
            PlugInHostInfo info;
            info.productName = u"Lumio";
            info.silent = 1;
            GetPlugInManager().Initialize(info);
            GetPlugInManager().ScanPlugIns(PLUGIN_ALL_KINDS);
        }
    }
    void SetUp() override
    {
        win::test::InitGui();
        // Variables that are set are copied before the lines below change them. One that is
        // missing gets no entry, and that is how TearDown knows to leave it unset.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* value = std::getenv(name))
                savedLocale.push_back({name, value});
        // LC_ALL comes before LC_MESSAGES, and both come before LANG. Left in place, either could
        // override the English chosen through LANG.
        for (const char* name : {"LC_ALL", "LC_MESSAGES"})
            ::unsetenv(name);
        ::setenv("LANG", "en_US.UTF-8", 1);
        // Has to follow the changes to the variables, since it is what makes them take effect.
        ReloadUserRegionalSettings();
        texts = win::LoadResourceModule(LUMIO_PROGRAM_RESOURCES);
        ASSERT_NE(texts, nullptr);
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(texts);
        SetStringResourceLoader(&LoadStringW);
        // The process id keeps test programs that run at the same time out of each other's files.
        folder = fs::path(LUMIO_BINARY_DIR) / ("batch-profile-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The parsed document goes first, while the rest of the fixture's set-up is still in
        // place.
        parsed.reset();
        // The loader and the default module are both taken back before the module is freed, so no
        // text is looked up in a freed module.
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previous);
        win::FreeResourceModule(texts);
        fs::remove_all(folder);
        ::unsetenv("LANG");
        // LANG was removed just above. If it was set at the start it comes back here, and if it
        // wasn't it stays unset.
        for (const auto& [name, value] : savedLocale)
            ::setenv(name.c_str(), value.c_str(), 1);
        // Read again after the variables are back, so that later tests see the user's own
        // settings.
        ReloadUserRegionalSettings();
    }
    // Read in binary mode, so a golden file is compared byte by byte, line ends included. A
    // missing file gives an empty string and fails the comparison.
    static std::string Data(const std::string& name)
    {
        std::ifstream in(fs::path(LUMIO_TEST_DATA) / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Writes through the program's own WriteTextFile and not a plain stream, because that is where
    // the file gets its CR LF line ends. A failed write is reported here, but the path is returned
    // all the same.
    fs::path Save(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        EXPECT_TRUE(WriteTextFile(CString(path.string().c_str()), text));
        return path;
    }
    // xmllint ends with 0 for a well-formed document. The output is switched off, and the quotes
    // allow blanks in the path.
    static bool XmllintAccepts(const fs::path& path)
    {
        return std::system(("/usr/bin/xmllint --noout '" + path.string() + "'").c_str()) == 0;
    }
    // Each operation's element of the file read into the profile, as the
    // profile folder's parser hands them to their readers: the child of
    // BatchProcess of that name (its case ignored, as the keys' is).
    void ReadInto(CBatchProfile& profile, const fs::path& path)
    {
        // The document is kept in the fixture because its nodes belong to it and go when it goes.
        // A second call replaces it, and nodes from the first file are then no longer valid.
        parsed = CXMLDocumentParser().ParseFile(CString(path.string().c_str()));
        // A failed ASSERT leaves this function but not the test that called it, which then goes on
        // with the profile as it was.
        ASSERT_NE(parsed, nullptr);
        // This DOM search distinguishes letter case, so a test file must spell BatchProcess
        // exactly this way and have it once. The names of the elements inside it may be in any
        // case.
        xml::DOMNodeList* process = parsed->GetDocument()->getElementsByTagName(u"BatchProcess");
        ASSERT_TRUE(process && process->getLength() == 1);
        const auto element = [&](const char16_t* name) -> const xml::DOMNode* {
            // Line breaks between elements are text nodes in the DOM, so the node type is checked
            // before the name. The first child that matches is taken.
            for (xml::DOMNode* child = process->item(0)->getFirstChild(); child; child = child->getNextSibling())
                if (child->getNodeType() == xml::DOMNode::ELEMENT_NODE &&
                    CString(child->getNodeName()).CompareNoCase(name) == 0)
                    return child;
            // An element that the file leaves out is handed to its reader as null; the
            // hand-written file below relies on the reader then keeping the defaults.
            return nullptr;
        };
        // Reader and operation have to be paired with the right element name by hand. A new
        // operation needs its line here too, or its part of a file is not read in these tests.
        CBatchPlusRotateImpl().Read(&profile.m_rotate, element(u"Rotate"));
        CBatchResizeImpl().Read(&profile.m_resize, element(u"Resize"));
        CBatchVignetteImpl().Read(&profile.m_vignette, element(u"Vignette"));
        CBatchTextOverlayImpl().Read(&profile.m_textOverlay, element(u"TextOverlay"));
        CBatchImageOverlayImpl().Read(&profile.m_imageOverlay, element(u"ImageOverlay"));
        CBatchSharpnessImpl().Read(&profile.m_sharpness, element(u"Sharpness"));
        CBatchColorImpl().Read(&profile.m_color, element(u"Color"));
        CBatchChannelMixerImpl().Read(&profile.m_channelMixer, element(u"ChannelMixer"));
        CBatchSepiaImpl().Read(&profile.m_sepia, element(u"Sepia"));
        CBatchExposureImpl().Read(&profile.m_exposure, element(u"Exposure"));
        CBatchLCEImpl().Read(&profile.m_lce, element(u"LCE"));
        CBatchNoiseRemovalImpl().Read(&profile.m_noiseRemoval, element(u"NoiseRemoval"));
        CBatchCropImpl().Read(&profile.m_crop, element(u"Crop"));
        CBatchOutputOptionImpl().Read(&profile.m_outputOption, element(u"OutputOption"));
    }
    HINSTANCE texts = nullptr;
    HINSTANCE previous = nullptr;
    // Name and value are held as strings, since the pointers from getenv may not outlast the
    // changes to the variables.
    std::vector<std::pair<std::string, std::string>> savedLocale;
    fs::path folder;
    std::unique_ptr<CXMLParsedDocument> parsed;
};

TEST_F(ABatchProfile, writesAFreshDocumentAsItsGoldenFileThatXmllintAccepts)
{
    CBatchProfile profile;
    // The comparison is exact, so a changed default, a new attribute or a different order of
    // elements needs a new golden file as well.
    EXPECT_EQ(Utf8(profile.GetXMLString()), Data("fresh-profile.xml"));
    const fs::path path = Save("Fresh.xml", Utf8(profile.GetXMLString()));
    EXPECT_TRUE(XmllintAccepts(path));
    // A profile that did not come from a file has neither a name nor a path.
    EXPECT_EQ(Utf8(profile.GetName()), "");
    EXPECT_EQ(Utf8(profile.GetPath()), "");
}

TEST_F(ABatchProfile, namesItsActiveImageOperationsInIndexOrderButNeverTheOutputOptions)
{
    CBatchProfile profile;
    // The list starts with an entry to show that the call empties it, even when there is nothing
    // to report.
    std::vector<CString> names{u"left over"};
    EXPECT_EQ(profile.GetActiveOperationNames(names), 0);
    EXPECT_TRUE(names.empty());
    // Sharpness is switched on before crop, yet crop is expected first: the order comes from the
    // table and not from the order of switching on.
    profile.m_sharpness.SetActivated(1);
    profile.m_crop.SetActivated(1);
    profile.m_outputOption.SetActivated(1);
    // The output options are active too but are not counted, so the answer is 2 and not 3. It is
    // an ASSERT because the next lines index the list.
    ASSERT_EQ(profile.GetActiveOperationNames(names), 2);
    EXPECT_EQ(Utf8(names[0]), "Crop");
    EXPECT_EQ(Utf8(names[1]), "Sharpness");

    // Letter case is ignored, and the names are the ones shown to the user, with a blank in "Noise
    // Removal". A name that is not in the table gives -1, and so does an empty one.
    EXPECT_EQ(profile.GetOperationIndex(u"COLOR"), CBatchProfile::kColor);
    EXPECT_EQ(profile.GetOperationIndex(u"Noise Removal"), CBatchProfile::kNoiseRemoval);
    EXPECT_EQ(profile.GetOperationIndex(u"Colour"), -1);
    EXPECT_EQ(profile.GetOperationIndex(u""), -1);

    // The table: the thirteen image operations, noise removal before sharpness.
    const CBatchPlusOperation* order[] = {&profile.m_rotate,      &profile.m_crop,       &profile.m_resize,
                                          &profile.m_color,       &profile.m_channelMixer, &profile.m_sepia,
                                          &profile.m_exposure,    &profile.m_lce,        &profile.m_noiseRemoval,
                                          &profile.m_sharpness,   &profile.m_vignette,   &profile.m_textOverlay,
                                          &profile.m_imageOverlay};
    // Checked before the loop, which would otherwise ask for entries that do not exist.
    ASSERT_EQ(profile.GetCount(), 13);
    for (int i = 0; i < 13; ++i)
    {
        // Addresses are compared, which shows that the table points to the profile's own members
        // and not to copies. A setting changed through the table is therefore changed in the
        // profile.
        EXPECT_EQ(profile.GetAt(i), order[i]) << i;
        EXPECT_NE(profile.GetAt(i), &profile.m_outputOption);
    }
    profile.InitOperations(); // again: the table is not filled twice
    EXPECT_EQ(profile.GetCount(), 13);
    // There is one name more than there are operations in the table, and calling InitOperations
    // again does not add to the names either.
    EXPECT_EQ(profile.m_operationNames.GetCount(), 14);
}

TEST_F(ABatchProfile, readsBackAChangedDocumentWrittenToAFileElementByElement)
{
    // Almost every operation gets at least one value that differs from a fresh profile, so a
    // reader that skips its element makes the final comparison fail.
    CBatchProfile profile;
    profile.m_rotate.SetActivated(1);
    profile.m_rotate.SetOption(CBatchPlusRotate::kRight90);
    profile.m_rotate.SetAngle(90);
    profile.m_resize.m_nType = CBatchPlusResize::kPixelDimensions;
    profile.m_resize.m_nPixelWidth = 1920;
    profile.m_vignette.SetOperation(9);
    profile.m_textOverlay.SetActivated(1);
    // The text holds the characters that XML needs escaped, the angle brackets, the ampersand and
    // the quotes, and one outside ASCII.
    profile.m_textOverlay.m_text.SetText(u"\u00a9 2026 <File:Name> & \"friends\"");
    profile.m_textOverlay.m_boxEffects.m_effects.SetOption(CBatchOverlayEffects::kRipple);
    profile.m_imageOverlay.GetMisc().SetOpacity(40);
    profile.m_sharpness.SetAmount(250);
    profile.m_color.SetCurrentTab(CBatchColor::kTabSaturation);
    profile.m_channelMixer.SetRed(100);
    profile.m_sepia.SetActivated(1);
    profile.m_exposure.SetCurrentTab(CBatchExposure::kTabCurve);
    // The three points must come back in number and order, since they are part of the text
    // compared at the end.
    profile.m_exposure.ReplacePointList(CBatchExposure::kCurveRGB, {{0, 10}, {100, 150}, {191, 197}});
    profile.m_lce.SetColorBoost(12);
    profile.m_noiseRemoval.SetMethod(CBatchNoiseRemoval::kSquare);
    profile.m_crop.SetProportion(12);
    profile.m_outputOption.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    profile.m_outputOption.SetSpecificFolder(u"/home/me/Bilder & Fotos/\u00d6l");
    profile.m_outputOption.SetTemplate(u"<File:Name>_###");
    // Some of these bytes are zero, and XML can't hold a zero character even when escaped, so the
    // block has to be written in some encoded form.
    const BYTE block[] = {6, 0, 0, 0, 85, 1};
    profile.m_outputOption.SetEncoderSettings(block);

    const fs::path path = Save("Changed.xml", Utf8(profile.GetXMLString()));
    EXPECT_TRUE(XmllintAccepts(path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A byte-order mark would take up the first three bytes, just where the declaration is
    // expected to start.
    EXPECT_EQ(bytes.compare(0, 3, "<?x"), 0) << "no byte-order mark";
    EXPECT_NE(bytes.find("<BatchProcess>\r\n"), std::string::npos) << "CR LF lines";

    CBatchProfile read;
    ReadInto(read, path);
    // Comparing the two texts covers the settings that GetXMLString writes. A setting that is
    // missing from the text would not be noticed here, so a new one needs a check of its own until
    // it is written.
    EXPECT_EQ(Utf8(read.GetXMLString()), Utf8(profile.GetXMLString()));
}

TEST_F(ABatchProfile, readsAHandWrittenFileWithMissingPartsAndBadValues)
{
    // A profile as a user might keep or edit it: other case, blanks and CR LF
    // lines, elements left out, values that do not read.
    const fs::path path = Save("Hand.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VorSystems>\n<Lumio>\n<BatchProcess>\n"
                               "  <rotate activated=\"TRUE\" option=\"left 90\" angle=\"-90.5\"/>\n"
                               "  <Resize type=\"percent\"><Percent width=\"1e12\" height=\"50\"/></Resize>\n"
                               "  <Crop Activated=\"yes\"><ConstrainCroppingProportion Proportion=\"golden\"/></Crop>\n"
                               "  <Sharpness Amount=\"  300\" Radius=\"-3\"/>\n"
                               "  <OutputOption><FileNames><Template name=\"a=3Db=C3=A9\" start=\"x\"/></FileNames>"
                               "</OutputOption>\n"
                               "</BatchProcess>\n</Lumio>\n</VorSystems>\n");
    CBatchProfile read;
    ReadInto(read, path);
    // The element and its attributes are in small letters and the value is "TRUE", so this shows
    // that case is ignored in names and values alike.
    EXPECT_EQ(read.m_rotate.IsActivated(), 1);
    EXPECT_EQ(read.m_rotate.GetOption(), CBatchPlusRotate::kLeft90);
    // -90.5 can be held exactly in binary, so the value read must match it.
    EXPECT_DOUBLE_EQ(read.m_rotate.GetAngle(), -90.5);
    EXPECT_EQ(read.m_resize.m_nType, CBatchPlusResize::kPercent);
    EXPECT_EQ(read.m_resize.m_dPercentWidth, 100.0) << "1e12 does not read";
    // The height next to the bad width is still read: a value that fails leaves its own field at
    // the default, 100 for the width, and does not stop the rest of the element.
    EXPECT_EQ(read.m_resize.m_dPercentHeight, 50.0);
    // "yes" does not count as true; the switch keeps its default, and the value is noted in the
    // debug information checked below.
    EXPECT_EQ(read.m_crop.IsActivated(), 0);
    EXPECT_EQ(read.m_crop.GetProportion(), 1);
    // A negative radius is taken as it stands, while the amount beside it is refused for its
    // leading blanks.
    EXPECT_EQ(*read.m_sharpness.GetRadius(), -3);
    // The template is stored with bytes written as "=" and two hex digits. "=3D" is the equals
    // sign itself, and "=C3=A9" is the two UTF-8 bytes of "é", so "a=3Db=C3=A9" reads as "a=bé".
    EXPECT_EQ(Utf8(read.m_outputOption.GetTemplate()), "a=b\u00e9");
    EXPECT_EQ(read.m_outputOption.m_nStartNumber, 1);
    // Places in the document are given as element names joined by dots, with "@" before the
    // attribute. They appear in the program's own spelling.
    const std::string prefix = "VorSystems.Lumio.BatchProcess.";
    EXPECT_EQ(Utf8(read.m_resize.GetDebugInfo()), "invalid value : " + prefix + "Resize.Percent@width = 1e12\n");
    // The two entries stand in the order of reading, first the element's own attribute and then
    // its child's. A word that is not among the known choices is reported as an unknown name, not
    // as an invalid value.
    EXPECT_EQ(Utf8(read.m_crop.GetDebugInfo()),
              "invalid value : " + prefix + "Crop@Activated = yes\nunknown name : " + prefix +
                  "Crop.ConstrainCroppingProportion@Proportion = golden\n");
    // The value is quoted as it was in the file. One of the three blanks after the equals sign
    // belongs to the message and two belong to the value.
    EXPECT_EQ(Utf8(read.m_sharpness.GetDebugInfo()), "invalid value : " + prefix + "Sharpness@Amount =   300\n");
    EXPECT_EQ(Utf8(read.m_outputOption.GetDebugInfo()),
              "invalid value : " + prefix + "OutputOption.FileNames.Template@start = x\n");
    // Everything the file leaves out keeps its defaults.
    CBatchProfile fresh;
    // The file has no element for these operations, so their readers were given null. Comparing
    // the whole text with that of a fresh profile covers their written settings at once.
    EXPECT_EQ(Utf8(read.m_vignette.GetXMLString(12)), Utf8(fresh.m_vignette.GetXMLString(12)));
    EXPECT_EQ(Utf8(read.m_textOverlay.GetXMLString(12)), Utf8(fresh.m_textOverlay.GetXMLString(12)));
    EXPECT_EQ(Utf8(read.m_exposure.GetXMLString(12)), Utf8(fresh.m_exposure.GetXMLString(12)));
}
} // namespace batch_profile_test
