// The catalogue's pictures in bundles: every picture whose fingerprint
// begins with the same two hex digits lies in one script file,
// "pictures/<two digits>.js" (at most 256 files, however many pictures: a
// file each cost more than drawing them). The page loads a bundle with a
// <script> element, which works from file:// where fetch does not, and the
// bundle hands the page its pictures as data (JSON strings), which the page
// shows through <img>, so nothing in a picture can run.
//
// A bundle's text, line by line:
//   tessaroPictures(["<fingerprint>","<fingerprint>",...], [
//   "<the SVG of the first fingerprint, as a JSON string>",
//   ... one line per fingerprint, in the order of the first line ...
//   ]);
// The first line alone tells which pictures a bundle holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The bundle of a fingerprint (32 lower-case hex digits, maybe with a
// suffix): 0..255 from its first two digits, -1 for one that has none.
int PictureBundleIndex(std::string_view fingerprintHex);

// Where bundle 0..255 lies, relative to the catalogue's folder:
// "pictures/ab.js".
std::string PictureBundlePath(int bundle);

struct TBundledPicture {
  std::string Fingerprint;
  std::string Entry;  // the SVG as a JSON string, quotes included
};

// The text of a bundle holding the pictures, ordered by fingerprint (so that
// the same pictures give the same file, whichever reader drew them first).
std::string PictureBundleText(std::vector<TBundledPicture> pictures);

// Every picture of a bundle's whole text; false when it is not a whole,
// well-formed bundle of the given number (a fingerprint of another bundle,
// a line that is not exactly one JSON string, a count that differs from
// the first line's, a missing end): such a bundle is not trusted.
bool ParsePictureBundle(std::string_view text, int bundle, std::vector<TBundledPicture>& pictures);
