// The part file: one part of a session whose Monte Carlo runs were split
// (jcarlo_parts.h), as the merge reads it. Binary, little-endian, with
// 80-bit reals:
//
//   "KAVPART\n", version (u32), total length (u64),
//   K, N, variate mode, model name and text, command file name and text,
//   whether the session ran to its end, the segments (one per Monte Carlo
//   run), and a checksum of everything before it (FNV-1a 64).
//
// The texts travel with the part, so that the merge runs exactly the
// session the parts ran, and can tell parts of another session apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jcarlo_parts.h"

namespace kav {

// 2: a model's block sums count the trajectories whose population became
// unsound.
inline constexpr uint32_t part_file_version = 2;

struct part_file {
  int32_t part = 1;
  int32_t parts = 1;
  bool fast_variates = false;
  std::string model_name, model_text;
  std::string commands_name, commands_text;
  bool complete = false;  // the session ran to its end, nothing broken off
  std::vector<carlo_segment> segments;
};

std::string encode_part_file(const part_file& part);

// The part in `bytes`; false with the problem ("not a Monte Carlo part
// file", "truncated", "corrupted: its checksum does not match", ...) when
// it cannot be read.
bool decode_part_file(std::string_view bytes, part_file& part, std::string& problem);

// A part as read from a file.
struct named_part {
  std::string name;
  part_file part;
};

// Checks that the parts are parts 1..N of one session, each once and whole,
// and puts their segments together into a merge split. False with a message
// naming the file and what is wrong.
bool merge_part_files(const std::vector<named_part>& parts, carlo_split& merged, std::string& problem);

}  // namespace kav
