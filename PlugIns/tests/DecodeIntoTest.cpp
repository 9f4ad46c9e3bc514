// The whole-page decode into the host's memory against the packed DIB of the
// plain whole-page decode of the same file: the same bytes in every line
// (padding included), whatever the memory held before, for whole, damaged and
// refused pages, and the plain answer wherever the host declines.
#include "DecodeTestSupport.h"

#include <filesystem>

namespace decode_into_test {

using namespace decodetest;

namespace
{
constexpr uint8_t kGarbage = 0xA5;

// The host's memory: one block, filled with garbage, kept top line first or
// bottom line first; declines when asked to.
struct TestTarget
{
    IDP_PixelTarget record{sizeof(IDP_PixelTarget), this, &TestTarget::Take};
    bool topDown = true;
    bool decline = false;
    bool wrongStep = false;
    int asked = 0;
    int width = 0, height = 0, bits = 0;
    size_t stride = 0;
    std::vector<uint8_t> memory;

    static uint8_t* Take(void* context, int32_t width, int32_t height, int32_t bits, intptr_t* lineStep)
    {
        TestTarget& t = *static_cast<TestTarget*>(context);
        ++t.asked;
        if (t.decline)
            return nullptr;
        t.width = width;
        t.height = height;
        t.bits = bits;
        t.stride = StrideOf(width, bits);
        t.memory.assign(t.stride * size_t(height), kGarbage);
        const intptr_t step = intptr_t(t.stride) + (t.wrongStep ? 4 : 0);
        *lineStep = t.topDown ? step : -step;
        return t.memory.data() + (t.topDown ? 0 : (size_t(height) - 1) * t.stride);
    }
    // Line y counted from the top.
    const uint8_t* Line(int y) const { return memory.data() + size_t(topDown ? y : height - 1 - y) * stride; }
};

// Every byte of the lines of a packed DIB, top line first.
std::vector<uint8_t> LinesOfDib(const uint8_t* dib)
{
    const int width = int(Get32(dib + 4));
    const int height = int(int32_t(Get32(dib + 8)));
    const int bits = dib[14] | dib[15] << 8;
    const int colours = bits <= 8 ? int(Get32(dib + 32) ? Get32(dib + 32) : 256) : 0;
    const uint8_t* pixels = dib + Get32(dib) + 4 * size_t(colours);
    const size_t stride = StrideOf(width, bits);
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* line = pixels + size_t(height - 1 - y) * stride;
        out.insert(out.end(), line, line + stride);
    }
    return out;
}

class ADecodeIntoHostMemory : public AStandardDecoder
{
protected:
    struct Both
    {
        int32_t plainResult = 0, intoResult = 0;
        uint32_t plainFlags = 0, intoFlags = 0;
        std::vector<uint8_t> plainHeader, intoHeader; // the 40 header bytes
        std::vector<uint8_t> plainLines, intoLines;
        bool plainPicture = false, intoPicture = false;
    };

    // The file decoded both ways, each on an image of its own.
    Both DecodeBoth(const std::string& file, TestTarget& target, int32_t width = 0, int32_t height = 0)
    {
        Both b;
        DecodeRequest request{};
        request.width = width;
        request.height = height;
        request.mode = 1; // the picture itself, not an embedded one
        for (bool into : {false, true})
        {
            int32_t opened = 0;
            LPX_HANDLE h = OpenFile(file, &opened);
            EXPECT_EQ(opened, 0) << file;
            if (!h)
                return b;
            DecodeResult result{};
            const int32_t r = into ? decoder.PageDecodeInto(h, &request, &target.record, &result)
                                   : decoder.PageDecode(h, &request, &result);
            const auto* dib = static_cast<const uint8_t*>(result.picture);
            (into ? b.intoResult : b.plainResult) = r;
            (into ? b.intoFlags : b.plainFlags) = result.flags;
            (into ? b.intoPicture : b.plainPicture) = dib != nullptr;
            if (dib)
            {
                (into ? b.intoHeader : b.plainHeader).assign(dib, dib + 40);
                if (!into || !(result.flags & IDP_RESULT_PIXELS_IN_TARGET))
                    (into ? b.intoLines : b.plainLines) = LinesOfDib(dib);
                else
                    for (int y = 0; y < target.height; ++y)
                        b.intoLines.insert(b.intoLines.end(), target.Line(y), target.Line(y) + target.stride);
            }
            std::free(result.picture);
            EXPECT_EQ(decoder.CloseImage(h), 0);
        }
        return b;
    }

    // The two decodes agree, the pixels in the target (or not) as expected.
    void ExpectSameAnswer(const Both& b, bool inTarget, const std::string& what)
    {
        EXPECT_EQ(b.intoResult, b.plainResult) << what;
        EXPECT_EQ(b.intoPicture, b.plainPicture) << what;
        EXPECT_EQ((b.intoFlags & IDP_RESULT_PIXELS_IN_TARGET) != 0, inTarget) << what;
        EXPECT_EQ(b.intoFlags & ~IDP_RESULT_PIXELS_IN_TARGET, b.plainFlags) << what;
        EXPECT_EQ(b.intoHeader, b.plainHeader) << what;
        size_t first = 0;
        while (first < b.intoLines.size() && first < b.plainLines.size() && b.intoLines[first] == b.plainLines[first])
            ++first;
        EXPECT_EQ(b.intoLines.size(), b.plainLines.size()) << what;
        EXPECT_TRUE(b.intoLines == b.plainLines) << what << ": first difference at byte " << first;
    }
};
} // namespace

TEST_F(ADecodeIntoHostMemory, writesEveryByteOfTheLinesThePackedDibHolds)
{
    struct Case
    {
        const char* name;
        int width, height;
        const char* options;
    };
    // Widths whose lines end in one, two or three bytes of padding, and
    // widths whose lines do not.
    const Case cases[] = {
        {"baseline", 61, 37, "-quality 85"},
        {"thumbnail", 89, 120, "-quality 90"},
        {"two padding bytes", 90, 20, "-quality 90"},
        {"three padding bytes", 35, 9, "-quality 90"},
        {"two pixels", 2, 3, ""},
        {"three pixels", 3, 2, ""},
        {"progressive", 64, 48, "-quality 90 -progressive"},
        {"unsubsampled", 33, 17, "-quality 95 -sample 1x1"},
        {"restart markers", 80, 41, "-restart 1 -optimize"},
        {"one pixel", 1, 1, ""},
    };
    for (const Case& c : cases)
    {
        const std::string jpg = pics + "/" + c.name + ".jpg";
        ASSERT_EQ(Shell(std::string("cjpeg ") + c.options + " -outfile '" + jpg + "' '" + Source(c.width, c.height) +
                        "'"),
                  0)
            << c.name;
        for (bool topDown : {true, false})
        {
            TestTarget target;
            target.topDown = topDown;
            const Both b = DecodeBoth(jpg, target);
            const std::string what = std::string(c.name) + (topDown ? ", top line first" : ", bottom line first");
            EXPECT_EQ(b.plainResult, 0) << what;
            EXPECT_EQ(target.asked, 1) << what;
            EXPECT_EQ(target.width, c.width) << what;
            EXPECT_EQ(target.height, c.height) << what;
            EXPECT_EQ(target.bits, 24) << what;
            ExpectSameAnswer(b, true, what);
        }
    }
}

// A cut file: the lines the library made and black below them, with the
// damaged result, as in the packed DIB.
TEST_F(ADecodeIntoHostMemory, givesADamagedPageTheLinesAndResultOfThePackedDib)
{
    struct Case
    {
        const char* name;
        const char* options;
        size_t keepPercent;
    };
    const Case cases[] = {
        {"baseline", "-quality 90", 60},
        {"progressive", "-progressive", 50},
        {"restart markers", "-restart 2", 40},
        {"header only", "-quality 90", 8},
    };
    for (const Case& c : cases)
    {
        const std::string cut = CutJpeg(c.options, 95, 80, c.keepPercent);
        TestTarget target;
        target.topDown = false;
        const Both b = DecodeBoth(cut, target);
        EXPECT_LE(b.plainResult, -1000) << c.name;
        ExpectSameAnswer(b, b.plainPicture && target.asked == 1, c.name);
    }
}

// Real camera files, damaged ones among them: whatever the plain decode
// answers, the decode into host memory answers the same.
TEST_F(ADecodeIntoHostMemory, agreesWithThePlainDecodeOnRealCameraFiles)
{
    const std::string root = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif";
    std::vector<std::string> files;
    for (const char* folder : {"/samples", "/corrupt"})
        for (const auto& entry : std::filesystem::directory_iterator(root + folder))
            if (entry.path().extension() == ".jpg")
                files.push_back(entry.path().string());
    files.push_back("/usr/libexec/installed-tests/gdk-pixbuf/premature-end.jpg");
    int inTarget = 0, refused = 0;
    for (const std::string& file : files)
    {
        TestTarget target;
        // A small box: the DCT scale the decoder picks sets the size it writes.
        const Both b = DecodeBoth(file, target, 160, 120);
        const bool wrote = (b.intoFlags & IDP_RESULT_PIXELS_IN_TARGET) != 0;
        inTarget += wrote ? 1 : 0;
        refused += b.plainResult != 0 ? 1 : 0;
        ExpectSameAnswer(b, wrote, file);
        EXPECT_EQ(wrote, b.plainPicture && target.asked == 1) << file;
    }
    EXPECT_GT(inTarget, 0);
    EXPECT_GT(refused, 0);
}

// A grey page has a colour table: the host is not asked, and the answer is
// the packed DIB. So it is when the host declines, or answers lines laid out
// otherwise than asked.
TEST_F(ADecodeIntoHostMemory, givesThePlainPackedDibWhenTheHostMemoryIsNotTaken)
{
    const std::string colour = pics + "/colour.jpg", grey = pics + "/grey.jpg";
    ASSERT_EQ(Shell("cjpeg -quality 90 -outfile '" + colour + "' '" + Source(45, 29) + "'"), 0);
    ASSERT_EQ(Shell("cjpeg -grayscale -outfile '" + grey + "' '" + Source(45, 29) + "'"), 0);
    {
        TestTarget target;
        ExpectSameAnswer(DecodeBoth(grey, target), false, "grey");
        EXPECT_EQ(target.asked, 0);
    }
    {
        TestTarget target;
        target.decline = true;
        ExpectSameAnswer(DecodeBoth(colour, target), false, "declined");
        EXPECT_EQ(target.asked, 1);
    }
    {
        TestTarget target;
        target.wrongStep = true;
        ExpectSameAnswer(DecodeBoth(colour, target), false, "lines four bytes apart too many");
        EXPECT_EQ(target.asked, 1);
    }
    {
        // A record of an older, smaller size is not used.
        TestTarget target;
        target.record.size = sizeof(uint32_t);
        ExpectSameAnswer(DecodeBoth(colour, target), false, "short record");
        EXPECT_EQ(target.asked, 0);
    }
}

} // namespace decode_into_test
