// The viewer's three-picture cache: the picture on show, the one just left
// (kept while it finished decoding and "ViewerSSCacheBehind" is on) and the
// one read ahead for the entry expected next ("ViewerSSReadAhead").
//
// The slots own their Image objects, but one Image may sit in two slots:
// releasing a slot deletes its picture only when no other slot holds it,
// and first asks the release hook (which stops the loader when the picture
// is the one it decodes; a loader that took the picture over deletes it
// itself). Each slot keeps the list index of its entry; -1 when empty.
//
// User-interface thread only.
#pragma once

#include <functional>

class Image;

namespace viewer
{
struct ImageCacheOptions
{
    bool cacheBehind = true; // "ViewerSSCacheBehind"
    bool readAhead = true;   // "ViewerSSReadAhead"
    // Before a picture is deleted: true when the caller may delete it, false
    // when someone else (a loader that outlived its stop) will. Null: delete.
    std::function<bool(Image*)> beforeDelete;
    // Whether a picture finished decoding (the behind slot keeps only those).
    std::function<bool(Image*)> isComplete;
    // Whether a picture carries a load error (never kept nor read ahead).
    std::function<bool(Image*)> hasLoadError;
};

class ImageCache
{
public:
    explicit ImageCache(const ImageCacheOptions& options);
    ~ImageCache(); // releases every slot
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    Image* GetCurrent() const { return current; }
    int GetCurrentIndex() const { return currentIndex; }
    Image* GetBehind() const { return behind; }
    int GetBehindIndex() const { return behindIndex; }
    Image* GetAhead() const { return ahead; }
    int GetAheadIndex() const { return aheadIndex; }
    void SetEditMode(bool on) { editMode = on; }
    void SetOptions(bool cacheBehind, bool readAhead);

    // How the picture of a newly shown index was found.
    enum class Found
    {
        Open,   // nothing cached: the caller opens the entry and SetCurrent's it
        Behind, // the picture just left is on show again, undecoded
        Ahead,  // the read-ahead picture is on show
        Same,   // the picture on show stays
    };
    // Turns the cache for showing `index`: the picture on show is kept
    // behind, a cached picture of the index becomes current. A reload, and
    // the index on show without one, never take a cached picture: the
    // behind and ahead slots answer only for another index.
    Found Rotate(int index, bool reload);
    // The picture opened for the index Rotate answered Open for.
    void SetCurrent(int index, Image* image);

    void KeepBehind(int index, Image* image);
    void SetReadAhead(int index, Image* image);
    void ReleaseCurrent();
    void ReleaseBehind();
    void ReleaseAhead();
    void ReleaseAll();
    // Empties every slot holding the picture without deleting it (someone
    // else deletes it).
    void Forget(const Image* image);
    // The entry at `removed` left the list: a slot on it is released, the
    // indexes above it move down by one (the current slot included; the
    // caller releases the current picture first when it is the one removed).
    void RemoveEntry(int removed);
    // `count` entries joined the list at `at`: the indexes from there on
    // move up by that many.
    void InsertEntries(int at, int count);
    // The list was put in another order: each slot's index becomes
    // `moved(index)` (-1 releases the slot).
    void Reindex(const std::function<int(int)>& moved);

private:
    // Empties a slot; deletes its picture unless another slot holds it.
    void Release(Image*& slot, int& index);
    bool Held(const Image* image, const Image* exceptSlot) const;

    ImageCacheOptions options;
    bool editMode = false;
    Image* current = nullptr;
    int currentIndex = -1;
    Image* behind = nullptr;
    int behindIndex = -1;
    Image* ahead = nullptr;
    int aheadIndex = -1;
};
} // namespace viewer
