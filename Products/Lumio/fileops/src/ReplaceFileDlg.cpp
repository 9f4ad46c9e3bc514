// The overwrite question of a copy or move, with the two files compared.

#include "Products/Lumio/fileops/ReplaceFileDlg.h"

#include "Products/Lumio/fileops/FileOperationEngine.h"

#include "Common/foundation/FileOps.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sys/stat.h>

// One of a pair of image views: zoomed and fitted together, and with
// "MoveCopyScrollUnison" scrolled together.
class MCImageView : public ImageView
{
public:
    MCImageView(HINSTANCE module, HWND parent, COptions* options) : ImageView(module, parent), options(options) {}
    // Links the two views without passing ownership; the dialog calls it on each once both exist.
    // Until then partner is null, and fitting and scrolling concern this view alone.
    void SetPartner(MCImageView* other) { partner = other; }
    // The same fitting zoom on both views (at most 100), both centred.
    void FitBoth(HWND box)
    {
        // One box serves both views, so the result does not depend on which view is asked. A
        // client rectangle starts at 0,0, so right and bottom are its width and height.
        RECT client{};
        ::GetClientRect(box, &client);
        double zoom = kNoZoom;
        for (MCImageView* view : {this, partner})
            if (view && view->GetImage())
            {
                // Each picture can only lower the zoom, so the one that fits worst decides. In a
                // 200 x 150 box a 400 x 300 picture gives 0.5 and an 800 x 300 one gives 0.25, and
                // both views get 0.25. A picture without a positive size is passed over, which
                // also keeps the division from zero.
                const int w = view->GetImage()->GetWidth(0), h = view->GetImage()->GetHeight(0);
                if (w > 0 && h > 0)
                    zoom = std::min({zoom, double(client.bottom) / h, double(client.right) / w});
            }
        // No view had a picture with a size, so the zooms stay as they were.
        if (zoom == kNoZoom)
            return;
        zoom = std::min(zoom, ReplaceFileDlg::kMostZoom);
        for (MCImageView* view : {this, partner})
            if (view)
                view->SetZoom(zoom, true);
    }

protected:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Read before the base class handles the message, because its handling may pan the
        // picture; the difference afterwards shows whether this mouse move scrolled.
        const POINT before = GetScrollPosition();
        const LRESULT r = ImageView::WindowProc(hwnd, message, wParam, lParam);
        // The setting is read afresh on each mouse move, so a change from the preview menu works
        // at once. The partner is moved by kMsgSetScrollPos and not by a mouse move, so its own
        // WindowProc does not send the scroll back.
        if (message == WM_MOUSEMOVE && partner && options && options->GetMoveCopyOptions().Lock()->scrollUnison)
        {
            const POINT now = GetScrollPosition();
            if ((now.x != before.x || now.y != before.y) && GetImage() && partner->GetImage())
            {
                // The position is scaled by the ratio of the picture sizes, so both views show the
                // same relative part. With 400 pixels across here and 800 in the partner, a
                // position of 50 becomes 100. The max with 1 guards the division.
                const double sx = double(partner->GetImage()->GetWidth(0)) / std::max(1, GetImage()->GetWidth(0));
                const double sy = double(partner->GetImage()->GetHeight(0)) / std::max(1, GetImage()->GetHeight(0));
                // A local array is enough, since SendMessageW returns only after the partner has
                // handled the message.
                const int position[2] = {int(now.x * sx), int(now.y * sy)};
                ::SendMessageW(partner->GetWindow(), kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(position));
            }
        }
        return r;
    }

private:
    // A start value above any real ratio, so the first measured picture replaces it; finding it
    // unchanged means nothing was measured.
    static constexpr double kNoZoom = 1e300;
    COptions* options;
    MCImageView* partner = nullptr;
};

namespace
{
std::u16string EntryText(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }
std::string Utf8Of(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// A folder that already ends in a slash gets no second one, so "/" and "a.jpg" give "/a.jpg". An
// empty folder gives the bare name.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    return folder.empty() ? name : folder + (folder.back() == u'/' ? u"" : u"/") + name;
}
std::u16string NameOfPath(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The defaults describe a file that could not be read: absent, no bytes and a zero time, which
// DateText turns into an empty text.
struct FileFacts
{
    bool exists = false;
    INT64 size = 0;
    struct timespec written{};
};
FileFacts FactsOf(const std::u16string& path)
{
    FileFacts facts;
    struct stat st{};
    // stat follows symbolic links, so the size and time are those of the file a link leads to. Any
    // failure, not just a missing file, leaves the defaults.
    if (::stat(Utf8Of(path).c_str(), &st) == 0)
    {
        facts.exists = true;
        facts.size = st.st_size;
        facts.written = st.st_mtim;
    }
    return facts;
}

std::u16string GroupedDigits(INT64 value)
{
    std::u16string digits = win32::Utf8ToUtf16(std::to_string(value));
    // Commas go in from the right, so the positions still to come are not shifted. 1234567 has 7
    // digits: position 4 gives 1234,567, then position 1 gives 1,234,567. Stopping at 0 keeps 123
    // from getting a leading comma.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), u",");
    return digits;
}

// The user's short date and time of a moment.
std::u16string DateText(const struct timespec& when)
{
    // Zero seconds stands for "no date", which makes Compare choose the text with the size alone.
    if (when.tv_sec == 0)
        return {};
    std::tm local{};
    const time_t seconds = when.tv_sec;
    localtime_r(&seconds, &local);
    SYSTEMTIME st{};
    // struct tm counts years from 1900 and months from 0, while SYSTEMTIME wants the calendar year
    // and months from 1.
    st.wYear = WORD(local.tm_year + 1900);
    st.wMonth = WORD(local.tm_mon + 1);
    st.wDay = WORD(local.tm_mday);
    st.wHour = WORD(local.tm_hour);
    st.wMinute = WORD(local.tm_min);
    st.wSecond = WORD(local.tm_sec);
    WCHAR date[50] = {}, time[50] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 50);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 50);
    return std::u16string(date) + u" " + time;
}

std::u16string TextOfSource(const ReplaceFileQuestion& question) { return EntryText(question.source->GetPath(FALSE)); }

// Accepts null, so callers can pass an image that was never opened.
bool PictureKnown(Image* image) { return image && image->GetWidth(0) > 0 && image->GetHeight(0) > 0; }

// The type is the extension in capitals, "a.jpg" giving "JPG", and empty without a dot. Only the
// letters a to z are raised, so the result does not depend on the locale.
std::u16string TypeText(const std::u16string& path)
{
    const size_t dot = path.find_last_of(u'.');
    std::u16string type = dot == std::u16string::npos ? u"" : path.substr(dot + 1);
    for (WCHAR& c : type)
        if (c >= u'a' && c <= u'z')
            c = WCHAR(c - u'a' + u'A');
    return type;
}

// The picture's information text: type, width, height, depth and pages.
std::u16string InfoText(Image* image, const std::u16string& path)
{
    if (!PictureKnown(image))
        return {};
    // A page count below 1 is shown as one page, the same floor that Compare uses when it compares
    // the counts.
    return win32::Format(u"%s %d x %d, %d bits, %d page(s)", TypeText(path).c_str(), image->GetWidth(0),
                         image->GetHeight(0), image->GetBitDepth(0), std::max(1, image->GetPageCount()));
}

// Returns null unless the information could be read and both sides are positive, so the caller can
// choose the template by testing the pointer alone.
std::unique_ptr<Image> OpenWithInfo(const std::u16string& path)
{
    auto image = std::make_unique<Image>(path.c_str(), u"ReplaceFileDlg");
    if (!image->ReadInfo() || !PictureKnown(image.get()))
        return nullptr;

    return image;
}
} // namespace

// The result is the id of the command that closed the dialog. The target folder buffer is input
// and output: it comes in as a folder and is overwritten with a full target path, which a rename
// then replaces.
int RunReplaceFileDialog(const ReplaceFileQuestion& question)
{
    if (question.owner)
        ::ShowWindow(question.owner, SW_SHOW);
    // The dialog's constructor uses all three without testing them, so an incomplete question is
    // answered as a cancel here.
    if (question.source.IsNull() || !question.targetFolder || !question.targetName)
        return ReplaceFileDlg::kCancel;
    // A member of an archive is compared as the file it extracts to.
    DirEntryRefCountPtr parent;
    question.source->GetParent(parent, FALSE);
    std::u16string sourcePath = EntryText(question.source->GetPath(FALSE));
    if (!parent.IsNull() && (parent->GetFolderKind() == FOLDER_ARCHIVE || parent->GetFolderKind() == FOLDER_PRIVATE_ARCHIVE))
    {
        // Only the picture is opened from the local path. Without one, the member's own path is
        // tried, and the dialog may end up with no source picture.
        CWideString local;
        if (question.source->GetLocalPath(local, /*flags=*/1))
            sourcePath = EntryText(local);
    }
    // The file there has the source's name (the proposed name may be a free numbered one).
    const std::u16string existingPath = JoinPath(question.targetFolder, NameOfPath(TextOfSource(question)));
    std::unique_ptr<Image> existing = OpenWithInfo(existingPath), source = OpenWithInfo(sourcePath);
    // One readable picture is enough for the previews. The template must be chosen before the next
    // statement, which moves both pointers into the dialog and leaves them null.
    const UINT templateId =
        existing || source ? ReplaceFileDlg::kTemplatePreviews : ReplaceFileDlg::kTemplateNoPreviews;
    ReplaceFileDlg dialog(question, templateId, std::move(existing), std::move(source));
    const INT_PTR command = dialog.DoModal();
    // Handed back whichever command closed the dialog, so the caller has to read it together with
    // the result.
    if (question.applyToAll)
        *question.applyToAll = dialog.GetApplyToAll();
    return int(command);
}

// The order in the body matters: existingPath is built while the target folder buffer still holds
// the bare folder. After the last lines the buffer holds a full path, and OnInitDialog and
// OnRename take the name and folder from that.
ReplaceFileDlg::ReplaceFileDlg(const ReplaceFileQuestion& q, UINT id, std::unique_ptr<Image> existingPicture,
                               std::unique_ptr<Image> sourcePicture)
    : CDialog(id, CWnd::FromHandle(q.owner)), question(q), templateId(id), existingImage(std::move(existingPicture)),
      sourceImage(std::move(sourcePicture))
{
    sourcePath = EntryText(question.source->GetPath(FALSE));
    existingPath = JoinPath(question.targetFolder, NameOfPath(sourcePath));
    // The caller's entry is preferred, and the data manager is asked only without one. The entry
    // can stay null, in which case OnDeleteFile has nothing to delete.
    existingEntry = question.existing;
    if (existingEntry.IsNull() && question.dataManager)
        existingEntry = question.dataManager->GetDirEntry(existingPath.c_str());
    // The new-path buffer now holds the proposed target path.
    const std::u16string proposed = JoinPath(question.targetFolder, question.targetName);
    // At most MAX_PATH characters are copied and the terminator follows at index n, so the
    // caller's buffer needs room for MAX_PATH + 1.
    const size_t n = std::min(proposed.size(), size_t(MAX_PATH));
    std::copy(proposed.begin(), proposed.begin() + std::ptrdiff_t(n), question.targetFolder);
    question.targetFolder[n] = 0;
}

// Each view stops rendering and lets go of its picture before it is destroyed. The images are
// members and are freed only after this body, so no view is left pointing at a freed one.
ReplaceFileDlg::~ReplaceFileDlg()
{
    for (MCImageView** view : {&existingView, &sourceView})
        if (*view)
        {
            (*view)->StopRenderThread();
            (*view)->SetImage(static_cast<Image*>(nullptr), 0, 0);
            (*view)->DeleteThis();
            *view = nullptr;
        }
}

// A string that is missing from the module gives an empty text. The application's resources are
// used when the question names no module.
std::u16string ReplaceFileDlg::LoadText(UINT id) const
{
    WCHAR buffer[1024] = {};
    return LoadStringW(question.resources ? question.resources : AfxGetResourceHandle(), id, buffer, 1024) > 0
               ? std::u16string(buffer)
               : std::u16string();
}

// Read from the options on each call, so a choice in the preview menu counts at once. Without
// options the previews are fitted.
int ReplaceFileDlg::ShowImagesSetting() const
{
    return question.options ? question.options->GetMoveCopyOptions().Lock()->showImages : kShowFitted;
}

// The folder comes without its last slash: "/x/a.jpg" gives "/x" and "a.jpg". A path without a
// slash is all name.
void ReplaceFileDlg::SplitSourcePath(const std::u16string& path, std::u16string& folder, std::u16string& name)
{
    const size_t slash = path.find_last_of(u'/');
    folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    name = slash == std::u16string::npos ? path : path.substr(slash + 1);
}

void ReplaceFileDlg::SplitExistingPath(const std::u16string& path, std::u16string& folder, std::u16string& name)
{
    SplitSourcePath(path, folder, name);
}

BOOL ReplaceFileDlg::CanDeleteSource() { return question.source->CanDelete(); }

BOOL ReplaceFileDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::u16string folder, name;
    SplitSourcePath(sourcePath, folder, name);
    ::SetDlgItemTextW(m_hWnd, kSourceFolder, folder.c_str());
    ::SetDlgItemTextW(m_hWnd, kSourceName, name.c_str());
    SplitExistingPath(existingPath, folder, name);
    ::SetDlgItemTextW(m_hWnd, kExistingFolder, folder.c_str());
    ::SetDlgItemTextW(m_hWnd, kExistingName, name.c_str());
    // Must run before the window is drawn with its colours, since it sets sizeColour and
    // pictureColour, which WindowProc reads when the labels are painted.
    Compare();
    ::SendDlgItemMessageW(m_hWnd, kNewName, EM_LIMITTEXT, kNameLimit, 0);
    ::SendDlgItemMessageW(m_hWnd, kProposedName, EM_LIMITTEXT, kNameLimit, 0);
    ::SetDlgItemTextW(m_hWnd, kNewName, NameOfPath(question.targetFolder).c_str());
    ::SetDlgItemTextW(m_hWnd, kProposedName, question.targetName);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteSource), CanDeleteSource());
    if (templateId == kTemplatePreviews)
    {
        // Each view lies over its placeholder, a child of the dialog.
        existingView = new MCImageView(question.resources, m_hWnd, question.options);
        sourceView = new MCImageView(question.resources, m_hWnd, question.options);
        for (const auto& [view, box] : {std::pair<MCImageView*, int>{existingView, kExistingPreview}, {sourceView, kSourcePreview}})
        {
            // The placeholder's screen rectangle is converted to the dialog's coordinates, as the
            // view is a child of the dialog. Shrinking it by one pixel leaves the placeholder's
            // edge visible around the view.
            RECT area{};
            ::GetWindowRect(::GetDlgItem(m_hWnd, box), &area);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
            ::InflateRect(&area, -1, -1);
            ::MoveWindow(view->GetWindow(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
            ::SetWindowPos(view->GetWindow(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        // The partners must know each other before LoadPreviews, because FitBoth measures and
        // zooms both through one view.
        existingView->SetPartner(sourceView);
        sourceView->SetPartner(existingView);
        LoadPreviews(/*render=*/true);
    }
    // Comes after the previews are loaded, since it reads their zooms. Without previews it turns
    // the zoom and fit buttons off.
    UpdateZoomButtons();
    ::SetFocus(::GetDlgItem(m_hWnd, kReplace));
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control.
    return FALSE;
}

// Builds the summary from up to four differences: size, date, kind and dimensions. It appends to
// the summary member, so it is meant to run once, from OnInitDialog.
void ReplaceFileDlg::Compare()
{
    const FileFacts source = FactsOf(sourcePath), there = FactsOf(existingPath);
    auto sizeDate = [&](const FileFacts& facts) {
        const std::u16string date = DateText(facts.written);
        return date.empty() ? win32::Format(LoadText(kTextSizeOnly).c_str(), GroupedDigits(facts.size).c_str())
                            : win32::Format(LoadText(kTextSizeAndDate).c_str(), GroupedDigits(facts.size).c_str(),
                                            date.c_str());
    };
    ::SetDlgItemTextW(m_hWnd, kSourceSizeDate, sizeDate(source).c_str());
    ::SetDlgItemTextW(m_hWnd, kExistingSizeDate, sizeDate(there).c_str());
    // Pictures are compared only when both are known; with one of them unreadable the summary
    // rests on size and date.
    const bool pictures = templateId == kTemplatePreviews && PictureKnown(existingImage.get()) &&
                          PictureKnown(sourceImage.get());
    if (templateId == kTemplatePreviews)
    {
        ::SetDlgItemTextW(m_hWnd, kSourceInfo, InfoText(sourceImage.get(), sourcePath).c_str());
        ::SetDlgItemTextW(m_hWnd, kExistingInfo, InfoText(existingImage.get(), existingPath).c_str());
    }
    std::u16string sizeText, dateText, typeText, dimensionText;
    if (source.size != there.size)
    {
        sizeText = LoadText(source.size > there.size ? kTextSourceLarger : kTextSourceSmaller);
        sizeColour = kSizeColour;
    }
    // A pair compares seconds first and nanoseconds only on a tie, so 10 s 900 ns comes before 11
    // s 0 ns. Times within the same second still count as different.
    const auto key = [](const struct timespec& t) { return std::pair<INT64, INT64>(t.tv_sec, t.tv_nsec); };
    if (key(there.written) != key(source.written))
    {
        dateText = LoadText(key(there.written) < key(source.written) ? kTextExistingOlder : kTextExistingNewer);
        // Size and date share one label and so one colour; set after the size colour, the date
        // colour wins when both differ.
        sizeColour = kDateColour;
    }
    if (pictures)
    {
        Image& a = *existingImage;
        Image& b = *sourceImage;
        // The type goes by the extension, so a .jpg beside a .jpeg counts as another kind even
        // with equal depth and pages.
        if (TypeText(existingPath) != TypeText(sourcePath) || a.GetBitDepth(0) != b.GetBitDepth(0) ||
            std::max(1, a.GetPageCount()) != std::max(1, b.GetPageCount()))
        {
            typeText = LoadText(kTextOtherKind);
            pictureColour = kPictureColour;
        }
        const int aw = a.GetWidth(0), ah = a.GetHeight(0), bw = b.GetWidth(0), bh = b.GetHeight(0);
        // The existing picture is larger only if neither side is shorter and one is longer: 800 x
        // 600 against 800 x 500. Otherwise one longer side is enough for the source, so 800 x 600
        // against 600 x 800 reports the source as bigger. Equal sizes give no text.
        if (aw >= bw && ah >= bh && (aw != bw || ah != bh))
            dimensionText = LoadText(kTextExistingLarger);
        else if (bw > aw || bh > ah)
            dimensionText = LoadText(kTextSourceBigger);
        if (!dimensionText.empty())
            pictureColour = kPictureColour;
    }
    for (const std::u16string* part : {&sizeText, &dateText, &typeText})
        if (!part->empty())
            summary += *part + u" ";
    summary += dimensionText;
    // Each of the first three parts brings a space after it, so one is left over when the
    // dimensions add nothing.
    while (!summary.empty() && summary.back() == u' ')
        summary.pop_back();
    // Still empty means that no comparison found a difference; the text then says whether pictures
    // or only files were compared.
    if (summary.empty())
        summary = LoadText(pictures ? kTextSamePictures : kTextSameFiles);
    ::SetDlgItemTextW(m_hWnd, kSummary, summary.c_str());
}

// Sets both views up again from the current settings. It serves the first showing, the Fit button
// and the menu, so it must work when called repeatedly.
void ReplaceFileDlg::LoadPreviews(bool render)
{
    if (!existingView || !sourceView)
        return;
    const int show = ShowImagesSetting();
    for (MCImageView* view : {existingView, sourceView})
        ::ShowWindow(view->GetWindow(), show == kShowNone ? SW_HIDE : SW_SHOW);
    // Hidden views keep the picture they had; the next visible setting goes through the full setup
    // below.
    if (show == kShowNone)
        return;
    double gamma = 1.0;
    if (question.options)
    {
        // The lock is confined to this block, so it is not held while the views load and render.
        auto display = question.options->GetDisplayOptions().Lock();
        if (display->useGamma)
            gamma = display->gammaVal;
    }
    // The views only borrow the images, which the dialog owns. An image may be null when its file
    // could not be read or OnDeleteFile released it.
    const struct
    {
        MCImageView* view;
        Image* image;
        int box;
    } pairs[] = {{existingView, existingImage.get(), kExistingPreview}, {sourceView, sourceImage.get(), kSourcePreview}};
    for (const auto& p : pairs)
    {

        p.view->SetGamma(gamma);
        // The fitting area is that of the view's own placeholder; the full-size setting passes a
        // zero area instead.
        RECT box{};
        ::GetClientRect(::GetDlgItem(m_hWnd, p.box), &box);
        if (show == kShowFitted)
            p.view->SetFitSize(box.right, box.bottom);
        else
            p.view->SetFitSize(0, 0);
        p.view->SetImage(p.image, 0, 0);

    }
    // One zoom for both, then both render (a zoom set later would stop them).
    if (show == kShowFitted)
        existingView->FitBoth(::GetDlgItem(m_hWnd, kExistingPreview));
    for (const auto& p : pairs)
        if (render && p.image)
        {
            p.view->StartRenderThread(0, ImageView::kRowsTimed);
        }
}

HWND ReplaceFileDlg::GetExistingPreviewWindow() const
{
    return existingView ? existingView->GetWindow() : nullptr;
}

bool ReplaceFileDlg::IsRendering() const
{
    return (existingView && existingView->IsDecoding()) || (sourceView && sourceView->IsDecoding());
}

// The existing file's view answers for both; without previews the result is 0.0.
double ReplaceFileDlg::GetZoom() const { return existingView ? existingView->GetZoom() : 0.0; }

void ReplaceFileDlg::Zoom(double factor)
{
    // Each view is scaled from its own zoom: a factor of 2 takes 0.5 to 1.0. The clamp keeps
    // repeated clicks between kLeastZoom and kMostZoom.
    for (MCImageView* view : {existingView, sourceView})
        if (view)
            view->SetZoom(std::clamp(view->GetZoom() * factor, kLeastZoom, kMostZoom), true);
    UpdateZoomButtons();
}

void ReplaceFileDlg::UpdateZoomButtons()
{
    const bool previews = existingView && sourceView && ShowImagesSetting() != kShowNone;
    // Both views must have room left, so a button goes grey as soon as either view reaches the
    // limit in that direction.
    const bool canIn = previews && existingView->GetZoom() < kMostZoom && sourceView->GetZoom() < kMostZoom;
    const bool canOut = previews && existingView->GetZoom() > kLeastZoom && sourceView->GetZoom() > kLeastZoom;
    for (const auto& [id, on] : {std::pair<int, bool>{kZoomIn, canIn}, {kZoomOut, canOut}, {kFit, previews}})
    {
        HWND button = ::GetDlgItem(m_hWnd, id);
        // A disabled window that keeps the focus would swallow the keyboard, so the focus goes to
        // the dialog before the button is turned off.
        if (!on && ::GetFocus() == button)
            ::SetFocus(m_hWnd);
        ::EnableWindow(button, on);
    }
}

void ReplaceFileDlg::ShowPreviewMenu()
{
    const int show = ShowImagesSetting();
    const bool unison = question.options && question.options->GetMoveCopyOptions().Lock()->scrollUnison;
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING | (show == kShowNone ? MF_CHECKED : 0), kMenuNoPreviews, LoadText(kTextMenuNone).c_str());
    ::AppendMenuW(menu, MF_STRING | (show == kShowFitted ? MF_CHECKED : 0), kMenuFitted, LoadText(kTextMenuFitted).c_str());
    ::AppendMenuW(menu, MF_STRING | (show == kShowFullSize ? MF_CHECKED : 0), kMenuFullSize,
                LoadText(kTextMenuFullSize).c_str());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | (unison ? MF_CHECKED : 0) | (show == kShowNone ? MF_GRAYED : 0), kMenuScrollUnison,
                LoadText(kTextMenuUnison).c_str());
    // The menu opens at the mouse in screen coordinates. Its choice arrives as a WM_COMMAND at the
    // dialog, so OnCommand carries it out and the call's result is not needed.
    POINT at{};
    ::GetCursorPos(&at);
    ::TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

// FALSE lets the caller close the dialog with kRename, and TRUE keeps it open for another name.
// The accepted path is left in the target folder buffer.
BOOL ReplaceFileDlg::OnRename(int command)
{
    (void)command;
    WCHAR separator = u'_';
    if (question.options)
        if (const WCHAR set = question.options->GetFileOperationOptions().Lock()->renameSeparator)
            separator = set;
    if (applyToAll)
    {
        // One typed name cannot serve several files, so a free name is derived from the proposed
        // path. It is built in a local buffer because the target buffer is the input; the + 1
        // copies the terminator as well.
        WCHAR unique[MAX_PATH + 1] = {};
        if (MakeUniqueFileName(question.targetFolder, unique, MAX_PATH + 1, separator, /*prefixMode=*/0))
            std::copy(unique, unique + std::char_traits<char16_t>::length(unique) + 1, question.targetFolder);
        return FALSE;
    }
    WCHAR typed[MAX_PATH + 1] = {};
    ::GetDlgItemTextW(m_hWnd, kNewName, typed, MAX_PATH + 1);
    const std::u16string name(typed);
    // A refusal of 0 means the name is accepted; otherwise it is the id of the message to show.
    UINT refusal = 0, icon = MB_ICONWARNING;
    if (name.empty())
        refusal = kTextNoName;
    else if (name.find_first_of(u"\\/:*?\"<>|") != std::u16string::npos)
    {
        refusal = kTextBadCharacters;
        icon = MB_ICONERROR;
    }
    std::u16string folder, old;
    // The buffer holds the full proposed path, so only its folder is kept: "/pics/a_1.jpg" with
    // "b.jpg" typed gives "/pics/b.jpg".
    SplitSourcePath(question.targetFolder, folder, old);
    const std::u16string path = JoinPath(folder, name);
    // The disk is asked only about a name that passed the earlier tests. A folder of that name
    // counts as taken too, as stat finds either.
    if (!refusal && FactsOf(path).exists)
        refusal = kTextNameTaken;
    if (refusal)
    {
        ::MessageBoxW(m_hWnd, LoadText(refusal).c_str(), LoadText(kTextRenameCaption).c_str(), MB_OK | icon);
        HWND edit = ::GetDlgItem(m_hWnd, kNewName);
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        // The dialog stays open with the refused name selected, so typing replaces it.
        return TRUE;
    }
    const size_t n = std::min(path.size(), size_t(MAX_PATH));
    std::copy(path.begin(), path.begin() + std::ptrdiff_t(n), question.targetFolder);
    question.targetFolder[n] = 0;
    return FALSE;
}

void ReplaceFileDlg::OnDeleteFile(int which)
{
    MCImageView* view = which == kDeleteSource ? sourceView : existingView;
    if (view)
    {
        // Rendering stops and the view drops the picture before the image itself is released; in
        // another order the view could still be using a freed image. All this precedes the
        // deletion, so the dialog's image no longer holds the file.
        view->StopRenderThread();
        view->SetImage(static_cast<Image*>(nullptr), 0, 0);
    }
    (which == kDeleteSource ? sourceImage : existingImage).reset();
    // An own reference keeps the entry alive through the deletion, as its path is asked for
    // afterwards.
    const DirEntryRefCountPtr doomed = which == kDeleteSource ? question.source : existingEntry;
    if (doomed.IsNull())
        return;
    CFileOperation request;
    request.kind = CFileOperation::kDelete;
    // The high bit of the key state says that Ctrl is held down, which skips the question for
    // files.
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (question.options)
    {
        auto o = question.options->GetFileOperationOptions().Lock();
        if (!o->useRecycleBin)
            request.flags |= FOP_NO_RECYCLE;
        // The folder and read-only settings count only inside this branch. With confirmDelete on
        // and Ctrl up, neither flag is set, whatever those two settings say.
        if (!o->confirmDelete || ctrl)
        {
            request.flags |= FOP_NO_CONFIRM_FILES;
            if (!o->confirmDirectoryDelete)
                request.flags |= FOP_NO_CONFIRM_FOLDERS;
            if (!o->confirmReadOnly)
                request.flags |= FOP_NO_CONFIRM_READONLY;
        }
    }
    request.host.owner = m_hWnd;
    request.AddEntry(doomed);
    fileops::RunFileOperation(&request, question.dataManager ? question.dataManager : doomed->GetDataManager(),
                              nullptr, {});
    // The disk decides whether the deletion took place, since the user may have declined it. If
    // the file is still there the dialog stays open; if it is gone, the conflict ends as a skip,
    // whichever file it was.
    if (!FactsOf(EntryText(doomed->GetPath(FALSE))).exists)
        EndDialog(kSkip);
}

BOOL ReplaceFileDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    switch (id)
    {
    case kCancel:
    case kReplace:
    case kSkip: EndDialog(id); return TRUE;
    case kRename:
        // The dialog closes only once OnRename has put a usable path in the buffer.
        if (!OnRename(id))
            EndDialog(kRename);
        return TRUE;
    case kDeleteSource:
    case kDeleteExisting: OnDeleteFile(id); return TRUE;
    case kApplyToAll:
        // The name field is turned off while the box is checked, because OnRename then makes the
        // names itself.
        applyToAll = ::IsDlgButtonChecked(m_hWnd, kApplyToAll) == BST_CHECKED;
        ::EnableWindow(::GetDlgItem(m_hWnd, kNewName), !applyToAll);
        return TRUE;
    case kZoomIn: Zoom(kZoomStep); return TRUE;
    // The reciprocal undoes one step of zooming in, unless a limit cut that step short.
    case kZoomOut: Zoom(1.0 / kZoomStep); return TRUE;
    case kFit:
        LoadPreviews(/*render=*/true);
        UpdateZoomButtons();
        return TRUE;
    case kPreviewMenu: ShowPreviewMenu(); return TRUE;
    case kMenuNoPreviews:
    case kMenuFitted:
    case kMenuFullSize:
        // The three menu ids must be consecutive and in the order of the kShow values, as the
        // distance from kMenuNoPreviews is stored as the setting. The lock lasts for this
        // statement only, before LoadPreviews takes it again.
        if (question.options)
            question.options->GetMoveCopyOptions().Lock()->showImages = id - kMenuNoPreviews;
        LoadPreviews(/*render=*/id != kMenuNoPreviews);
        UpdateZoomButtons();
        return TRUE;
    case kMenuScrollUnison:
        if (question.options)
        {
            auto o = question.options->GetMoveCopyOptions().Lock();
            o->scrollUnison = o->scrollUnison ? 0 : 1;
        }
        return TRUE;
    case kNewName:
    case kProposedName:
        // The default button follows the focused name field, so Enter in the new-name field
        // renames.
        if (HIWORD(wParam) == EN_SETFOCUS)
            SetDefID(id == kNewName ? kRename : kNewNameDefault);
        return TRUE;
    case kHelp: return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT ReplaceFileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The labels in the colours the comparison gave them.
    if (message == WM_CTLCOLORSTATIC)
    {
        // For this message lParam is the label's window and wParam its device context.
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        const COLORREF colour = id == kSourceSizeDate || id == kExistingSizeDate ? sizeColour
                                : id == kSourceInfo || id == kExistingInfo      ? pictureColour
                                                                                 : kNoColour;
        if (colour != kNoColour)
        {
            // The base class goes first, as it supplies the background brush and may set colours
            // of its own. The text colour is set after that, and the brush must still be returned
            // for the background.
            const LRESULT brush = CDialog::WindowProc(message, wParam, lParam);
            ::SetTextColor(reinterpret_cast<HDC>(wParam), colour);
            return brush;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
