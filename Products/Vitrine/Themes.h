// Themes of the desktop slide show: folders below "<program folder>/LumioVT
// Themes/", each described by "<folder name>.ini" (sections Info,
// FrameCorner, FrameBorder and, with ButtonsInclude=1, the five button
// sections), and the records the frames draw from.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The skinned buttons, by their index in a style's buttons block.
enum FrameButton : int
{
    BUTTON_PREVIOUS = 0,
    BUTTON_PAUSE = 1,
    BUTTON_PLAY = 2,
    BUTTON_NEXT = 3,
    BUTTON_CLOSE = 4,
    BUTTON_NAMED = 5, // the ones a theme names
    BUTTON_SLOTS = 8, // slots 5 to 7 stay empty
};

// The three pictures of one skinned button.
struct BUTTONRES
{
    CDIBPtr normal;
    CDIBPtr down;
    CDIBPtr hover;
};

// The frame parts: four corners (two with offsets into the picture area),
// four tiled edges, a shadow shift and an optional background texture.
struct FRAMERES
{
    CDIBPtr topLeft;
    int topLeftX = 0, topLeftY = 0;
    CDIBPtr topRight;
    int topRightX = 0, topRightY = 0; // always 0
    CDIBPtr bottomRight;
    int bottomRightX = 0, bottomRightY = 0;
    CDIBPtr bottomLeft;
    int bottomLeftX = 0, bottomLeftY = 0; // always 0
    int shadowX = 0, shadowY = 0;
    CDIBPtr left, top, right, bottom;
    CDIBPtr texture; // may be empty
};

// One loaded theme.
struct STYLERES
{
    std::u16string name;
    int buttons = 0; // 1: the theme's own button pictures all loaded
    BUTTONRES button[BUTTON_SLOTS];
    FRAMERES frame;
};

// A corner value "x, y, file" split as the themes write it.
struct CornerValue
{
    std::u16string file;
    int x = 0;
    int y = 0;
};
CornerValue ParseCornerValue(const std::u16string& value);
// The leading decimal integer of a text (white space, a sign, digits); 0 without digits.
int ProfileInteger(const std::u16string& text);

// Decodes a theme picture to 32 bits per pixel; an empty handle when it does not decode.
using ThemePictureLoader = std::function<CDIBPtr(const std::u16string& path)>;
// The image core's decode of a file at its own size.
CDIBPtr LoadThemePicture(const std::u16string& path);

struct StyleListOptions
{
    ThemePictureLoader loader; // null: LoadThemePicture
};

// The styles, in load order; the default is the first one with buttons.
class CStyleList
{
public:
    explicit CStyleList(StyleListOptions options = {});
    // Loads every theme below `root` (a folder with its final '/'), in the
    // order the folder lists them. False, with no style kept, when none with
    // buttons loaded (the caller tells the user: text 109).
    bool LoadThemes(const std::u16string& root);
    // Appends the theme of one description file; false when it is skipped.
    bool LoadTheme(const std::u16string& iniPath);
    void ClearStyles();

    int GetCount() const { return static_cast<int>(styles.size()); }
    STYLERES* GetStyle(int index) const;
    // The first style of that name; null (-1) when none.
    STYLERES* FindStyle(const std::u16string& name) const;
    int FindStyleIndex(const std::u16string& name) const;
    STYLERES* GetDefaultStyle() const { return defaultStyle; }
    const std::u16string& GetRoot() const { return root; }

private:
    bool ReadThemeFrame(STYLERES& style, const std::u16string& iniPath);
    bool ReadThemeButtons(BUTTONRES* buttons, const std::u16string& iniPath);
    CDIBPtr Picture(const std::u16string& folder, const std::u16string& name) const;

    ThemePictureLoader loader;
    std::vector<std::unique_ptr<STYLERES>> styles;
    STYLERES* defaultStyle = nullptr;
    std::u16string root;
};

// Empties a style's 24 button and 9 frame-part pictures and clears its buttons flag.
void ResetStyle(STYLERES& style);
