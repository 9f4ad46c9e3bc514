/* A command plug-in the command host's tests run. Its commands:
 *   0 "Probe the Pictures": writes what it was handed and what each of the
 *     twenty host services answered into the report file named by
 *     LUMIO_TEST_COMMAND_REPORT (lines "key value"), with the pictures the
 *     services gave beside it; answers 0 with result 1 (files changed);
 *   1 "Fail": answers LUMIO_TEST_COMMAND_CODE (-20 when unset);
 *   2 "Refuse": answers -11;
 *   3 "Crash in a Service": hands a service a record it cannot write;
 *   4 an older, shorter record.
 * Placement flags 0x10, 0, 0x41, 0x24 and none. */
#include "Common/plugins/PlugInInterface.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

LPX_FILE_VERSION(1, 0, 0, 1)

static uint8_t commandBytes[4 * sizeof(CXP_CommandInfo) + CXP_COMMAND_SHORT_SIZE];
static CXP_PlugInInfo info = {0, 0, "Probe commands", 0, 5, 0};

static void Describe(int index, const char* menu, const char* button, uint32_t placement, int full)
{
    CXP_CommandInfo c;
    memset(&c, 0, sizeof c);
    c.flags = full ? CXP_COMMAND_FULL : 0;
    snprintf(c.name, sizeof c.name, "probe%d", index);
    snprintf(c.menuText, sizeof c.menuText, "%s", menu);
    snprintf(c.description, sizeof c.description, "The probe's command %d", index);
    c.iconIndex = 10 + index;
    if (full)
    {
        snprintf(c.buttonText, sizeof c.buttonText, "%s", button);
        c.placementFlags = placement;
    }
    memcpy(commandBytes + (size_t)index * sizeof(CXP_CommandInfo), &c,
           full ? sizeof(CXP_CommandInfo) : CXP_COMMAND_SHORT_SIZE);
}

LPX_EXPORT int32_t CXP_Init(PlugInHostBlock* host)
{
    (void)host;
    Describe(0, "&Probe the Pictures", "Probe", 0x10, 1);
    Describe(1, "&Fail", "Fail", 0, 1);
    Describe(2, "Refuse", "Refuse", 0x41, 1);
    Describe(3, "Crash in a Service", "Crash", 0x24, 1);
    Describe(4, "Older Record", "", 0, 0);
    info.commands = (const CXP_CommandInfo*)commandBytes;
    return 0;
}

LPX_EXPORT int32_t CXP_Free(void) { return 0; }
LPX_EXPORT int32_t CXP_GetPlugInInfo(const CXP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}

static FILE* report;
static char reportPath[1024];

static void Line(const char* key, long value) { fprintf(report, "%s %ld\n", key, value); }

static void Text(const char* key, const char* value) { fprintf(report, "%s %s\n", key, value ? value : "(null)"); }

/* A packed DIB into a file beside the report. */
static void Keep(const char* suffix, const void* picture)
{
    char path[1100];
    const uint32_t* header = (const uint32_t*)picture;
    const int32_t width = (int32_t)header[1], height = (int32_t)header[2];
    const uint16_t bits = ((const uint16_t*)picture)[7];
    const uint32_t used = header[8];
    const size_t colours = used ? used : (bits <= 8 ? (size_t)1 << bits : 0);
    const size_t stride = (((size_t)width * bits + 31) / 32) * 4;
    const size_t size = 40 + colours * 4 + stride * (size_t)(height < 0 ? -height : height);
    snprintf(path, sizeof path, "%s.%s", reportPath, suffix);
    FILE* out = fopen(path, "wb");
    if (out)
    {
        fwrite(picture, 1, size, out);
        fclose(out);
    }
}

static void Field(CXP_InvokeInfo* block, const char* label, const char* path, const char* name)
{
    HostFieldRequest request;
    char key[64];
    memset(&request, 0, sizeof request);
    request.name = name;
    int32_t code = block->GetFileField(path, 0, &request);
    snprintf(key, sizeof key, "%s.code", label);
    Line(key, code);
    if (code != 0)
        return;
    snprintf(key, sizeof key, "%s.type", label);
    Line(key, (long)request.type);
    snprintf(key, sizeof key, "%s.size", label);
    Line(key, (long)request.size);
    snprintf(key, sizeof key, "%s.bytes", label);
    fprintf(report, "%s", key);
    for (uint32_t i = 0; i < request.size; ++i)
        fprintf(report, " %02x", ((const unsigned char*)request.data)[i]);
    fprintf(report, "\n");
    free(request.data);
}

static int32_t SetText(CXP_InvokeInfo* block, const char* path, const char* name, uint32_t type, const char* value)
{
    HostFieldRequest request;
    memset(&request, 0, sizeof request);
    request.name = name;
    request.type = type;
    request.data = (void*)value;
    request.size = value ? (uint32_t)strlen(value) + 1 : 0;
    return block->SetFileField(path, 0, &request);
}

static void Probe(CXP_InvokeInfo* block)
{
    char key[64];
    Line("version", (long)block->version);
    Line("command", block->commandIndex);
    Line("items", block->itemCount);
    Line("parent", block->parent != 0);
    for (int i = 0; i < block->itemCount; ++i)
    {
        snprintf(key, sizeof key, "item%d.path", i);
        Text(key, block->items[i].path);
        snprintf(key, sizeof key, "item%d.flags", i);
        Line(key, (long)block->items[i].flags);
    }
    int reservedZero = 1;
    for (size_t i = 0; i < sizeof block->reserved; ++i)
        reservedZero &= block->reserved[i] == 0;
    Line("reservedZero", reservedZero);
    if (block->itemCount < 1)
        return;
    const CXP_ItemInfo* first = &block->items[0];
    const char* last = block->items[block->itemCount - 1].path;

    HostImageInfo image;
    memset(&image, 0x55, sizeof image);
    int32_t code = block->GetItemImageInfo(first, &image);
    fprintf(report, "imageInfo %d %d %d %d %d %d %d\n", code, image.width, image.height, image.imageType,
            image.bitsPerPixel, image.bitsPerSample, image.pageCount);
    code = block->GetFileImageInfo(last, &image);
    fprintf(report, "lastImageInfo %d %d %d %d\n", code, image.width, image.height, image.pageCount);
    code = block->GetFileImageInfo("/no/such/picture.jpg", &image);
    Line("missingImageInfo", code);

    HostPageInfo page;
    code = block->GetItemPageInfo(first, 0, &page);
    fprintf(report, "pageInfo %d %d %d %d %d\n", code, page.width, page.height, page.bitsPerPixel, page.bitsPerSample);
    Line("secondPage", block->GetFilePageInfo(first->path, 1, &page));

    HostPictureRequest picture;
    memset(&picture, 0, sizeof picture);
    code = block->DecodeItemPicture(first, &picture);
    Line("decodeItem", code);
    if (code == 0)
    {
        Keep("decoded", picture.picture);
        /* The decoded picture written again as a JPEG through the host. */
        uint32_t size = 0;
        static uint8_t params[8192];
        Line("defaultParams", block->GetDefaultEncodeParams(0x47504A, &size, 0));
        Line("defaultParamsSize", (long)size);
        int32_t filled = size <= sizeof params ? block->GetDefaultEncodeParams(0x47504A, &size, params) : -1;
        Line("defaultParamsFilled", filled);
        const uint8_t* dib = (const uint8_t*)picture.picture;
        const uint32_t used = ((const uint32_t*)dib)[8];
        const uint16_t bits = ((const uint16_t*)dib)[7];
        const size_t colours = used ? used : (bits <= 8 ? (size_t)1 << bits : 0);
        char saved[1100];
        snprintf(saved, sizeof saved, "%s.saved.jpg", reportPath);
        Line("saveImage", block->SaveImageFile(dib, dib + 40 + colours * 4, 0x47504A, filled == 0 ? params : 0, saved,
                                               0, 0));
        free(picture.picture);
    }
    memset(&picture, 0, sizeof picture);
    picture.flags = HOST_PICTURE_FIT;
    picture.boxWidth = 64;
    picture.boxHeight = 64;
    code = block->GetItemPicture(first, &picture);
    Line("itemPicture", code);
    if (code == 0)
    {
        const int32_t* header = (const int32_t*)picture.picture;
        fprintf(report, "itemPictureSize %d %d\n", header[1], header[2]);
        free(picture.picture);
    }
    memset(&picture, 0, sizeof picture);
    code = block->GetFilePicture(last, &picture);
    Line("filePicture", code);
    if (code == 0)
        free(picture.picture);
    memset(&picture, 0, sizeof picture);
    code = block->DecodeFilePicture(last, &picture);
    Line("decodeFile", code);
    if (code == 0)
        free(picture.picture);
    Line("missingPicture", block->GetFilePicture("/no/such/picture.jpg", &picture));

    Line("paramsDialogUnknownFormat", block->ShowEncodeParamsDialog(0, 0x12345678, 0));

    int32_t count = -1;
    Line("formatsNoCount", block->GetEncoderFormats(0, 0));
    code = block->GetEncoderFormats(&count, 0);
    Line("formatCount", count);
    if (code == 0 && count > 0)
    {
        const IEP_FormatInfoS** formats = (const IEP_FormatInfoS**)calloc((size_t)count, sizeof *formats);
        int32_t again = 0;
        block->GetEncoderFormats(&again, formats);
        Line("formatCountAgain", again);
        fprintf(report, "formats");
        for (int32_t i = 0; i < again; ++i)
            fprintf(report, " %x", formats[i]->formatId);
        fprintf(report, "\n");
        free(formats);
    }

    /* Catalog fields: the first item as it came, then written and read back. */
    HostFieldRequest rating;
    memset(&rating, 0, sizeof rating);
    rating.name = "Rating";
    Line("unratedRating", block->GetItemField(first, 0, &rating));
    Field(block, "keywordsBefore", first->path, "Keywords");
    Line("setDescription", SetText(block, first->path, "Description", HOST_FIELD_TEXT, "Set by a plug-in"));
    Line("setRating", SetText(block, first->path, "Rating", HOST_FIELD_TEXT, "3"));
    Line("setRatingAsList", SetText(block, first->path, "Rating", HOST_FIELD_TEXT_LIST, "4"));
    Line("setKeywords", SetText(block, first->path, "Keywords", HOST_FIELD_TEXT_LIST, "a\0b\0"));
    Field(block, "description", first->path, "Description");
    Field(block, "rating", first->path, "Rating");
    Field(block, "keywords", first->path, "Keywords");
    Field(block, "unknownField", first->path, "Colour");
    Field(block, "missingEntry", "/no/such/picture.jpg", "Description");

    Line("selectNothing", block->SelectItems(0));
    void* pointer = 0;
    Line("componentManager", block->GetComponentManager(&pointer));
    Line("componentManagerSet", pointer != 0);
    pointer = 0;
    Line("hostContext", block->GetHostContext(&pointer));
    Line("hostContextSet", pointer != 0);
    char name[260];
    code = block->GetOriginalsFolderNameA(name, sizeof name);
    Line("originals", code);
    if (code == 0)
        Text("originalsName", name);
    memcpy(name, "keep", 5);
    Line("originalsTooSmall", block->GetOriginalsFolderNameA(name, 4));
    Text("originalsUntouched", name);
    code = block->GetDevelopedFolderNameA(name, sizeof name);
    Line("developed", code);
    if (code == 0)
        Text("developedName", name);
}

LPX_EXPORT int32_t CXP_InvokeCommand(CXP_InvokeInfo* block, int32_t* result)
{
    const char* where = getenv("LUMIO_TEST_COMMAND_REPORT");
    switch (block->commandIndex)
    {
    case 0:
        if (!where)
            return -1;
        snprintf(reportPath, sizeof reportPath, "%s", where);
        report = fopen(reportPath, "w");
        if (!report)
            return -1;
        Probe(block);
        fprintf(report, "end 1\n");
        fclose(report);
        *result = CXP_RESULT_FILES_CHANGED;
        return 0;
    case 1:
    {
        const char* code = getenv("LUMIO_TEST_COMMAND_CODE");
        return code ? atoi(code) : -20;
    }
    case 2:
        return -11;
    case 3:
        /* The host writes the answer where no record is. */
        return block->GetFileImageInfo(block->itemCount ? block->items[0].path : "", (HostImageInfo*)(intptr_t)16);
    default:
        *result = 4;
        return 0;
    }
}
