// The system's own metadata kind in XMP, as the host's XMP mapping and the
// standard plug-in both spell it: the namespace and, for each entry number of
// the kind (1-11), its property. Entry 1 is a language alternative, entry 8
// an unordered array, the others simple texts; entry 1 is read from the
// older name "lumio:rpp" when "lumio:dpp" is missing.
#ifndef LUMIO_OWN_XMP_PROPERTIES_H
#define LUMIO_OWN_XMP_PROPERTIES_H

#define LUMIO_XMP_NAMESPACE "http://ns.vorsystems.com/lumio/1.0/"
#define LUMIO_XMP_PREFIX "lumio"
#define LUMIO_XMP_OLD_DEVELOP "lumio:rpp"

enum
{
    LUMIO_OWN_FIRST = 1,
    LUMIO_OWN_DEVELOP = 1,
    LUMIO_OWN_RATING = 5,
    LUMIO_OWN_KEYWORDS = 8,
    LUMIO_OWN_LAST = 11,
    LUMIO_OWN_MAX_TEXT = 102400 /* bytes of one text */
};

/* The property of entry n (index n; index 0 unused). */
static const char* const kLumioOwnProperties[LUMIO_OWN_LAST + 1] = {
    0,
    "lumio:dpp",
    "lumio:caption",
    "lumio:datetime",
    "lumio:author",
    "lumio:rating",
    "lumio:tagged",
    "lumio:notes",
    "lumio:keywords",
    "lumio:categories",
    "lumio:image_edited",
    "lumio:rawrppused",
};

/* A rating of this text is not taken when read. */
#define LUMIO_XMP_UNTAKEN_RATING "0"

/* Other programs keep a picture's rating in xmp:Rating of the basic
   namespace; it is entry 5 when lumio:rating gives none. */
#define LUMIO_XMP_BASIC_NAMESPACE "http://ns.adobe.com/xap/1.0/"
#define LUMIO_XMP_BASIC_RATING "xmp:Rating"

/* The stars of another program's rating text (xmp:Rating is a real number:
   "4", "4.0"; 0 unrated and -1 rejected): 1 to 5, else 0 (not taken). */
static inline int LumioStandardRating(const char* text)
{
    int stars = 0;
    const char* p = text;
    if (!p)
        return 0;
    while (*p == ' ')
        ++p;
    if (*p < '1' || *p > '5')
        return 0;
    stars = *p++ - '0';
    if (*p == '.')
        for (++p; *p == '0'; ++p)
        {
        }
    while (*p == ' ')
        ++p;
    return *p == 0 ? stars : 0;
}

#endif
