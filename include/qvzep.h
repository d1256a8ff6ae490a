/*
 * qvzep: turns photographs of a person's head into a textured 3D head model
 * (a QVH head file). This is the library's public C interface.
 *
 * A host fills an InputPhotos and a UserPrefs record and calls QVZEP, which
 * runs one job on the calling thread and hands back the head file in one
 * buffer from the host's allocator; the host releases it with QVZEP_Free.
 * QVZEP_Interrupt and QVZEP_LiveUpdate may be called from another thread
 * while a job runs; every other function is called between jobs.
 *
 * One job at a time: while QVZEP or QVZEP_with_kob runs (on any thread),
 * another QVZEP, QVZEP_with_kob, QVZEP_Init or QVZEP_Release is refused at
 * once with ZEP_RESULT_BUSY and changes nothing, neither the running job
 * nor the caller's records and output pointers.
 *
 * Records have fixed-width fields in a fixed order. On a 32-bit build
 * InputPhotos is 232 bytes and UserPrefs 28; on a 64-bit build the two
 * photo pointers are 8 bytes wide and InputPhotos grows accordingly. Always
 * use sizeof, never a literal size.
 */
#ifndef QVZEP_H
#define QVZEP_H

#include <stddef.h>
#include <stdint.h>

#if defined(QVZEP_BUILDING_LIBRARY) && defined(__GNUC__)
#define QVZEP_API __attribute__((visibility("default")))
#else
#define QVZEP_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ----------------------------------------------------------------------- */
/* Photo kinds (InputPhotos.frontKind, InputPhotos.sideKind).              */

#define ZEP_PHOTO_NONE 0  /* no photo (side only) */
#define ZEP_PHOTO_RAW 1   /* 24-bit pixels R, G, B, rows top down, no padding;
                             width and height must be given */
#define ZEP_PHOTO_JPEG 2  /* a JPEG file image of frontSize / sideSize bytes */
#define ZEP_PHOTO_BMP 3   /* a BMP file image of frontSize / sideSize bytes
                             (24 or 32 bits per pixel) */
#define ZEP_PHOTO_LATER 4 /* side: arrives later through QVZEP_LiveUpdate */

/* Preference values that are not yet known (the job waits for them). */
#define ZEP_SEX_LATER 2
#define ZEP_AGE_LATER 2
#define ZEP_HAIR_LATER 1
#define ZEP_SPECS_LATER 1

/* ----------------------------------------------------------------------- */
/* Capability bits (QVZEP_GetCaps).                                        */

#define ZEP_CAP_AUTO_FRONT_POINTS 0x04 /* front guide points may be omitted */
#define ZEP_CAP_AUTO_SIDE_POINTS 0x08  /* side guide points may be omitted */
#define ZEP_CAP_SIDE_OPTIONAL 0x10     /* a job may come without side photo */
#define ZEP_CAPS 0x33

/* ----------------------------------------------------------------------- */
/* Results of QVZEP and QVZEP_with_kob. Result 6 is never produced.        */

#define ZEP_RESULT_OK 0
#define ZEP_RESULT_FRONT_POINTS 1
#define ZEP_RESULT_SIDE_POINTS 2
#define ZEP_RESULT_FRONT_PHOTO 3
#define ZEP_RESULT_SIDE_PHOTO 4
#define ZEP_RESULT_NO_OUTPUT 5
#define ZEP_RESULT_DATA_FILES 7
#define ZEP_RESULT_JPEG 8
#define ZEP_RESULT_PHOTO_KIND 9
#define ZEP_RESULT_FRONT_POINT_CODE 10
#define ZEP_RESULT_SIDE_POINT_CODE 11
#define ZEP_RESULT_NO_PREFS 12
#define ZEP_RESULT_HAIR_CODE 13
#define ZEP_RESULT_HAIR_COLOUR 14
#define ZEP_RESULT_SPECS_CODE 15
#define ZEP_RESULT_SPECS_COLOUR 16
/* A step of the pipeline failed; also every job in which the malloc hook
 * refused an allocation (no head is handed over then). */
#define ZEP_RESULT_FAILED 17
#define ZEP_RESULT_RESERVED_18 18
#define ZEP_RESULT_INTERRUPTED 19
#define ZEP_RESULT_BLEND 20
#define ZEP_RESULT_UNEXPECTED 21
/* Another job (or QVZEP_Init, QVZEP_Release) is running in this process;
 * also returned by QVZEP_Init and QVZEP_Release called during a job. */
#define ZEP_RESULT_BUSY 22

/* ----------------------------------------------------------------------- */
/* Records.                                                                */

#define ZEP_FRONT_POINT_COUNT 9
#define ZEP_SIDE_POINT_COUNT 7

/* One hand-placed feature point. code 0 = entry unused. x and y are pixels
 * from the top-left corner, within -32768..32767. A job with guide points
 * takes all nine front points and, with a side photo, all seven side points.
 *
 * Front codes ("left" and "right" as the photo shows them):
 *   13301, 13302  the outer corners of the eyes, left and right
 *   13304, 13303  the face's outline at the height of the ears, left and right
 *   13309, 13308  the jaw's outline between the mouth's and the chin's
 *                 height, left and right
 *   13305         the bottom of the chin
 *   13307         the top of the forehead, where the hairline runs (under a
 *                 fringe where it would run: the job keeps the forehead
 *                 from rising above this point, so a point on the brows
 *                 squashes the head)
 *   13310         the middle of the mouth
 * Side codes (a profile photo):
 *   18301  the outer corner of the eye
 *   18302  the bottom of the ear lobe
 *   18303  the bottom of the chin
 *   18304  the root of the nose, between the eyes
 *   18305  the tip of the nose
 *   18308  the top of the forehead on the head's outline, where the
 *          hairline runs
 *   18309  the back of the head on its outline, above and behind the ear */
typedef struct GuidePoint {
  int32_t code;
  int32_t x;
  int32_t y;
} GuidePoint;

/* The photos of a job. The host owns the record and the bytes it points to.
 * A width or height of 0 for a JPEG or BMP photo is taken from the file
 * header, and the size found is written back into this record. */
typedef struct InputPhotos {
  const uint8_t* frontData; /* must be non-null for a job */
  uint32_t frontSize;       /* byte size of frontData (JPEG and BMP) */
  uint8_t frontKind;        /* ZEP_PHOTO_RAW .. ZEP_PHOTO_LATER */
  uint8_t frontUnused[3];
  uint32_t frontWidth;
  uint32_t frontHeight;
  GuidePoint frontPoints[ZEP_FRONT_POINT_COUNT];
  const uint8_t* sideData; /* null = no side photo */
  uint32_t sideSize; /* byte size of sideData (JPEG and BMP) */
  uint8_t sideKind; /* ZEP_PHOTO_NONE .. ZEP_PHOTO_LATER */
  uint8_t sideUnused[3];
  uint32_t sideWidth;
  uint32_t sideHeight;
  GuidePoint sidePoints[ZEP_SIDE_POINT_COUNT];
} InputPhotos;

/* The person and the accessories of a job. */
typedef struct UserPrefs {
  int32_t sexCode;          /* 0 or 1; 2 = not yet known */
  int32_t ageCode;          /* 1 = child, other values adult; 2 = not yet known */
  int32_t hairCode;         /* hair style; 1 = not yet known */
  int32_t hairColourChoice; /* -2..3; -2 = the custom colour below */
  uint8_t hairRed;
  uint8_t hairGreen;
  uint8_t hairBlue;
  uint8_t hairUnused;
  int32_t specsCode;         /* glasses style; 1 = not yet known */
  int32_t specsColourChoice; /* -1..2 */
} UserPrefs;

/* ----------------------------------------------------------------------- */
/* Host callbacks.                                                         */

typedef void* (*QVZEP_MallocFn)(size_t size);
typedef void (*QVZEP_FreeFn)(void* pointer);
/* Receives 1 (a step done), 40, 60, 80 (waiting for a late value) and 100
 * (the job ends). */
typedef int (*QVZEP_ProgressFn)(int code);

/* ----------------------------------------------------------------------- */
/* Exported functions.                                                     */

/* Stores the capabilities word (ZEP_CAPS) in *caps; returns caps. */
QVZEP_API int* QVZEP_GetCaps(int* caps);

/* Writes the default preferences; returns prefs. */
QVZEP_API UserPrefs* QVZEP_InitUserPrefs(UserPrefs* prefs);

/* Sets the whole record to zero; returns photos. */
QVZEP_API InputPhotos* QVZEP_InitPhotos(InputPhotos* photos);

/* Call before the first QVZEP job (and again between jobs at will).
 * Non-null records receive their defaults; non-null hooks replace the
 * allocation functions and the library takes a fresh memory arena from
 * them; a non-null progressFn becomes the progress callback. The five
 * reserved words are ignored. Returns 0, 17 when the library is not
 * usable any more (during process teardown), or ZEP_RESULT_BUSY during a
 * job. */
QVZEP_API int QVZEP_Init(InputPhotos* photos, UserPrefs* prefs, QVZEP_MallocFn mallocFn,
                         QVZEP_FreeFn freeFn, uintptr_t reserved1, uintptr_t reserved2,
                         uintptr_t reserved3, uintptr_t reserved4, uintptr_t reserved5,
                         QVZEP_ProgressFn progressFn, int32_t option);

/* Runs one job. On success *outBuf receives a buffer from the malloc hook
 * and *outLen the size of the head file in it. Returns a result.
 *
 * dataPath is a directory ending in '/' (or '\') or the path of a ZIP
 * package, whose directory part is then the data directory. Every data file
 * is looked for in the data directory on disk first: a loose file next to a
 * package is read in place of the package entry of the same base name. Only
 * regular files are read (a FIFO or a device is passed over at once), and a
 * symbolic link is followed only while it stays inside the data directory.
 * Only stored (uncompressed) package entries are read: a package whose
 * entries are compressed fails at the first file it should supply.
 *
 * Photos: JPEG and BMP images of at most 16,384 pixels a side and
 * 100,000,000 pixels in all. A progressive (multi-scan) JPEG keeps all its
 * coefficients while it decodes and is refused (ZEP_RESULT_JPEG) when they
 * would take more than 512 MiB (for example 16,384 x 6,103 pixels without
 * chroma subsampling), so that decoding a photo never needs much more than
 * 800 MiB. */
QVZEP_API int QVZEP(InputPhotos* photos, UserPrefs* prefs, void** outBuf, int* outLen,
                    const char* dataPath);

/* Asks the running job to stop; it returns ZEP_RESULT_INTERRUPTED. */
QVZEP_API void QVZEP_Interrupt(void);

/* Releases an output buffer through the free hook; null is ignored. */
QVZEP_API void QVZEP_Free(void* buffer);

/* Do nothing. QVZEP_Release returns 0, or ZEP_RESULT_BUSY during a job;
 * QVZEP_InitExtra returns 0. */
QVZEP_API int QVZEP_Release(void);
QVZEP_API int QVZEP_InitExtra(void);

/* Runs one job from a serialized job record of jobSize bytes. Installs the C
 * runtime's malloc and free as the allocation hooks for the rest of the
 * process. The two reserved words are ignored. Returns a result. */
QVZEP_API int QVZEP_with_kob(const void* jobData, uint32_t jobSize, void** outBuf,
                             int* outLen, uintptr_t reserved1, uintptr_t reserved2,
                             const char* dataPath);

/* Hands the running job the values that are now known: the preferences
 * not marked as not yet known, and the side photo unless its kind is
 * ZEP_PHOTO_LATER. Either pointer may be null. Returns 0. */
QVZEP_API int QVZEP_LiveUpdate(const InputPhotos* photos, const UserPrefs* prefs);

#ifdef __cplusplus
}
#endif

#endif /* QVZEP_H */
