/*
 * Holds one slide of a show: its caption texts and styles, the transitions it can use, its picture
 * and its sound. The picture comes from a file path or from a picture source; TakeImage and
 * GiveBack form a pair around each use, so an image goes back the way it came. GetPicture decodes,
 * flattens and optionally filters the picture while holding m_lock. Sound is either an annotation
 * found by GetAudioFile or a group file, which OpenGroupAudio must open before the play, pause and
 * volume calls have an effect. The destructor deletes sound files on disk only when
 * m_temporaryFiles is set.
 */
#include "Products/Lumio/slideshow/player/D3DSlideShowItem.h"

#include "Products/Lumio/slideshow/player/SlideShow.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/DiffuseGlow.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Platform/media/FilterGraph.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/SystemMetrics.h"

#include <cmath>

namespace
{
constexpr int kDecodeModeHint = 4;     // the decoder may take a faster path (a hint without develop settings)
constexpr int kSaturationEffectValue = 20;

// A folder of that name does not count as a file.
bool FileExists(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

// Gives hundredths of a decibel, with 0 as full volume. The small constant keeps the logarithm
// finite at volume 0: 100 gives 0, 50 gives -601 and 0 gives -9999.
long VolumeToDecibels(unsigned volume)
{
    return static_cast<long>(std::trunc(2000.0 * std::log10(0.99999 * volume / 100.0 + 0.00001) + 0.5));
}

CTextProperties CD3DSlideShowItem::Style::Properties() const
{
    CTextProperties p;
    p.font = font;
    p.backgroundColor = backgroundColor;
    p.fontColor = fontColor;
    p.alignment = alignment;
    p.drawBackground = drawBackground;
    return p;
}

CD3DSlideShowItem::CD3DSlideShowItem(std::u16string path, int) : m_path(std::move(path)) { Initialise(); }

CD3DSlideShowItem::CD3DSlideShowItem(CSlidePictureSource* source, int) : m_temporaryFiles(0), m_source(source)
{
    Initialise();
}

// Run by both constructors, so header, footer and caption have usable system colours and a font
// even if no setter is called. The font is a stock object, which needs no DeleteObject.
void CD3DSlideShowItem::Initialise()
{
    m_backgroundColor = GetSysColor(COLOR_WINDOW);
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    for (Style* s : {&m_header, &m_footer, &m_caption})
    {
        s->drawBackground = 0;
        s->fontColor = GetSysColor(COLOR_WINDOWTEXT);
        s->backgroundColor = GetSysColor(COLOR_WINDOW);
        s->alignment = 0;
        s->font = font;
    }
}

CD3DSlideShowItem::~CD3DSlideShowItem()
{
    // Still set only if GetPicture was left before it could give the image back.
    if (m_image)
        GiveBack(m_image);
    if (m_temporaryFiles)
    {
        if (!m_annotationPath.empty() && FileExists(m_annotationPath))
            DeleteFileW(m_annotationPath.c_str());
        if (!m_groupAudioPath.empty() && FileExists(m_groupAudioPath))
            DeleteFileW(m_groupAudioPath.c_str());
    }
    m_groupAudio.reset();
}

// ---- captions and settings -------------------------------------------------------------------

void CD3DSlideShowItem::SetHeader(std::u16string text, int useBackground, COLORREF background, int alignment)
{
    // Text, background and alignment are set here, font and text colour in SetHeaderFont. Neither
    // touches the other's fields, so the two calls can come in either order. Footer and caption
    // are split the same way.
    m_headerText = std::move(text);
    m_header.drawBackground = useBackground;
    m_header.backgroundColor = background;
    m_header.alignment = alignment;
}

void CD3DSlideShowItem::SetHeaderFont(const LOGFONTW& font, COLORREF textColour)
{
    m_header.font = font;
    m_header.fontColor = textColour;
}

void CD3DSlideShowItem::SetFooter(std::u16string text, int useBackground, COLORREF background, int alignment)
{
    m_footerText = std::move(text);
    m_footer.drawBackground = useBackground;
    m_footer.backgroundColor = background;
    m_footer.alignment = alignment;
}

void CD3DSlideShowItem::SetFooterFont(const LOGFONTW& font, COLORREF textColour)
{
    m_footer.font = font;
    m_footer.fontColor = textColour;
}

void CD3DSlideShowItem::SetCaption(std::u16string text, int useBackground, COLORREF background, int alignment)
{
    m_captionText = std::move(text);
    m_caption.drawBackground = useBackground;
    m_caption.backgroundColor = background;
    m_caption.alignment = alignment;
}

void CD3DSlideShowItem::SetCaptionFont(const LOGFONTW& font, COLORREF textColour)
{
    m_caption.font = font;
    m_caption.fontColor = textColour;
}

int CD3DSlideShowItem::SetBackgroundColor(COLORREF colour)
{
    m_backgroundColor = colour;
    return 1;
}

// ---- transitions --------------------------------------------------------------------------------

int CD3DSlideShowItem::SetTransition(int index)
{
    m_transitions.assign(1, static_cast<unsigned>(index));
    m_transitionPosition = -1;
    return 1;
}

int CD3DSlideShowItem::SetTransitions(const std::vector<unsigned>& indices, int start)
{
    m_transitions = indices;
    // -1 means that no position has been chosen yet. With three entries a start of 2 is kept,
    // while 3 or -1 leaves the choice to NextTransition.
    m_transitionPosition = start >= 0 && start < static_cast<int>(indices.size()) ? start : -1;
    return 1;
}

unsigned CD3DSlideShowItem::TransitionSeed(bool) const
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<unsigned>(now.QuadPart);
}

// The list must not be empty, as its size is the divisor. Both callers return earlier for lists of
// fewer than two entries.
int CD3DSlideShowItem::RandomPosition(bool next) const
{
    win32::Srand(TransitionSeed(next));
    return win32::Rand() % static_cast<int>(m_transitions.size());
}

// Moves on, then returns the entry reached. The first call without a position starts at a random
// one, and later calls go round in order: with three entries and a random start of 1, the
// positions are 1, 2, 0, 1.
int CD3DSlideShowItem::NextTransition()
{
    if (m_transitions.empty())
        return -1;
    if (m_transitions.size() == 1)
        return static_cast<int>(m_transitions[0]);
    if (m_transitionPosition < 0)
        m_transitionPosition = RandomPosition(true);
    else
        m_transitionPosition = (m_transitionPosition + 1) % static_cast<int>(m_transitions.size());
    return static_cast<int>(m_transitions[m_transitionPosition]);
}

// Does not move the position. While none is chosen it returns a random entry without storing it,
// so two calls in a row can differ and NextTransition may start elsewhere.
int CD3DSlideShowItem::CurrentTransition()
{
    if (m_transitions.empty())
        return -1;
    if (m_transitions.size() == 1)
        return static_cast<int>(m_transitions[0]);
    if (m_transitionPosition < 0)
        return static_cast<int>(m_transitions[RandomPosition(false)]);
    return static_cast<int>(m_transitions[m_transitionPosition]);
}

// ---- the picture -----------------------------------------------------------------------------------

Image* CD3DSlideShowItem::TakeImage()
{
    if (m_source)
        return m_source->CreateImage();
    return new Image(m_path.c_str(), u"SlideShow");
}

// Must take the same branch as TakeImage: an image from the source belongs to the source and must
// not be deleted here.
void CD3DSlideShowItem::GiveBack(Image* image)
{
    if (!image)
        return;
    if (m_source)
        m_source->ReleaseImage(image);
    else
        delete image;
    // Without this the destructor would give the same image back a second time.
    if (image == m_image)
        m_image = nullptr;
}

CDIBPtr CD3DSlideShowItem::GetPicture(const RECT& target, int effect)
{
    if (!m_isPicture)
        return CDIBPtr();
    std::lock_guard lock(m_lock);
    // Kept in the member rather than in a local, so the destructor can still return it if loading
    // is cut short.
    m_image = TakeImage();
    if (!m_image)
        return CDIBPtr();
    m_image->SetCurrentPage(m_page);
    ImageLoadOptions options;
    options.maxWidth = target.right - target.left;
    options.maxHeight = target.bottom - target.top;
    options.gamma = m_gamma;
    options.alphaMatte = m_backgroundColor;
    if (m_decodeHint && m_developSettings.empty())
        options.mode = kDecodeModeHint;
    m_lastDecodeMode = options.mode;
    // An empty string is passed on as null, meaning no settings.
    m_image->SetDevelopSettings(m_developSettings.empty() ? nullptr : m_developSettings.c_str());
    CDIBPtr picture;
    if (m_image->Load(options))
        picture = m_image->GetPageDIB(m_page);
    if (!picture.IsNull())
    {
        // A transparent picture is shown over the slide's background colour,
        // as a window shows one over its background.
        picture = picture->GetBitCount() == 32 ? IP_FlattenOverColour(picture, m_backgroundColor)
                                               : IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
        if (!picture.IsNull())
        {
            // Kept apart from the picture, so an unknown effect or a filter that yields nothing
            // leaves the unfiltered picture in place.
            CDIBPtr changed;
            switch (effect)
            {
            case kEffectChannelMixer:
            {
                CChannelMixer filter;
                CChannelMixerParams params; // 30, 59, 11, 0: a grey picture
                changed = filter.Run(picture, params);
                break;
            }
            case kEffectColorize:
            {
                CColorize filter;
                CColorizeParams params; // 8 and 24
                changed = filter.Run(picture, params);
                break;
            }
            case kEffectSaturation:
            {
                CSaturation filter;
                CSaturationParams params;
                params.saturation = kSaturationEffectValue;
                changed = filter.Run(picture, params);
                break;
            }
            case kEffectDiffuseGlow:
            {
                CDiffuseGlow filter;
                CDiffuseGlowParams params; // 15
                changed = filter.Run(picture, params);
                break;
            }
            default: break;
            }
            if (!changed.IsNull())
                picture = changed;
        }
    }
    GiveBack(m_image);
    return picture;
}

// ---- the audio annotation ------------------------------------------------------------------------------

std::u16string CD3DSlideShowItem::GetAudioFile()
{
    // A path once found is reused; a search that found nothing is repeated on the next call. Sound
    // stored inside the image comes first, and only an image without any leads to the search for a
    // wav file beside it.
    if (!m_annotationPath.empty())
        return m_annotationPath;
    Image* image = TakeImage();
    if (!image)
        return {};
    if (image->HasAudio())
    {
        WCHAR folder[MAX_PATH + 1] = {};
        WCHAR name[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, folder);
        if (GetTempFileNameW(folder, u"Audio", 0, name) != 0)
        {
            // GetTempFileNameW has already created an empty file under this name, so it has to be
            // removed when saving fails.
            if (image->SaveAudio(name))
                m_annotationPath = name;
            else
                DeleteFileW(name);
        }
        GiveBack(image);
        m_temporaryFiles = 1;
        // All three links point at the slide itself, which makes it a group of one.
        if (!m_annotationPath.empty())
            m_groupHead = m_previous = m_next = m_index;
        return m_annotationPath;
    }
    // m_realPath wins when it is set. A slide built on a source has no m_path, so without
    // m_realPath the search ends below.
    const std::u16string file = m_realPath.empty() ? m_path : m_realPath;
    GiveBack(image);
    if (file.empty() || !FileExists(file))
        return {};
    WCHAR wav[MAX_PATH + 1] = {};
    if (!ReplaceExtension(file.c_str(), u"wav", wav, MAX_PATH + 1) || !FileExists(wav))
        return {};
    // This wav file was there before the slide show, so the destructor must leave it alone.
    m_temporaryFiles = 0;
    m_annotationPath = wav;
    m_groupHead = m_previous = m_next = m_index;
    return m_annotationPath;
}

void CD3DSlideShowItem::RemoveFile()
{
    // A slide built on a source has no path, so its links and files stay untouched.
    if (m_path.empty())
        return;
    m_groupHead = m_previous = m_next = -1;
    DeleteFileW(m_path.c_str());
}

// ---- group audio -------------------------------------------------------------------------------------------

void CD3DSlideShowItem::SetGroupAudio(std::u16string path, int temporary)
{
    m_groupAudioPath = std::move(path);
    m_temporaryFiles = temporary;
}

int CD3DSlideShowItem::OpenGroupAudio()
{
    // Calling again while a graph is open is harmless and returns 1. A new graph reaches the
    // member only after RenderFile succeeds, so after a failure the other group audio calls still
    // find nothing open.
    if (m_groupAudioPath.empty())
        return 0;
    if (m_groupAudio)
        return 1;
    auto graph = std::make_unique<media::FilterGraph>();
    if (!graph->RenderFile(m_groupAudioPath))
        return 0;
    m_groupAudio = std::move(graph);
    return 1;
}

int CD3DSlideShowItem::PlayGroupAudio() { return m_groupAudio && m_groupAudio->Run() ? 1 : 0; }

int CD3DSlideShowItem::PauseGroupAudio() { return m_groupAudio && m_groupAudio->Pause() ? 1 : 0; }

int CD3DSlideShowItem::StopGroupAudio()
{
    if (!m_groupAudio)
        return 1;
    m_groupAudio->Stop();
    // Rewound and then paused, so that the next PlayGroupAudio starts from the beginning.
    m_groupAudio->SetCurrentPosition(0);
    m_groupAudio->Pause();
    return 1;
}

void CD3DSlideShowItem::SetGroupAudioVolume(unsigned volume)
{
    // A volume set while nothing is open is dropped, not kept for a later OpenGroupAudio.
    if (m_groupAudio)
        m_groupAudio->SetVolume(VolumeToDecibels(volume));
}
