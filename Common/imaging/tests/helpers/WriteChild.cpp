// A process of its own for the writer tests that need one (a file-size
// limit, another user): writes a picture of the given size over a file
// through the image-file writer and prints the writer's results.
//   imaging_write_child <program folder> <format id, hex> <target> <width> <height>
// Prints "open <r> page <r> close <r>"; exit status 0 when all were 0.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: %s folder format target width height\n", argv[0]);
        return 2;
    }
    CreateDIBFactory();
    CPlugInManager& pm = GetPlugInManager();
    pm.SetProgramFolder(win32::Utf8ToUtf16(argv[1]).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
    const uint32_t format = uint32_t(std::strtoul(argv[2], nullptr, 16));
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    // Noise that no encoder makes small.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + size_t(stride) * size_t(height));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    uint32_t seed = 12345;
    for (size_t i = sizeof(BITMAPINFOHEADER); i < block.size(); ++i)
    {
        seed = seed * 1103515245u + 12345u;
        block[i] = BYTE(seed >> 16);
    }
    IEP_ImageRecord page{};
    page.header = header;
    page.bits = block.data() + sizeof(BITMAPINFOHEADER);
    page.pixelFormat = PF_RGB24;
    CImageFileWriter writer;
    const std::u16string target = win32::Utf8ToUtf16(argv[3]);
    const int opened = writer.Open(format, target.c_str());
    const int written = opened == 0 ? writer.WritePage(0, 1, &page, nullptr, nullptr, nullptr, 1) : opened;
    const int closed = opened != 0    ? opened
                       : written == 0 ? writer.Close(nullptr, nullptr, false, nullptr, 0, 0, 0)
                                      : writer.Abandon();
    std::printf("open %d page %d close %d\n", opened, written, closed);
    pm.Close();
    return opened == 0 && written == 0 && closed == 0 ? 0 : 1;
}
