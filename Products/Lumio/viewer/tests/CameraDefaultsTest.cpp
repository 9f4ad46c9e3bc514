// The develop page's starting values from a file's camera settings, as one
// table of recorded fields (the metadata library's own value names where a
// camera records a name), and the camera's default settings file named by the
// decoder's own metadata.
#include "Common/foundation/TextConvert.h"
#include "Common/metadata/MetadataTexts.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/viewer/CameraDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace camera_defaults_test {

namespace
{
// The library texts read as the program reads them once it started.
struct LibraryTextsOn
{
    // The loader is a process-wide setting, so it is tied to this object's life: a test declares
    // one at its top, and the destructor takes the loader away again even when an ASSERT returns
    // early.
    LibraryTextsOn() { SetStringResourceLoader(&LoadStringW); }
    ~LibraryTextsOn() { SetStringResourceLoader(nullptr); }
};

std::u16string Named(UINT id)
{
    // A text that cannot be found may come back as null; it becomes an empty string, which the
    // field source below treats as a missing field.
    const CWideString text = LoadMetadataString(nullptr, id);
    return text.GetText() ? text.GetText() : u"";
}

struct Row
{
    const char* what;
    // The recorded texts by field number; the members after it are the answers expected for them.
    std::map<int, std::u16string> fields;
    double first, second, sharpness;
    int whiteBalanceCode, whiteBalanceClass;
};
} // namespace

TEST(TheCameraDefaults, comeFromTheRecordedSettingsAsTheirRowsSay)
{
    LibraryTextsOn texts;
    // Checked first because the rows below are built from Named: with no texts loaded they would
    // hold empty fields and fail for a misleading reason.
    ASSERT_EQ(Named(35385), u"Flash") << "the metadata library's texts are not loaded";
    // Steps are limited to -4 to 4, then count 0.1 each for the first value and 0.15 for the
    // second: 7 and -9 become 4 and -4, hence 0.4 and -0.6. The sharpness scale depends on the
    // model in field 55, so a 3 gives 0.3 on one model and nothing on another.
    const Row rows[] = {
        {"no field at all", {}, 0.0, 0.0, 0.0, 0, 9},
        {"steps clamped to four", {{188, u"7"}, {189, u"-9"}}, 0.4, -0.6, 0.0, 0, 9},
        {"steps below", {{188, u"-9"}, {189, u"2"}}, -0.4, 0.3, 0.0, 0, 9},
        {"steps read as leading digits", {{188, u" 2 (high)"}}, 0.2, 0.0, 0.0, 0, 9},
        {"sharpness 3 out of a three-step model's range", {{190, u"3"}, {55, u"Canon EOS D30"}}, 0.0, 0.0, 0.0, 0, 9},
        {"sharpness 1 of a three-step model", {{190, u"1"}, {55, u"Canon EOS D30"}}, 0.0, 0.0, 0.7, 0, 9},
        {"sharpness 3 of an eight-step model", {{190, u"3"}, {55, u"Canon EOS 5D"}}, 0.0, 0.0, 0.3, 0, 9},
        {"sharpness -1 of a five-step model", {{190, u"-1"}, {55, u"Canon EOS 20D"}}, 0.0, 0.0, 0.175, 0, 9},
        {"named tones, the first field that has a text", {{322, Named(35275)}, {120, Named(35276)}, {121, Named(35279)}},
         -0.25, 0.25, 0.0, 0, 9},
        {"a name of neither side", {{211, Named(35274)}, {212, Named(35274)}}, 0.0, 0.0, 0.0, 0, 9},
        {"the words", {{239, u"LOW"}, {242, u"LOW"}}, -0.25, 0.0, 0.0, 0, 9},
        {"enhanced both", {{239, u"ENHANCED"}, {242, u"ENHANCED"}}, 0.25, 0.25, 0.0, 0, 9},
        {"named sharpness", {{246, Named(35240)}}, 0.0, 0.0, 0.5, 0, 9},
        {"named sharpness, low", {{289, Named(35485)}}, 0.0, 0.0, 0.25, 0, 9},
        {"white balance text 35385", {{224, Named(35385)}}, 0.0, 0.0, 0.0, 10, 6},
        {"white balance trimmed", {{318, u"  " + Named(35266) + u" "}}, 0.0, 0.0, 0.0, 1, 7},
        {"Preset1", {{115, u"Preset1"}}, 0.0, 0.0, 0.0, 24, 9},
        {"Incandescent", {{195, u"Incandescent"}}, 0.0, 0.0, 0.0, 14, 4},
        {"any other white balance", {{208, u"Candle"}}, 0.0, 0.0, 0.0, 12, 9},
        {"the first white-balance field with a text", {{318, u""}, {224, Named(35361)}, {208, u"Candle"}}, 0.0, 0.0, 0.0,
         11, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Answers false for an absent field and for an empty one alike. That is what lets the last
        // row pass over its empty field 318 and take the text of field 224.
        const viewer::CameraFieldSource fields = [&](int field, std::u16string& text) {
            const auto found = row.fields.find(field);
            text = found == row.fields.end() ? u"" : found->second;
            return !text.empty();
        };
        CameraDefaults answer;
        // Starts at a value other than 0, so that the check below proves the call writes this
        // member and does not just leave it.
        answer.reserved = 5.0;
        ASSERT_EQ(GetCameraDefaults(fields, &answer), 1);
        EXPECT_DOUBLE_EQ(answer.first, row.first);
        EXPECT_DOUBLE_EQ(answer.second, row.second);
        EXPECT_DOUBLE_EQ(answer.sharpness, row.sharpness);
        EXPECT_DOUBLE_EQ(answer.reserved, 0.0);
        // The code and the class are checked apart: a row with code 10 must have class 6, as the
        // table in the next test says. Unknown names give code 12 and a missing field code 0, both
        // of class 9.
        EXPECT_EQ(viewer::CameraWhiteBalanceCode(fields), row.whiteBalanceCode);
        EXPECT_EQ(answer.whiteBalanceClass, row.whiteBalanceClass);
    }
    // Without a place for the answer the call reports 0, even though the field source is empty
    // too.
    EXPECT_EQ(GetCameraDefaults({}, nullptr), 0);
    // An empty entry answers as a file without any field.
    CameraDefaults none;
    ASSERT_EQ(GetCameraDefaults(viewer::EntryFields(DirEntryRefCountPtr()), &none), 1);
    EXPECT_EQ(none.first, 0.0);
    // The class of code 0, the same as in the row without fields.
    EXPECT_EQ(none.whiteBalanceClass, 9);
}

TEST(TheCameraDefaults, classifyEveryWhiteBalanceCode)
{
    // The index is the code, from 0 to 24: code 1 has class 7, code 14 class 4. A new code needs
    // an entry here and a higher loop limit.
    const int classes[25] = {9, 7, 9, 1, 3, 5, 4, 5, 5, 5, 6, 2, 9, 9, 4, 9, 6, 5, 5, 5, 9, 1, 9, 9, 9};
    for (int code = 0; code < 25; ++code)
        EXPECT_EQ(viewer::WhiteBalanceClassOfCode(code), classes[code]) << code;
}

TEST(TheCameraDefaults, nameTheDefaultsFileTheDecoderRecordsAndReadOnlyAPlainName)
{
    // The one well-formed case. Those after it each spoil one thing and must give an empty name:
    // no content, single quotes around the id, no closing tag, no text at all.
    EXPECT_EQ(DefaultDevelopSettingsName(u"<parameters><string id=\"DefaultRPP\">Canon 5D.rpp</string></parameters>"),
              u"Canon 5D.rpp");
    EXPECT_EQ(DefaultDevelopSettingsName(u"<string id=\"DefaultRPP\"></string>"), u"");
    EXPECT_EQ(DefaultDevelopSettingsName(u"<string id='DefaultRPP'>a</string>"), u"");
    EXPECT_EQ(DefaultDevelopSettingsName(u"<string id=\"DefaultRPP\">unclosed"), u"");
    EXPECT_EQ(DefaultDevelopSettingsName(u""), u"");
    // A file without the decoder's metadata names none.
    EXPECT_EQ(DefaultDevelopSettings(u"/usr/share/doc/rawtran/IMG_5952.CR2", "/nonexistent"), u"");
    // An empty picture path names no file either, even with a folder that exists.
    EXPECT_EQ(DefaultDevelopSettings(u"", "/tmp"), u"");
}
} // namespace camera_defaults_test
