// The display boundary of the window program: the program's text (CP932
// bytes) shown in Qt widgets, and what the user types or picks brought back
// to CP932. Bytes that came from a drawing or the settings file are only ever
// converted for display; they are kept as bytes beside the widget that shows
// them, since a round trip through QString is not byte-exact in CP932 (0xED40
// comes back as 0xFA5C).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// CP932 bytes as a QString for display; an invalid byte shows as U+FFFD.
QString ToDisplay(std::string_view cp932);

// Text the user typed to CP932. False when CP932 cannot hold it exactly.
bool FromTyped(const QString& text, std::string& cp932);

// A file-system path that a dialog or a drop delivered to the program's
// CP932 path. False when CP932 cannot hold the name exactly, so that it can
// never stand for another file.
bool FromFsPath(const QString& path, std::string& cp932);

// The program's CP932 path as the QString a dialog takes; empty when the
// bytes do not make a file-system name.
QString ToFsPath(std::string_view cp932);

}  // namespace platform

class QFont;

namespace platform {

// The windows' font: "ＭＳ ゴシック" 13 pixels high, which a Linux desktop
// finds under the Japanese gothic fonts that stand in for it.
QFont FormFont();

}  // namespace platform
