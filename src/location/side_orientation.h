// Side orientation and mirroring: whether a profile faces the way its view
// kind says, relabelling a profile's guide points for the other side, and
// turning a left profile into a right one by mirroring its guide points and
// its photo. The side analyses work on right-facing profiles.
//
// The guide points are the record's "FUND" set in pixels (fundPoints); the
// seven side guide points are "S8  ", "FB  ", "S9  ", "FT  ", "S3  " and the
// eye and ear point ("EYR3", "EAR1" on a right profile, "EYL3", "EAL1" on a
// left one).
#pragma once

class ZEPErrorLog;
class ZEPPhotoInfo;
class ZEPPhotoSet;

// View kind 2: true when "S9  " lies to the right of "EAR1" (larger x);
// view kind 1: when "EAL1" lies to the right of "S9  "; any other kind:
// true. Equal x gives false; a point that is not set reads as 0.
bool CheckSideOrientation(const ZEPPhotoInfo& photo);

// Relabels a profile as the other side: view kinds 2 and 3 become 1, with
// "EYL3" and "EAL1" := "EYR3" and "EAR1" (z 0, w 1); any other kind becomes
// 2, with "EYR3" and "EAR1" := "EYL3" and "EAL1". The source points stay
// set; a source point that is not set is not copied.
void SwapSideLabels(ZEPPhotoInfo& photo);

// Mirrors the seven guide points of a left profile (x := width - 1 - x)
// and writes them as right-profile points: "EYR3" and "EAR1" from "EYL3"
// and "EAL1" (z 0, w 1; the left points keep their values), "S8  ", "FB  ",
// "S9  ", "FT  " and "S3  " in place with their own z and w. Points that
// are not set stay unset.
void MirrorPhotoPoints(ZEPPhotoInfo& photo);

// Reverses every row of the photo; the mask and other images stay.
void MirrorPhotoImage(ZEPPhotoInfo& photo);

// When slot [1] holds a profile: the record of [2] (if any) is deleted,
// [1] moves into [2] with its guide points and photo mirrored and view
// kind 2, and [1] is left empty.
void MirrorLeftSideToRight(ZEPPhotoSet& photoSet, ZEPErrorLog* log = nullptr);
