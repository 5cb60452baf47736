// Stored record types of JWW and JWS drawings: one plain struct per record,
// fields named and ordered as the file stores them. No logic lives here.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The common header of every stored entity and block definition. In a file it
// takes 15 bytes from version 351 on and 13 before (no pen width).
struct TEntJwwBase {
  std::int32_t Group = 0;
  std::uint8_t PenStyle = 0;   // 100 marks a point that carries its tail
  std::uint16_t PenColor = 0;  // 10 marks a solid that carries its own colour
  std::uint16_t PenWidth = 0;  // not stored before version 351
  std::uint16_t Layer = 0;
  std::uint16_t LayerGroup = 0;
  std::uint16_t Flags = 0;
};

// A text held in a field of 256 bytes: a length byte and at most 255 bytes.
struct TShortText {
  std::uint8_t Length = 0;
  char Bytes[255] = {};

  std::string_view View() const { return {Bytes, Length}; }
  void Assign(std::string_view s) {
    Length = static_cast<std::uint8_t>(s.size() > 255 ? 255 : s.size());
    if (Length != 0) std::memcpy(Bytes, s.data(), Length);
  }
};

// Kind 1, "CDataSen": a line.
struct TEntJwwSen {
  TEntJwwBase Base;
  double StartX = 0, StartY = 0, EndX = 0, EndY = 0;
};

// Kind 2, "CDataEnko": an arc or circle.
struct TEntJwwEnko {
  TEntJwwBase Base;
  double CenterX = 0, CenterY = 0, Radius = 0, StartAngle = 0, ArcAngle = 0, TiltAngle = 0, Flatness = 0;
  std::int32_t FullCircle = 0;
};

// Kind 3, "CDataTen": a point; code, angle and scale are stored only when the
// pen style is 100.
struct TEntJwwTen {
  TEntJwwBase Base;
  double X = 0, Y = 0;
  std::int32_t TempPoint = 0;
  std::int32_t Code = 0;
  double Angle = 0;
  double Scale = 0;
};

// Kind 4, "CDataMoji": a text. The JWW record cuts its two strings to 255
// bytes (TShortText); the JWS record keeps them whole (std::string).
template <class TText>
struct TEntJwwMojiT {
  TEntJwwBase Base;
  double StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  std::int32_t TextKind = 0;
  double SizeX = 0, SizeY = 0, Spacing = 0, Angle = 0;
  TText FontName;
  TText Text;
};
using TEntJwwMoji = TEntJwwMojiT<TShortText>;
using TEntJwwMoji2 = TEntJwwMojiT<std::string>;

// Kind 5, "CDataSunpou": a dimension, made of whole line, text and point records.
template <class TMoji>
struct TEntJwwSunpoT {
  TEntJwwBase Base;
  TEntJwwSen Line;
  TMoji Text;
  std::int16_t Mode = 0;
  TEntJwwSen Line2;
  TEntJwwSen Line3;
  TEntJwwTen Points[4];
};
using TEntJwwSunpo = TEntJwwSunpoT<TEntJwwMoji>;
using TEntJwwSunpo2 = TEntJwwSunpoT<TEntJwwMoji2>;

// Kind 6, "CDataSolid": four corners; the colour is stored only when the pen
// colour is 10.
struct TEntJwwSolid {
  TEntJwwBase Base;
  double Points[8] = {};
  std::int32_t Color = 0;
};

// Kind 7, "CDataBlock": a block insertion, referring to a definition by number.
struct TEntJwwBlock {
  TEntJwwBase Base;
  double RefX = 0, RefY = 0, ScaleX = 0, ScaleY = 0;
  double Angle = 0;  // radians
  std::int32_t BlockNumber = 0;
};

// One entry of an entity order list: which kind list, and where in it.
struct TEntJwwIndex {
  std::int32_t Kind = 0;   // 1 to 7
  std::int32_t Index = 0;  // 0-based position in the kind's list
};

// The entity kinds, numbered as the order list stores them.
enum TEntJwwKind : std::int32_t {
  kKindNone = 0,
  kKindSen = 1,
  kKindEnko = 2,
  kKindTen = 3,
  kKindMoji = 4,
  kKindSunpo = 5,
  kKindSolid = 6,
  kKindBlock = 7,
};

// Which entity records a load keeps. All decode and check every stored byte
// alike; a listing keeps of the records only the block insertions (what the
// block tree reads), in the drawing and in every definition. The lists of the
// other kinds stay empty while their counts say what was read; the order
// lists stay empty too, since their entries would point into lists that hold
// nothing (a million-entity drawing's order list alone is 8 MB of fresh
// memory, the largest part of what a listing touched). Definitions keeps
// every record of the block definitions, with their order lists (what their
// pictures and fingerprints read), and of the drawing's own list only the
// insertions. A load for the rows alone (Names) keeps no record at all, and
// builds no tree.
enum class TKeptRecords { All, Insertions, Definitions, Names };

// An order list and the seven kind lists with their counts. Each count is
// authoritative: a list may be longer (it grows in steps) and the elements
// beyond its count mean nothing. After a listing load (TKeptRecords) the lists
// of the dropped kinds and the order list are empty whatever their counts.
template <class TMoji, class TSunpo>
struct TEntJwwEntityLists {
  std::vector<TEntJwwIndex> Order;
  std::int32_t SenCount = 0, EnkoCount = 0, TenCount = 0, MojiCount = 0, SunpoCount = 0, SolidCount = 0, BlockCount = 0;
  std::vector<TEntJwwSen> Sen;
  std::vector<TEntJwwEnko> Enko;
  std::vector<TEntJwwTen> Ten;
  std::vector<TMoji> Moji;
  std::vector<TSunpo> Sunpo;
  std::vector<TEntJwwSolid> Solid;
  std::vector<TEntJwwBlock> Block;
};
using TJwwEntityLists = TEntJwwEntityLists<TEntJwwMoji, TEntJwwSunpo>;
using TJwsEntityLists = TEntJwwEntityLists<TEntJwwMoji2, TEntJwwSunpo2>;

// One block definition: a named group of entities that insertions place by
// its block number.
template <class TLists>
struct TEntJwwBlockDefT {
  TEntJwwBase Base;
  std::int32_t BlockNumber = 0;
  std::int32_t RefFlag = 0;
  std::int32_t Stamp = 0;  // replaced by the 1-based position when the stored stamp has its top bit set
  std::string Name;
  std::int32_t EntityCount = 0;
  TLists Entities;        // order list, seven counts, seven lists
  std::uint8_t Used = 0;  // set by the block tree
  std::int32_t UseNumber = 0;
};
using TEntJwwBlockDef = TEntJwwBlockDefT<TJwwEntityLists>;
using TEntJwwBlockDef2 = TEntJwwBlockDefT<TJwsEntityLists>;

// One node of the expanded block-insertion tree.
struct TEntJwwBlockTree {
  TEntJwwBase Base;
  std::int32_t Level = 0;
  std::int32_t ParentIndex = -1;
  std::int32_t BlockNumber = 0;
  std::int32_t DefIndex = -1;
  std::string Name;
  double X = 0, Y = 0;
  double M11 = 0, M12 = 0, M21 = 0, M22 = 0;
};

// JWW header tables.
struct TEntJwwLayerGroup {
  std::int32_t State = 0;
  std::int32_t WriteLayer = 0;
  double Scale = 0;
  std::int32_t Protect = 0;
  std::string Name;
};

struct TEntJwwLayer {
  std::int32_t State = 0;
  std::int32_t Protect = 0;
  std::string Name;
};

struct TEntJwwColorNo {
  std::int32_t ScreenColor = 0;
  std::int32_t ScreenWidth = 0;
  std::int32_t PrinterColor = 0;
  std::int32_t PrinterWidth = 0;
  double PointRadius = 0;
};

struct TEntJwwLineTypeNo {
  std::int32_t Pattern = 0;
  std::int32_t UnitDots = 0;
  std::int32_t Pitch = 0;
  std::int32_t PrinterPitch = 0;
};

struct TEntJwwRandLineNo {
  std::int32_t Pattern = 0;
  std::int32_t Amplitude = 0;
  std::int32_t Pitch = 0;
  std::int32_t PrinterAmplitude = 0;
  std::int32_t PrinterPitch = 0;
};

struct TEntJwwColorExNo {
  std::int32_t Color = 0;
  std::int32_t Width = 0;
  std::string Name;
  std::int32_t PrinterColor = 0;
  std::int32_t PrinterWidth = 0;
  double PointRadius = 0;
};

struct TEntJwwLineTypeExNo {
  std::int32_t Pattern = 0;
  std::int32_t UnitDots = 0;
  std::int32_t Pitch = 0;
  std::int32_t PrinterPitch = 0;
  std::string Name;
  std::int32_t SegmentCount = 0;
  double SegmentPitch[10] = {};
};

struct TEntJwwMojiKind {
  double Width = 0;
  double Height = 0;
  double Spacing = 0;
  std::int32_t ColorNo = 0;
};

// A mark jump: a stored view to jump back to.
struct TEntJwwMarkJump {
  double Scale = 0, X = 0, Y = 0;
  std::int32_t LayerGroup = 0;
};

// The single values of a JWW header, in file order. Reset values: strings
// empty, numbers 0, except the scale-like reals (1.0) and the mark-jump layer
// groups (-1); see TJwwData::Reset.
struct TEntJwwHeader {
  char Signature[9] = {};  // 8 bytes and a terminator
  std::int32_t Version = 0;
  std::string Memo;
  std::int32_t PaperSize = 0;
  std::int32_t WriteLayerGroup = 0;
  std::int32_t DimSettings[5] = {};
  std::int32_t LineWidthLimit = 0;
  // print and grid
  double PrintOriginX = 0, PrintOriginY = 0;
  double PrintScale = 1.0;
  std::int32_t PrintRotation = 0;
  std::int32_t GridMode = 0;
  double GridDisplayMin = 1.0;
  double GridSpacingX = 1.0, GridSpacingY = 1.0;
  double GridBaseX = 0, GridBaseY = 0;
  // shadow
  double ShadowLevel = 0;
  double Latitude = 0;
  std::int32_t ShadowTimeFlag = 0;
  double WallShadowLevel = 0;
  double SkyViewLevel = 0;
  double SkyViewRadius = 0;
  // view
  std::int32_t Unit25D = 0;
  double ViewScale = 1.0;
  double ViewOriginX = 0, ViewOriginY = 0;
  double RangeScale = 1.0;
  double RangeOriginX = 0, RangeOriginY = 0;
  // mark jumps 1 to 8 (index 0 to 7), then the two further stored records
  double MarkJumpScale[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  double MarkJumpX[8] = {};
  double MarkJumpY[8] = {};
  std::int32_t MarkJumpLayerGroup[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  TEntJwwMarkJump MarkJumpExtra[2];
  // multi-line
  double MultiLineSpacing[10] = {};
  double MultiLineEndOffset = 0;
  // drawing settings
  std::int32_t DisplayFlags[10] = {};
  std::int32_t DrawingTime = 0;
  std::int32_t EyeSet25D = 0;
  std::int32_t EyeAngles25D[3] = {};
  double PerspectiveHeight = 0, PerspectiveDistance = 0;
  double BirdsEyeHeight = 0, BirdsEyeDistance = 0;
  double IsometricAngle = 0;
  double LastLineLength = 0;
  double LastRectWidth = 0, LastRectHeight = 0;
  double LastCircleRadius = 0;
  std::int32_t SolidColorFlag = 0;
  std::int32_t SolidDefaultColor = 0;
  // current text settings
  double TextWidth = 0, TextHeight = 0, TextSpacing = 0;
  std::int32_t TextColorNo = 0;
  std::int32_t TextKind = 0;
  double TextLineSpacing = 0, TextLineCount = 0;
  std::int32_t BaseOffsetFlag = 0;
  double BaseOffsetH[3] = {};  // left, centre, right
  double BaseOffsetV[3] = {};  // bottom, centre, top
  // filled by the body reader
  std::int32_t EntityCount = 0;
  std::int32_t BlockDefCount = 0;
};
