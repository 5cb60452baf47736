// File names of the block pictures tessaro-cli --svg writes: one per block
// definition, unique over a run and safe on Linux and Windows file systems.
// The rule lives in app/picture_name.h, which the results window shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "<drawing>_<item>_<definition>_<block>.svg" in UTF-8: the drawing's file
// name, its 1-based position in the run's work list (two drawings of one
// name in different folders differ there, whatever the number of jobs), the
// definition's 0-based index and the listed block name. Both names have the
// characters either system refuses replaced by '_' and are cut to a bounded
// length at a character boundary.
std::string PictureFileName(std::string_view drawingFileNameCp932, std::size_t itemIndex, std::int32_t defIndex,
                            std::string_view blockNameCp932);

// A name as a file-name part: UTF-8 from CP932, unsafe characters replaced,
// at most maxBytes bytes.
std::string SafeNamePart(std::string_view cp932, std::size_t maxBytes);
