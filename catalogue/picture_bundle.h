// The catalogue's pictures in bundles: every picture whose fingerprint
// begins with the same two hex digits lies in one script file,
// "pictures/<two digits>.js" (at most 256 files, however many pictures: a
// file each cost more than drawing them). The page loads a bundle with a
// <script> element, which works from file:// where fetch does not, and the
// bundle hands the page its pictures as data (JSON strings), which the page
// shows through <img>, so nothing in a picture can run.
//
// A bundle's text, line by line:
//   tessaroPictures([
//   ["<fingerprint>","<its SVG, as a JSON string>"],
//   ... one line per picture, in the order they were drawn ...
//   ]);
// Each line holds its own fingerprint, so a bundle is written as its
// pictures are drawn, without knowing them all first; the comma after the
// last line adds no element to the array.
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

// The first line of every bundle and its last, line ends included.
extern const std::string_view kPictureBundleHead;
extern const std::string_view kPictureBundleTail;

// Appends the line of one picture: its fingerprint and its SVG text (valid
// UTF-8), which is written as a JSON string.
void AppendBundledPicture(std::string& text, std::string_view fingerprint, std::string_view svg);

struct TBundledPicture {
  std::string Fingerprint;
  std::string Entry;  // the SVG as a JSON string, quotes included
};

// The text of a bundle holding the pictures, in the order given.
std::string PictureBundleText(const std::vector<TBundledPicture>& pictures);

// Every picture of a bundle's whole text; false when it is not a whole,
// well-formed bundle of the given number (another head, a fingerprint of
// another bundle, a line that is not exactly one fingerprint and one JSON
// string, a missing end, anything after it): such a bundle is not trusted.
bool ParsePictureBundle(std::string_view text, int bundle, std::vector<TBundledPicture>& pictures);
// The same with the fingerprints alone, as views into text: what claiming
// the pictures of a bundle needs, without a copy of every picture.
bool ParsePictureBundle(std::string_view text, int bundle, std::vector<std::string_view>& fingerprints);
