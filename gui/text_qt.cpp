#include "gui/text_qt.h"

#include <QDir>
#include <QFile>

#include "platform/codepage.h"

namespace platform {

QString ToDisplay(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool FromTyped(const QString& text, std::string& cp932) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToCp932Exact(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), cp932);
}

namespace {

// The file system's own bytes for a name, as open() would get them. Windows
// takes names as the UTF-8 of their wide form (platform/codepage.h) whatever
// the ANSI code page, and writes them with '\' where Qt gives '/'.
QByteArray FsBytes(const QString& path) {
#ifdef _WIN32
  return QDir::toNativeSeparators(path).toUtf8();
#else
  return QFile::encodeName(path);
#endif
}

QString FromFsBytes(const QByteArray& fsName) {
#ifdef _WIN32
  return QString::fromUtf8(fsName);
#else
  return QFile::decodeName(fsName);
#endif
}

}  // namespace

bool FromFsPath(const QString& path, std::string& cp932) {
  const QByteArray fsName = FsBytes(path);
  return FsNameToCp932(std::string_view(fsName.constData(), static_cast<std::size_t>(fsName.size())), cp932);
}

QString ToFsPath(std::string_view cp932) {
  std::string fsName;
  if (!Cp932ToFsName(cp932, fsName)) return QString();
  return FromFsBytes(QByteArray(fsName.data(), static_cast<qsizetype>(fsName.size())));
}

}  // namespace platform

#include <QFont>

namespace platform {

QFont FormFont() {
  static const QString kFamily = QStringLiteral("ＭＳ ゴシック");
  static const bool substituted = [] {
    // Windows names the same font "MS Gothic" in other languages; the rest
    // are the Japanese fonts of a Windows without it and of Linux desktops.
    QFont::insertSubstitutions(
        kFamily, {QStringLiteral("MS Gothic"), QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo"),
                  QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                  QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL Gothic")});
    return true;
  }();
  (void)substituted;
  QFont font(kFamily);
  font.setPixelSize(13);
  return font;
}

}  // namespace platform
