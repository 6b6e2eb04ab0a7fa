// Monte Carlo runs split into parts: each part computes a share of the
// trajectories (whole blocks, jcarlo.h) and keeps what the run would have
// added up or written for them; a merge puts the parts together and the
// run then reports exactly what one process would have.
//
// A part keeps, for every Monte Carlo run of a session, a segment: the
// sums of its blocks, the texts and file lines its trajectories wrote, its
// slice of the per-trajectory records and of the rows observers asked for.
// Segments travel in a part file (jcarlo_part_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jcarlo.h"
#include "jrecorded_text.h"
#include "jviability_records.h"

namespace kav {

struct engine;

// A line a trajectory gave an output file of the file table.
struct file_line_text {
  int32_t file = 0;
  std::string line;
};

// The shape of what an observer asked for: a sampled table (width, rows)
// or final rows (width, limit).
struct table_shape {
  int32_t width = 0;
  int32_t size = 0;
};

// One Monte Carlo run's share, or (merged) the whole run.
struct carlo_segment {
  // What identifies the run: the same in every part.
  carlo_request request;
  int32_t base_seed = 0;
  int32_t model_count = 0;
  int32_t text_count = 0;
  int32_t course_rows = 0;
  std::vector<int32_t> classes;  // by model, 0-based
  std::vector<real> initial;     // N(0) by model, 0-based
  std::vector<table_shape> sampled;
  std::vector<table_shape> finals;
  bool records_kept = false;
  // The share: blocks first_block..last_block (none when last < first).
  int32_t first_block = 1;
  int32_t last_block = 0;
  // The blocks' sums, one after the other (encode_block).
  std::string blocks;
  // What the share's trajectories wrote, in the order they wrote it.
  std::vector<recorded_text> texts;
  std::vector<file_line_text> file_lines;
  viability_records records;                // the share's trajectories, when kept
  std::vector<std::vector<real>> final_values;  // by finals table: the share's rows
  bool completed = false;
};

enum class split_mode : uint8_t { part, merge };

// An engine's split: set on it for the whole session of a part or of a merge.
struct carlo_split {
  split_mode mode = split_mode::part;
  int32_t part = 1;   // K
  int32_t parts = 1;  // N
  // Part: a segment per run, appended as runs go. Merge: the merged
  // segments, taken in order by the session's runs.
  std::vector<carlo_segment> segments;
  size_t next = 0;
};

// The trajectories of part K of N of a run of M: whole blocks
// floor((K - 1) nb / N) + 1 .. floor(K nb / N) of the nb blocks; may be empty.
carlo_share part_share(int32_t trajectories, int32_t part, int32_t parts);
// The blocks of that share.
void part_blocks(int32_t trajectories, int32_t part, int32_t parts, int32_t& first, int32_t& last);

// A segment's identity taken from a run about to start (its result
// prepared, its observers' tables made).
carlo_segment segment_of(const engine& e, const carlo_result& result);

// The block's sums, appended to `into` as bytes of the segment's layout;
// read back by add_encoded_blocks.
void encode_block(const carlo_segment& layout, const block_sums& block, std::string& into);
// Adds every block of a merged segment into the run's sums in block order
// (the first block taken as it is); false when the bytes do not fit the
// layout.
bool add_encoded_blocks(const carlo_segment& merged, carlo_result& result);

// Adds one block's sums into a run's sums (`first`: the run's first block,
// copied rather than added, so that a run of one block keeps its sums bit
// for bit).
void add_block(const block_sums& block, bool first, carlo_result& result);

// Whether two segments are of the same run (request, seed, models, shapes).
bool same_run(const carlo_segment& a, const carlo_segment& b);

// The segments of parts 1..N (in that order) of one run, put together.
carlo_segment merge_segments(const std::vector<const carlo_segment*>& parts);

}  // namespace kav
