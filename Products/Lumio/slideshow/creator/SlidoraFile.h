// CSlidoraFile: one picture of a slide-show creator project, with the
// caption, sound, transition and times it is shown with. A plain record:
// the project's table owns its records (Table<CSlidoraFile> owning them).
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/String.h"

// Transition choices besides an index into the presenter's list.
constexpr int kSlidoraNoTransition = -1;
constexpr int kSlidoraRandomTransition = -2;
// Sound choices: the file in AudioFile, the picture's own annotation, none.
enum SlidoraAudioMode : int
{
    kSlidoraAudioFile = 0,
    kSlidoraAudioAnnotation = 1,
    kSlidoraNoAudio = -1,
};

struct CSlidoraFile
{
    DirEntryRefCountPtr entry;
    CString caption;        // may hold metadata placeholders
    CString audioFile;      // played with this picture (AudioMode 0)
    CString transitionName; // the transition into the next picture
    int transition = kSlidoraNoTransition;
    int audioMode = kSlidoraAudioFile;
    int transitionDuration = 2000; // milliseconds
    int slideDuration = 2000;      // milliseconds
};
