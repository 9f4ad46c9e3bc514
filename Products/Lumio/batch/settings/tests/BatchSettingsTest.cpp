// The four simple settings and their readers: the exact lines of fresh
// objects at indent 12; each inside the profile's frame, written as a
// profile file, passing `xmllint --noout` and read back into a fresh object
// field for field; the reader frame over a table of attribute texts with
// the exact debug lines, keys naming elements and repeated children, a
// missing element or target.
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchChannelMixerImpl.h"
#include "Products/Lumio/batch/settings/BatchLCEImpl.h"

#include <functional>
#include <string>
#include <vector>

namespace batch_settings_test
{
namespace fs = std::filesystem;
namespace xml = xercesc;

using namespace batch_settings_files;

// Every field of each kind, as text, to compare objects field for field.
std::string Fields(const CBatchChannelMixer& o)
{
    // The order is activated, red, green, blue, brightness, so a fresh mixer gives "0 30 59 11 0".
    // The expected texts in the case table below depend on this order.
    return std::to_string(o.IsActivated()) + " " + std::to_string(o.GetRed()) + " " + std::to_string(o.GetGreen()) +
           " " + std::to_string(o.GetBlue()) + " " + std::to_string(o.GetBrightness());
}
std::string Fields(const CBatchSepia& o) { return std::to_string(o.IsActivated()); }
// The levels, compressions and colour boost are dereferenced because their getters do not return
// plain numbers, unlike those of the switches. A fresh object gives "0 1 100 0 1 100 0 67 0 0":
// activated, the three brightening fields, the three darkening fields, boost, exposure warning,
// auto settings.
std::string Fields(CBatchLCE& o)
{
    return std::to_string(o.IsActivated()) + " " + std::to_string(o.GetBrighteningEnable()) + " " +
           std::to_string(*o.GetBrighteningLevel()) + " " + std::to_string(*o.GetBrighteningCompression()) + " " +
           std::to_string(o.GetDarkeningEnable()) + " " + std::to_string(*o.GetDarkeningLevel()) + " " +
           std::to_string(*o.GetDarkeningCompression()) + " " + std::to_string(*o.GetColorBoost()) + " " +
           std::to_string(o.GetUseExposureWarning()) + " " + std::to_string(o.GetUseAutoSettings());
}
// A fresh object gives "0 100 5 1 10": activated, amount, radius, soften threshold, threshold.
std::string Fields(CBatchSharpness& o)
{
    return std::to_string(o.IsActivated()) + " " + std::to_string(*o.GetAmount()) + " " + std::to_string(*o.GetRadius()) +
           " " + std::to_string(o.GetSoftenThreshold()) + " " + std::to_string(*o.GetThreshold());
}

using BatchSettings = ProfileFileTest;

TEST_F(BatchSettings, freshObjectsWriteTheirElementsAtTheIndentGiven)
{
    const std::string indent(12, ' ');
    CBatchChannelMixer mixer;
    CBatchSepia sepia;
    CBatchLCE lce;
    CBatchSharpness sharpness;
    // The texts are compared to the last blank. The two Enable switches of LCE are written as
    // digits while its other switches are written as words, and Sharpness closes without a blank
    // before the slash.
    EXPECT_EQ(Utf8(mixer.GetXMLString(12)),
              indent + "<ChannelMixer Activated=\"false\" Red=\"30\" Green=\"59\" Blue=\"11\" Brightness=\"0\" />\n");
    EXPECT_EQ(Utf8(sepia.GetXMLString(12)), indent + "<Sepia Activated=\"false\" />\n");
    EXPECT_EQ(Utf8(lce.GetXMLString(12)),
              indent + "<LCE Activated=\"false\" BrighteningEnable=\"1\" BrighteningLevel=\"100\" "
                       "BrighteningCompression=\"0\" DarkeningEnable=\"1\" DarkeningLevel=\"100\" "
                       "DarkeningCompression=\"0\" ColorBoost=\"67\" UseExposureWarning=\"false\" "
                       "UseAutoSettings=\"false\" />\n");
    EXPECT_EQ(Utf8(sharpness.GetXMLString(12)),
              indent + "<Sharpness Activated=\"false\" Amount=\"100\" Radius=\"5\" SoftenThreshold=\"true\" "
                       "Threshold=\"10\"/>\n");
    // The indent is only the run of leading blanks; at 0 the element and its line feed stay the
    // same.
    EXPECT_EQ(Utf8(sepia.GetXMLString(0)), "<Sepia Activated=\"false\" />\n");
    // The qualified call goes past the override in CBatchSepia and reaches the base's own version.
    EXPECT_EQ(Utf8(CBatchSepia().CBatchPlusOperation::GetXMLString(12)), "") << "the base writes nothing";
}

TEST_F(BatchSettings, eachElementInTheProfileFramePassesXmllintAndReadsBackFieldForField)
{
    // The values are kept away from the fresh ones, such as Red at -20 against 30, since a reader
    // that missed an attribute would leave the default and the comparison could not tell.
    CBatchChannelMixer mixer;
    mixer.SetActivated(1);
    mixer.SetRed(-20);
    mixer.SetGreen(100);
    mixer.SetBlue(0);
    mixer.SetBrightness(-100);
    CBatchSepia sepia;
    sepia.SetActivated(1);
    CBatchLCE lce;
    lce.SetActivated(1);
    lce.SetDarkeningEnable(0);
    lce.SetBrighteningLevel(500);
    lce.SetBrighteningCompression(25);
    lce.SetDarkeningLevel(0);
    lce.SetDarkeningCompression(100);
    lce.SetColorBoost(3);
    lce.SetUseExposureWarning(1);
    lce.SetUseAutoSettings(1);
    CBatchSharpness sharpness;
    sharpness.SetAmount(300);
    sharpness.SetRadius(30);
    sharpness.SetThreshold(1);
    sharpness.SetSoftenThreshold(0);
    sharpness.SetActivated(1);

    // All four elements go into one file, so each reader below also has to find its own element
    // among the others.
    const fs::path path = WriteProfile("All four.xml", mixer.GetXMLString(12) + sepia.GetXMLString(12) +
                                                           lce.GetXMLString(12) + sharpness.GetXMLString(12));
    EXPECT_TRUE(XmllintAccepts(path));
    // Opened as binary so that the line ends arrive as they are stored. The strings from
    // GetXMLString end in a bare line feed, so the CR is added on writing the file.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(bytes.find("<Sepia Activated=\"true\" />\r\n"), std::string::npos) << "lines end in CR LF";

    CBatchChannelMixer mixerRead;
    CBatchChannelMixerImpl().Read(&mixerRead, Element(path, u"ChannelMixer"));
    EXPECT_EQ(Fields(mixerRead), Fields(mixer));
    CBatchSepia sepiaRead;
    CBatchSepiaImpl().Read(&sepiaRead, Element(path, u"Sepia"));
    EXPECT_EQ(Fields(sepiaRead), Fields(sepia));
    CBatchLCE lceRead;
    CBatchLCEImpl().Read(&lceRead, Element(path, u"LCE"));
    EXPECT_EQ(Fields(lceRead), Fields(lce));
    CBatchSharpness sharpnessRead;
    CBatchSharpnessImpl().Read(&sharpnessRead, Element(path, u"Sharpness"));
    EXPECT_EQ(Fields(sharpnessRead), Fields(sharpness));
    // A refused value leaves a line in the debug info, so four empty texts mean that no attribute
    // written above was turned down.
    for (const CString* info : {&mixerRead.GetDebugInfo(), &sepiaRead.GetDebugInfo(), &lceRead.GetDebugInfo(),
                                &sharpnessRead.GetDebugInfo()})
        EXPECT_EQ(Utf8(*info), "");
}

TEST_F(BatchSettings, readersTakeWhatConvertsAndNameWhatDoesNotInTheDebugInfo)
{
    const std::string mixerKey = "VorSystems.Lumio.BatchProcess.ChannelMixer";
    // One row holds an element, and what its reader makes of it. A refused value leaves the field
    // at its default and the reading goes on: with Red "abc" and Green "40", red stays 30 and
    // green still becomes 40. An empty value counts as invalid, not as missing, and leaves a line
    // that ends right after the equals sign. Numbers are not held to a range, so a Brightness of
    // 500 is taken.
    struct Case
    {
        const char* element; // inside the frame
        // The element's name as the file spells it; it finds the element and also picks the
        // reader.
        const char* tag;
        std::string fields;    // afterwards, as Fields gives them
        // The lines follow the order in which the reader asks for its keys, not the order in the
        // element: the last row writes SoftenThreshold before Radius, yet Radius is reported
        // first.
        std::string debugInfo; // exactly
    };
    // Switches read as words take true and false in any case and refuse "1" and "yes". The Enable
    // fields of LCE are read as numbers instead, so in one element DarkeningEnable="0" is accepted
    // while UseAutoSettings="1" is reported.
    const Case cases[] = {
        {"<ChannelMixer Red=\"abc\" Green=\"40\"/>", "ChannelMixer", "0 30 40 11 0",
         "invalid value : " + mixerKey + "@Red = abc\n"},
        {"<ChannelMixer Red=\"1.5\"/>", "ChannelMixer", "0 30 59 11 0", "invalid value : " + mixerKey + "@Red = 1.5\n"},
        {"<ChannelMixer Red=\"\" Blue=\"abc\"/>", "ChannelMixer", "0 30 59 11 0",
         "invalid value : " + mixerKey + "@Red = \ninvalid value : " + mixerKey + "@Blue = abc\n"},
        {"<ChannelMixer Activated=\"TRUE\" Red=\"-20\"/>", "ChannelMixer", "1 -20 59 11 0", ""},
        {"<ChannelMixer Activated=\"True\" Brightness=\"500\"/>", "ChannelMixer", "1 30 59 11 500", ""},
        {"<ChannelMixer Activated=\"1\"/>", "ChannelMixer", "0 30 59 11 0",
         "invalid value : " + mixerKey + "@Activated = 1\n"},
        {"<ChannelMixer Activated=\"yes\"/>", "ChannelMixer", "0 30 59 11 0",
         "invalid value : " + mixerKey + "@Activated = yes\n"},
        // Names in other case: the keys are found all the same.
        {"<channelmixer activated=\"false\" RED=\"7\" green=\"8\"/>", "channelmixer", "0 7 8 11 0", ""},
        {"<Sepia Activated=\"FALSE\"/>", "Sepia", "0", ""},
        {"<Sepia Activated=\"abc\"/>", "Sepia", "0", "invalid value : VorSystems.Lumio.BatchProcess.Sepia@Activated = abc\n"},
        {"<LCE BrighteningLevel=\"500\" DarkeningEnable=\"0\" UseAutoSettings=\"1\"/>", "LCE",
         "0 1 500 0 0 100 0 67 0 0", "invalid value : VorSystems.Lumio.BatchProcess.LCE@UseAutoSettings = 1\n"},
        {"<Sharpness SoftenThreshold=\"TRUE\" Amount=\"-20\"/>", "Sharpness", "0 -20 5 1 10", ""},
        {"<Sharpness SoftenThreshold=\"1\" Radius=\"yes\"/>", "Sharpness", "0 100 5 1 10",
         "invalid value : VorSystems.Lumio.BatchProcess.Sharpness@Radius = yes\n"
         "invalid value : VorSystems.Lumio.BatchProcess.Sharpness@SoftenThreshold = 1\n"},
    };
    int file = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        const fs::path path = WriteProfile("Case " + std::to_string(++file) + ".xml", CString(c.element) + u"\n");
        // Copied into a string of its own, because the CString is a temporary and the characters
        // are needed for the search and the comparisons below.
        const std::u16string tag = CString(c.tag).str();
        const xml::DOMNode* element = Element(path, tag.c_str());
        // Stops here on a missing element: the readers ignore a null element without a word, and
        // the defaults would then be compared as if they had been read.
        ASSERT_NE(element, nullptr);
        std::string fields, info;
        if (tag == u"Sepia")
        {
            CBatchSepia read;
            CBatchSepiaImpl().Read(&read, element);
            fields = Fields(read);
            info = Utf8(read.GetDebugInfo());
        }
        else if (tag == u"LCE")
        {
            CBatchLCE read;
            CBatchLCEImpl().Read(&read, element);
            fields = Fields(read);
            info = Utf8(read.GetDebugInfo());
        }
        else if (tag == u"Sharpness")
        {
            CBatchSharpness read;
            CBatchSharpnessImpl().Read(&read, element);
            fields = Fields(read);
            info = Utf8(read.GetDebugInfo());
        }
        else
        {
            // The row with the lower-case "channelmixer" lands here too, since the comparisons
            // above are exact and it matches none of them.
            CBatchChannelMixer read;
            CBatchChannelMixerImpl().Read(&read, element);
            fields = Fields(read);
            info = Utf8(read.GetDebugInfo());
        }
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(info, c.debugInfo);
    }
}

// A reader of the frame's reads over keys of its own.
class FrameReader : public CBatchSettingsReader
{
public:
    // The name given here is the one that opens the trace lines, as in "[FrameReaderImpl 67]".
    FrameReader() : CBatchSettingsReader(u"FrameReaderImpl") {}
    void Read(CBatchChannelMixer* target, const xml::DOMNode* element)
    {
        // Begin comes before any read: it takes the target that receives the debug lines and the
        // prefix that each key below is added to, so ".Inner" is looked up as
        // "VorSystems.Lumio.BatchProcess.Frame.Inner". When it fails, nothing is read.
        if (!Begin(target, element, u"VorSystems.Lumio.BatchProcess.Frame"))
            return;
        // This key names an element, not an attribute. An element gives no number, so SetRed is
        // not called and the value is reported as <CXTNull>.
        ReadInt(u".Inner", target, &CBatchChannelMixer::SetRed);
        // Two Twice elements make this key occur twice. It is then passed over without a debug
        // line, and neither 1 nor 2 reaches green.
        ReadInt(u".Twice@Value", target, &CBatchChannelMixer::SetGreen);
        // This form stores into a variable and returns whether it did, instead of calling a
        // setter.
        intoFound = ReadIntInto(u"@Count", into);
        // The setter may belong to another object than the target, here the reader itself;
        // complaints still go to the target's debug info.
        ReadDouble(u"@Scale", this, &FrameReader::SetScale);
        // Uses the same setter on purpose: "2e3" is refused because exponents are not read, so the
        // scale must still hold the -0.25 from the line before.
        ReadDouble(u"@Bad", this, &FrameReader::SetScale);
        ReadName(u"@Kind", this, &FrameReader::SetKind);
        ReadName(u"@Other", this, &FrameReader::SetKind);
        // Has to be taken before End, because no rows are left after it.
        rowsDuringRead = GetRowCount();
        End();
    }
    void SetScale(double value) { scale = value; }
    // The result decides whether ReadName reports the word. "round" matches regardless of case and
    // gives true; "Square" gives false and becomes an "unknown name" line. Both are recorded
    // first, which shows that the setter was called each time.
    bool SetKind(const CString& text)
    {
        kinds.push_back(text.ToUtf8());
        return text.CompareNoCase(u"Round") == 0;
    }
    int into = -1;
    bool intoFound = false;
    double scale = 0.0;
    std::vector<std::string> kinds;
    int rowsDuringRead = 0;
};

TEST_F(BatchSettings, theReaderFrameReportsElementKeysSkipsRepeatedKeysAndHoldsNoValuesAfterwards)
{
    const fs::path path = WriteProfile(
        "Frame.xml", u"<Frame Count=\"12\" Scale=\"-0.25\" Bad=\"2e3\" Kind=\"round\" Other=\"Square\"><Inner/>"
                     u"<Twice Value=\"1\"/><Twice Value=\"2\"/></Frame>\n");
    const xml::DOMNode* element = Element(path, u"Frame");
    ASSERT_NE(element, nullptr);
    std::vector<std::string> traced;
    // The hook holds a reference to the local list, so the previous hook must be put back before
    // the list goes away. Restoring it right after the read also keeps later lines out of the
    // comparison.
    const XTTraceHook previous = SetXTTraceHook([&](const CString& line) { traced.push_back(line.ToUtf8()); });
    CBatchChannelMixer target;
    FrameReader reader;
    reader.Read(&target, element);
    SetXTTraceHook(previous);
    const std::string prefix = "VorSystems.Lumio.BatchProcess.Frame";
    // Three complaints in the order of the reads. The repeated key adds none, and "Square" is the
    // only word SetKind turned down.
    EXPECT_EQ(Utf8(target.GetDebugInfo()), "invalid value : " + prefix + ".Inner = <CXTNull>\n"
                                           "invalid value : " + prefix + "@Bad = 2e3\n"
                                           "unknown name : " + prefix + "@Other = Square\n");
    EXPECT_EQ(target.GetRed(), CBatchChannelMixer::kDefaultRed);
    EXPECT_EQ(target.GetGreen(), CBatchChannelMixer::kDefaultGreen) << "a key held twice is not read";
    EXPECT_TRUE(reader.intoFound);
    EXPECT_EQ(reader.into, 12);
    EXPECT_DOUBLE_EQ(reader.scale, -0.25);
    EXPECT_EQ(reader.kinds, (std::vector<std::string>{"round", "Square"}));
    // Only failed conversions are traced: one line for the element without a number and two for
    // "2e3". The unknown word and the repeated key leave no trace. The texts are compared exactly,
    // spelling included.
    EXPECT_EQ(traced, (std::vector<std::string>{
                          "[FrameReaderImpl 32] >> exception message = [XTData 52] abstract base calss does not return int data.",
                          "[FrameReaderImpl 67] >> key = " + prefix + "@Bad",
                          "[FrameReaderImpl 68] >> exception message = [XTStr 51] invalid string = 2e3"}));
    EXPECT_EQ(reader.rowsDuringRead, 11) << "the element, its five attributes, Inner, the two Twice and their values";
    EXPECT_EQ(reader.GetRowCount(), 0) << "no values left between reads";

    // A missing element or target changes nothing.
    CBatchChannelMixer untouched;
    // 5 is not the default of 30, so a reset to defaults would show as well as a read value.
    untouched.SetRed(5);
    CBatchChannelMixerImpl().Read(&untouched, nullptr);
    CBatchChannelMixerImpl().Read(nullptr, Element(path, u"Frame"));
    EXPECT_EQ(untouched.GetRed(), 5);
    EXPECT_EQ(Utf8(untouched.GetDebugInfo()), "");
    // An element without the keys leaves the defaults and says nothing.
    CBatchLCE lce;
    // The element is real but belongs to another reader, so none of the keys that the LCE reader
    // asks for exist under it.
    CBatchLCEImpl().Read(&lce, Element(path, u"Frame"));
    // Fields takes a CBatchLCE by non-const reference, which a temporary cannot bind to; the
    // dereferenced pointer gives an object it accepts.
    EXPECT_EQ(Fields(lce), Fields(*std::make_unique<CBatchLCE>()));
    EXPECT_EQ(Utf8(lce.GetDebugInfo()), "");
}

TEST_F(BatchSettings, dumpsNameEachFieldToTheDebugHook)
{
    std::vector<std::string> heard;
    const BatchTextHook previous = SetBatchDebugHook([&](const CString& line) { heard.push_back(line.ToUtf8()); });
    CBatchSharpness sharpness;
    sharpness.Dump();
    SetBatchDebugHook(previous);
    // An assertion and not an expectation, since the lines below index up to heard[7]: two heading
    // lines, then the six fields.
    ASSERT_EQ(heard.size(), 8u);
    EXPECT_EQ(heard[1], "Batch Sharpness :");
    // The dump has its own order, with radius before amount, unlike the written element.
    const char* labels[] = {"radius", "amount", "threshold", "soften threshold", "activated", "debug info"};
    const char* values[] = {"5", "100", "10", "true", "false", ""};
    for (size_t i = 0; i < std::size(labels); ++i)
    {
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the line begins with the label.
        EXPECT_EQ(heard[i + 2].rfind(labels[i], 0), 0u) << heard[i + 2];
        // The value is what follows "= ". For the empty debug info the line ends there and the
        // rest is empty.
        EXPECT_EQ(heard[i + 2].substr(heard[i + 2].find("= ") + 2), values[i]) << heard[i + 2];
    }
}
} // namespace batch_settings_test
