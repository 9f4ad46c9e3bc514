// The develop source of a camera raw as the RAW plug-in "ID_Sensor.lpx"
// delivers it to the host (its sensor picture and RAW decode record), and a
// 16-bit grey picture read through netpbm's tifftopnm, for the develop tests.
#pragma once

#include "DevelopTestSupport.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/DecoderRawInfo.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugIn.h"
#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace developtest
{
inline const char* const kCr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";

// One undeveloped decode: the 64-bit sensor picture (rows from the top) and
// the record that came with it.
struct SensorSource
{
    int width = 0, height = 0;
    std::vector<uint16_t> samples; // four a pixel, rows from the top
    DecoderRawInfo info{};
    std::u16string name;           // the record's name (the camera-curve document)
    std::string error;

    const uint16_t* At(int x, int y) const { return samples.data() + (size_t(y) * width + x) * 4; }

    bool Decode(const std::string& file, bool half)
    {
        ID_PlugIn plugIn;
        const std::u16string path = win32::Utf8ToUtf16(LUMIO_SENSOR_FILE);
        std::copy(path.begin(), path.end(), plugIn.path);
        if (plugIn.Load() != PLUGIN_LOADED)
            return Fail("the RAW plug-in does not load");
        const std::u16string wide = win32::Utf8ToUtf16(file);
        IDP_OpenRecord source{};
        source.name = wide.c_str();
        LPX_HANDLE h = nullptr;
        if (plugIn.OpenImage(&source, &h) != 0 || !h)
            return Fail("the file does not open");
        DecodeRequest request{};
        request.flags = IDP_REQUEST_UNDEVELOPED;
        request.mode = half ? 2 : 1;
        DecodeResult out{};
        const int32_t r = plugIn.PageDecode(h, &request, &out);
        bool ok = r == 0 && out.picture && (out.flags & IDP_RESULT_RAW_INFO) && out.rawInfo;
        if (ok)
        {
            info = *static_cast<const DecoderRawInfo*>(out.rawInfo);
            if (info.decoderName)
                name = info.decoderName;
            info.decoderName = nullptr;
            ok = Unpack(static_cast<const uint8_t*>(out.picture));
        }
        std::free(out.picture);
        plugIn.CloseImage(h);
        return ok ? true : Fail("no sensor picture (" + std::to_string(r) + ")");
    }

    // The picture as the develop processor takes it: 64 bits a pixel,
    // stored rows from the bottom.
    CDIBPtr Picture() const
    {
        CDIBFactoryLock factory;
        CDIBPtr dib = factory->GetDIB(width, height, 64, 0, nullptr, nullptr, FALSE);
        if (dib.IsNull())
            return dib;
        for (int y = 0; y < height; ++y)
            std::memcpy(dib->GetScanLine(height - 1 - y), At(0, y), size_t(width) * 8);
        return dib;
    }

private:
    bool Fail(const std::string& why)
    {
        error = why;
        return false;
    }
    bool Unpack(const uint8_t* block)
    {
        int32_t w = 0, h = 0;
        uint16_t bits = 0;
        std::memcpy(&w, block + 4, 4);
        std::memcpy(&h, block + 8, 4);
        std::memcpy(&bits, block + 14, 2);
        if (bits != 64 || w <= 0 || h == 0)
            return false;
        const bool bottomUp = h > 0;
        width = w;
        height = bottomUp ? h : -h;
        samples.resize(size_t(width) * height * 4);
        const size_t stride = size_t(width) * 8;
        const uint8_t* pixels = block + 40;
        for (int y = 0; y < height; ++y)
            std::memcpy(samples.data() + size_t(y) * width * 4, pixels + stride * (bottomUp ? height - 1 - y : y),
                        stride);
        return true;
    }
};

// The sample raw's sensor picture, decoded once per process (full size or
// half size).
inline const SensorSource& SampleSensor(bool half)
{
    static SensorSource* sources[2] = {nullptr, nullptr};
    SensorSource*& s = sources[half ? 1 : 0];
    if (!s)
    {
        s = new SensorSource;
        s->Decode(kCr2, half);
    }
    return *s;
}

// A 16-bit grey TIFF read through tifftopnm (a PGM, big-endian words).
struct Grey16
{
    int width = 0, height = 0;
    std::vector<uint16_t> values;
    uint16_t At(int x, int y) const { return values[size_t(y) * width + x]; }

    bool Read(const std::string& tiff)
    {
        std::string bytes;
        FILE* pipe = ::popen(("tifftopnm -byrow '" + tiff + "' 2>/dev/null").c_str(), "r");
        if (!pipe)
            return false;
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes.append(buffer, n);
        if (::pclose(pipe) != 0)
            return false;
        std::istringstream in(bytes);
        std::string magic;
        int maxval = 0;
        in >> magic >> width >> height >> maxval;
        in.get();
        if (magic != "P5" || maxval < 256 || width <= 0 || height <= 0)
            return false;
        const size_t start = size_t(in.tellg());
        if (bytes.size() < start + size_t(width) * height * 2)
            return false;
        values.resize(size_t(width) * height);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = uint16_t(uint8_t(bytes[start + 2 * i]) << 8 | uint8_t(bytes[start + 2 * i + 1]));
        return true;
    }
};
} // namespace developtest
