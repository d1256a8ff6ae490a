/* A host written in C: it sees only the public header and the shared
 * library. Built with -std=c99 -Wall -Werror; exits 0 when every check
 * holds. */
#include <stdio.h>
#include <string.h>

#include "qvzep.h"

static int failures = 0;

/* A failed check is reported and counted, and the program runs on, so one run shows all the checks
   that do not hold. Only the count decides the exit code. */
static void check(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

static int progress_calls = 0;
static int on_progress(int code) {
  (void)code;
  ++progress_calls;
  return 0;
}

int main(void) {
  InputPhotos photos;
  UserPrefs prefs;
  int caps = 0;
  void* out = NULL;
  int out_len = 0;

  check(sizeof(UserPrefs) == 28, "UserPrefs is 28 bytes");
  check(sizeof(GuidePoint) == 12, "GuidePoint is 12 bytes");
  check(sizeof(InputPhotos) == (sizeof(void*) == 4 ? 232u : 248u), "InputPhotos size");
  /* The sum is 4 + 8 + 12 = 24 with 8-byte pointers and 4 + 4 + 12 = 20 with 4-byte pointers;
     extra padding before frontPoints would move it off this value. */
  check(offsetof(InputPhotos, frontPoints) == 4 + sizeof(void*) * 1 + 12,
        "frontPoints follows the front header");

  check(QVZEP_GetCaps(&caps) == &caps && caps == ZEP_CAPS, "capabilities");

  /* With 0xFF in all bytes beforehand, a field that QVZEP_Init skips would show: frontData would
     not be null and hairUnused would not be 0. */
  memset(&photos, 0xFF, sizeof photos);
  memset(&prefs, 0xFF, sizeof prefs);
  check(QVZEP_Init(&photos, &prefs, NULL, NULL, 0, 0, 0, 0, 0, on_progress, 0) == 0, "init");
  check(photos.frontData == NULL && photos.sideKind == 0, "photos zeroed");
  check(prefs.hairCode == 100 && prefs.specsCode == 9100 && prefs.hairUnused == 0,
        "preference defaults");
  check(QVZEP_InitPhotos(&photos) == &photos, "InitPhotos returns its record");
  check(QVZEP_InitUserPrefs(&prefs) == &prefs, "InitUserPrefs returns its record");

  prefs.sexCode = ZEP_SEX_LATER;
  check(QVZEP_LiveUpdate(&photos, &prefs) == 0, "live update");
  check(QVZEP_LiveUpdate(NULL, NULL) == 0, "live update without records");

  /* Refusals that come before any work. */
  check(QVZEP(&photos, NULL, &out, &out_len, "data/") == ZEP_RESULT_NO_PREFS, "no prefs");
  check(QVZEP(NULL, &prefs, &out, &out_len, "data/") == ZEP_RESULT_PHOTO_KIND, "no photos");
  /* The record exists but was zeroed by QVZEP_InitPhotos, which gives another code than the null
     record above. */
  check(QVZEP(&photos, &prefs, &out, &out_len, "data/") == ZEP_RESULT_FRONT_PHOTO,
        "no front photo");
  /* Both still hold the values they were declared with, so the refused calls left the host no
     buffer to free. */
  check(out == NULL && out_len == 0, "no output after a refusal");

  QVZEP_Interrupt();
  QVZEP_Free(NULL);
  check(QVZEP_Release() == 0, "release");
  check(QVZEP_InitExtra() == 0, "init extra");

  if (failures == 0) printf("c_api_program: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
