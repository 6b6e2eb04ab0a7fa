// Part files: their bytes, and the checks of a merge.
#include "jcarlo_part_file.h"

#include <algorithm>
#include <cstring>

#include "jbytes.h"

namespace kav {

namespace {

// Turns one part of a split Monte Carlo session into checksummed bytes and back, and merges the
// decoded parts into one carlo_split. encode_part_file writes a head (magic, version, length), the
// session's texts and run segments, then a checksum. decode_part_file checks head, length and
// checksum before it reads any contents, and each read function must take fields in the order its
// write function put them. merge_part_files takes decoded parts in any order, refuses incomplete,
// mismatched, repeated or absent ones, and only then merges segment by segment in part order.
constexpr std::string_view magic = "KAVPART\n";
// Magic, version and length come before anything that can be checked.
constexpr size_t head_bytes = 8 + 4 + 8;
// The u64 at the very end; the stored length counts it, the checksum does not cover it.
constexpr size_t checksum_bytes = 8;

// ---- writing --------------------------------------------------------------------

void write_request(byte_writer& w, const carlo_request& r) {
  w.i32(r.steps);
  w.i32(r.trajectories);
  w.number(r.extinction);
  w.number(r.escape);
}

void write_shapes(byte_writer& w, const std::vector<table_shape>& shapes) {
  w.u32(static_cast<uint32_t>(shapes.size()));
  for (const table_shape& s : shapes) {
    w.i32(s.width);
    w.i32(s.size);
  }
}

void write_text(byte_writer& w, const recorded_text& t) {
  w.u8(static_cast<uint8_t>(t.what));
  w.i32(t.step);
  w.text(t.prefix);
  w.text(t.text);
  w.u32(static_cast<uint32_t>(t.lines.size()));
  for (const std::string& line : t.lines) w.text(line);
}

void write_records(byte_writer& w, const viability_records& r) {
  w.u32(static_cast<uint32_t>(r.minimum.size()));
  // The four vectors run in parallel and only the length of minimum is stored, so the other three
  // must be at least as long.
  for (size_t k = 0; k < r.minimum.size(); ++k) {
    w.number(r.minimum[k]);
    w.number(r.final[k]);
    w.i32(r.first_below[k]);
    w.u8(r.escaped[k]);
  }
}

// read_segment must follow any change of order or width here, and part_file_version must then
// change too, since nothing in the bytes names a field.
void write_segment(byte_writer& w, const carlo_segment& s) {
  write_request(w, s.request);
  w.i32(s.base_seed);
  w.i32(s.model_count);
  w.i32(s.text_count);
  w.i32(s.course_rows);
  for (int32_t m = 0; m < s.model_count; ++m) {
    w.i32(s.classes[static_cast<size_t>(m)]);
    w.number(s.initial[static_cast<size_t>(m)]);
  }
  write_shapes(w, s.sampled);
  write_shapes(w, s.finals);
  w.u8(s.records_kept ? 1 : 0);
  w.i32(s.first_block);
  w.i32(s.last_block);
  w.text(s.blocks);
  w.u32(static_cast<uint32_t>(s.texts.size()));
  for (const recorded_text& t : s.texts) write_text(w, t);
  w.u32(static_cast<uint32_t>(s.file_lines.size()));
  for (const file_line_text& f : s.file_lines) {
    w.i32(f.file);
    w.text(f.line);
  }
  write_records(w, s.records);
  // The number of row sets is not stored: read_segment takes it from s.finals. final_values must
  // therefore hold exactly one entry per shape in finals, or every byte after this point is read
  // out of place.
  for (const std::vector<real>& rows : s.final_values) {
    w.u32(static_cast<uint32_t>(rows.size()));
    for (const real x : rows) w.number(x);
  }
  w.u8(s.completed ? 1 : 0);
}

// ---- reading --------------------------------------------------------------------

std::vector<table_shape> read_shapes(byte_reader& r) {
  // A shape is two i32, 8 bytes, so with 80 bytes left a count above 10 is refused before the
  // vector is sized by it.
  std::vector<table_shape> shapes(r.count(8));
  for (table_shape& s : shapes) {
    s.width = r.i32();
    s.size = r.i32();
  }
  return shapes;
}

recorded_text read_text(byte_reader& r) {
  recorded_text t;
  const uint8_t what = r.u8();
  // A byte above the value of fatal is read as a plain line instead of being cast to the enum.
  t.what = what <= static_cast<uint8_t>(recorded_text::kind::fatal) ? static_cast<recorded_text::kind>(what)
                                                                    : recorded_text::kind::line;
  t.step = r.i32();
  t.prefix = r.text();
  t.text = r.text();
  t.lines.resize(r.count(8));
  for (std::string& line : t.lines) line = r.text();
  return t;
}

void read_records(byte_reader& r, viability_records& records) {
  // A record is two numbers, an i32 and a byte; with a real_bytes of 16 that is 2 * 16 + 5 = 37
  // bytes.
  const uint32_t n = r.count(2 * real_bytes + 5);
  records.minimum.resize(n);
  records.final.resize(n);
  records.first_below.resize(n);
  records.escaped.resize(n);
  for (size_t k = 0; k < n; ++k) {
    records.minimum[k] = r.number();
    records.final[k] = r.number();
    records.first_below[k] = r.i32();
    records.escaped[k] = r.u8();
  }
}

// Sizes a decoded part may not exceed whatever its bytes say: the reader
// refuses counts its input cannot hold, and these bound the rest.
bool sound_shape(const carlo_segment& s) {
  if (s.model_count < 0 || s.model_count > max_models || s.text_count < 0 || s.text_count > max_text_vars)
    return false;
  if (s.course_rows < 0 || s.course_rows > max_course_samples) return false;
  if (s.request.trajectories < 1 || s.request.steps < 1) return false;
  for (const int32_t c : s.classes)
    if (c < 0 || c > maxmat) return false;
  for (const table_shape& t : s.sampled)
    if (t.width < 0 || t.width > max_text_vars || t.size < 0 || t.size > max_course_samples) return false;
  for (const table_shape& t : s.finals)
    if (t.width < 0 || t.width > max_text_vars || t.size < 0) return false;
  return true;
}

// Fills s and gives false when the bytes run out or the sizes are out of range. Classes and
// initial values are appended, so s must come in empty.
bool read_segment(byte_reader& r, carlo_segment& s) {
  s.request.steps = r.i32();
  s.request.trajectories = r.i32();
  s.request.extinction = r.number();
  s.request.escape = r.number();
  s.base_seed = r.i32();
  s.model_count = r.i32();
  s.text_count = r.i32();
  s.course_rows = r.i32();
  // model_count is a plain i32, not a count the reader has held against its input, so it is
  // bounded before the loop; a corrupt 2000000000 would otherwise append that many entries.
  if (!r.ok() || s.model_count < 0 || s.model_count > max_models) return false;
  for (int32_t m = 0; m < s.model_count; ++m) {
    s.classes.push_back(r.i32());
    s.initial.push_back(r.number());
  }
  s.sampled = read_shapes(r);
  s.finals = read_shapes(r);
  s.records_kept = r.u8() != 0;
  s.first_block = r.i32();
  s.last_block = r.i32();
  s.blocks = r.text();
  s.texts.resize(r.count(21));
  for (recorded_text& t : s.texts) t = read_text(r);
  s.file_lines.resize(r.count(12));
  for (file_line_text& f : s.file_lines) {
    f.file = r.i32();
    f.line = r.text();
  }
  read_records(r, s.records);
  s.final_values.resize(s.finals.size());
  for (std::vector<real>& rows : s.final_values) {
    rows.resize(r.count(real_bytes));
    for (real& x : rows) x = r.number();
  }
  s.completed = r.u8() != 0;
  // Reads since the check of model_count are not tested one by one; a failure among them is caught
  // by ok() here.
  return r.ok() && sound_shape(s);
}

// ---- merging --------------------------------------------------------------------

std::string part_label(const part_file& p) {
  return "part " + std::to_string(p.part) + " of " + std::to_string(p.parts);
}

// What makes a part of another session than `first`'s (read from the file
// `name`); empty when none.
std::string mismatch(const part_file& p, const part_file& first, const std::string& name) {
  // Each answer completes a sentence begun by merge_part_files, as in "part 2 of 4 was made with
  // another seed than" and the first file's name. The number of parts comes first because the
  // caller's table is sized by that of the first part.
  if (p.parts != first.parts)
    return "is one of " + std::to_string(p.parts) + " parts, " + name + " one of " + std::to_string(first.parts);
  const std::string than = " than " + name;
  // A script's part names no files: its texts are the model's and the run's.
  const bool files = !first.commands_name.empty();
  if (p.model_text != first.model_text || p.model_name != first.model_name)
    return std::string(files ? "was made with another model file" : "was made with another model") + than;
  if (p.commands_text != first.commands_text || p.commands_name != first.commands_name)
    return std::string(files ? "was made with another command file" : "holds another Monte Carlo run") + than;
  if (p.fast_variates != first.fast_variates) return "was made with another variate mode" + than;
  // Equal sizes are needed before the loop below, which indexes first.segments by p's positions.
  if (p.segments.size() != first.segments.size()) return "holds another number of Monte Carlo runs" + than;
  for (size_t k = 0; k < p.segments.size(); ++k) {
    if (p.segments[k].base_seed != first.segments[k].base_seed) return "was made with another seed" + than;
    if (!same_run(p.segments[k], first.segments[k])) return "holds another Monte Carlo run" + than;
  }
  return {};
}

// Whether each segment holds exactly its part's blocks, whole.
bool holds_its_share(const part_file& p) {
  for (const carlo_segment& s : p.segments) {
    int32_t first = 0, last = 0;
    // The range is worked out again from the trajectories and the part's number and compared with
    // what the file says, so a part whose number and blocks disagree is refused.
    part_blocks(s.request.trajectories, p.part, p.parts, first, last);
    if (s.first_block != first || s.last_block != last || !s.completed) return false;
  }
  return true;
}

}  // namespace

std::string encode_part_file(const part_file& part) {
  std::string bytes;
  byte_writer w(bytes);
  // The magic goes in raw, without a length before it, so that decoding can compare the first 8
  // bytes directly.
  bytes.append(magic);
  w.u32(part_file_version);
  w.u64(0);  // the length, once known
  w.i32(part.part);
  w.i32(part.parts);
  w.u8(part.fast_variates ? 1 : 0);
  w.text(part.model_name);
  w.text(part.model_text);
  w.text(part.commands_name);
  w.text(part.commands_text);
  w.u8(part.complete ? 1 : 0);
  w.u32(static_cast<uint32_t>(part.segments.size()));
  for (const carlo_segment& s : part.segments) write_segment(w, s);
  const uint64_t length = bytes.size() + checksum_bytes;
  // Overwrites the zero written above, at offset 12 (8 bytes of magic, 4 of version), lowest byte
  // first: a length of 300 gives 44, 1 and six zeros. It must come before the checksum, which
  // covers these bytes.
  for (int k = 0; k < 8; ++k) bytes[12 + static_cast<size_t>(k)] = static_cast<char>((length >> (8 * k)) & 0xff);
  w.u64(checksum_of(bytes));
  return bytes;
}

// Gives false with the reason in problem; part may then be partly filled. Pass a fresh part, as
// read_segment appends to the segments it is given.
bool decode_part_file(std::string_view bytes, part_file& part, std::string& problem) {
  if (bytes.substr(0, magic.size()) != magic) {
    // Input that stops inside the magic, such as "KAVP" or nothing at all, counts as truncated;
    // "KAVX" is another kind of file.
    problem = bytes.size() < magic.size() && magic.substr(0, bytes.size()) == bytes ? "truncated"
                                                                                     : "not a Monte Carlo part file";
    return false;
  }
  byte_reader head(bytes.substr(magic.size()));
  const uint32_t version = head.u32();
  const uint64_t length = head.u64();
  if (!head.ok()) {
    problem = "truncated";
    return false;
  }
  // Tested before length and checksum, so that a file of another version is reported as such and
  // not as corrupted.
  if (version != part_file_version) {
    problem = "part file version " + std::to_string(version) + "; this kavc reads version " +
              std::to_string(part_file_version);
    return false;
  }
  if (bytes.size() < length) {
    problem = "truncated";
    return false;
  }
  // The lower bound of 28 bytes protects the cuts below: a file of 20 bytes that gives its length
  // as 20 would leave a body of 12, and substr(20) on it would throw.
  if (bytes.size() > length || length < head_bytes + checksum_bytes) {
    problem = "corrupted: its length does not match";
    return false;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - checksum_bytes);
  byte_reader tail(bytes.substr(body.size()));
  if (tail.u64() != checksum_of(body)) {
    problem = "corrupted: its checksum does not match";
    return false;
  }
  byte_reader r(body.substr(head_bytes));
  part.part = r.i32();
  part.parts = r.i32();
  part.fast_variates = r.u8() != 0;
  part.model_name = r.text();
  part.model_text = r.text();
  part.commands_name = r.text();
  part.commands_text = r.text();
  part.complete = r.u8() != 0;
  part.segments.resize(r.count(64));
  bool sound = r.ok();
  // After the first segment that fails, the short circuit leaves the rest unread.
  for (carlo_segment& s : part.segments) sound = sound && read_segment(r, s);
  // Bytes left over are as wrong as bytes lacking. The bounds on part and parts are what
  // merge_part_files relies on when it indexes by part number.
  if (!sound || !r.at_end() || part.parts < 1 || part.part < 1 || part.part > part.parts) {
    problem = "corrupted: its contents do not fit its layout";
    return false;
  }
  return true;
}

bool merge_part_files(const std::vector<named_part>& parts, carlo_split& merged, std::string& problem) {
  if (parts.empty()) {
    problem = "no part files";
    return false;
  }
  const named_part& first = parts.front();
  // Indexed by part number, with slot 0 unused. The pointers refer into parts, which outlives
  // them.
  std::vector<const named_part*> by_number(static_cast<size_t>(first.part.parts) + 1, nullptr);
  for (const named_part& p : parts) {
    const std::string label = "part file " + p.name + ": ";
    // Asked before the comparison, so that a part broken off early gets this message and not one
    // about its runs.
    if (!p.part.complete) {
      problem = label + part_label(p.part) + " was broken off before its end; run it again";
      return false;
    }
    if (const std::string why = mismatch(p.part, first.part, first.name); !why.empty()) {
      problem = label + part_label(p.part) + " " + why;
      return false;
    }
    if (!holds_its_share(p.part)) {
      problem = label + "corrupted: its trajectories are not those of " + part_label(p.part);
      return false;
    }
    // The index fits: decoding holds part within 1..parts, and mismatch has just shown that parts
    // equals the first file's.
    const named_part*& slot = by_number[static_cast<size_t>(p.part.part)];
    if (slot != nullptr) {
      problem = label + part_label(p.part) + " again (also in " + slot->name + ")";
      return false;
    }
    slot = &p;
  }
  // With files for parts 3, 1 and 4 of 4, this reports part 2.
  for (int32_t k = 1; k <= first.part.parts; ++k)
    if (by_number[static_cast<size_t>(k)] == nullptr) {
      problem = "part " + std::to_string(k) + " of " + std::to_string(first.part.parts) + " is missing";
      return false;
    }
  // Every check is behind us here; on a failure merged keeps what it held.
  merged = {};
  merged.mode = split_mode::merge;
  merged.parts = first.part.parts;
  for (size_t s = 0; s < first.part.segments.size(); ++s) {
    std::vector<const carlo_segment*> segments;
    // Part order, not the order the files were given in, since floating-point sums depend on the
    // order of adding.
    for (int32_t k = 1; k <= first.part.parts; ++k)
      segments.push_back(&by_number[static_cast<size_t>(k)]->part.segments[s]);
    merged.segments.push_back(merge_segments(segments));
  }
  return true;
}

}  // namespace kav
