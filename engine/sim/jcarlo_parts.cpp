// Monte Carlo parts: shares, the bytes of a block's sums, and the merge of
// segments.
#include "jcarlo_parts.h"

#include "jbytes.h"
#include "jengine.h"

namespace kav {

namespace {

// Rounds up, so a shorter last block counts too: with blocks of 100, 250 trajectories give (250 +
// 99) / 100 = 3. The sum is taken in 64 bits because a run near the int32 limit would overflow it.
int32_t block_count(int32_t trajectories) {
  const int32_t size = carlo_block_size(trajectories);
  return static_cast<int32_t>((static_cast<int64_t>(trajectories) + size - 1) / size);
}

// ---- a model's sums, added or copied --------------------------------------------

void add_course(const course_sample& b, course_sample& t) {
  t.extinct += b.extinct;
  t.sum += b.sum;
  t.sum2 += b.sum2;
  t.alive_sum += b.alive_sum;
  t.alive_sum2 += b.alive_sum2;
}

// The smallest and largest alive N(T): a block's extremes replace the
// run's only when strictly beyond them, as one trajectory's value does.
void add_range(const model_sums& b, model_sums& t) {
  // A count of 0 means that the block's alive_min and alive_max hold no value yet, so they must
  // not be compared.
  if (b.alive_ranged == 0) return;
  if (t.alive_ranged == 0 || b.alive_min < t.alive_min) t.alive_min = b.alive_min;
  if (t.alive_ranged == 0 || b.alive_max > t.alive_max) t.alive_max = b.alive_max;
  // Added last: both tests above ask whether t was still empty. An empty t takes a block's 3..8
  // whole; a following block with 2..5 then lowers the minimum to 2 and leaves the maximum at 8.
  t.alive_ranged += b.alive_ranged;
}

// Counts add; the first is the earliest time, then the lowest trajectory.
void add_unsound(const unsound_counts& b, unsound_counts& t) {
  t.subnormal += b.subnormal;
  t.infinite += b.infinite;
  t.nan += b.nan;
  // Trajectories are numbered from 1, so 0 stands for "none became unsound". The time cannot serve
  // for that, since a population may be unsound at step 0 already.
  if (b.first_trajectory == 0) return;
  if (t.first_trajectory == 0 || b.first_time < t.first_time ||
      (b.first_time == t.first_time && b.first_trajectory < t.first_trajectory)) {
    t.first_time = b.first_time;
    t.first_trajectory = b.first_trajectory;
  }
}

// `classes` and `rows` bound the 1-based structure and course arrays; slot 0 is not touched. A new
// field in model_sums has to be added here and in write_model and read_model, or it is lost when
// blocks are joined.
void add_model(const model_sums& b, model_sums& t, int32_t classes, int32_t rows) {
  t.extinct += b.extinct;
  t.escaped += b.escaped;
  t.extinction_time += b.extinction_time;
  t.extinction_time2 += b.extinction_time2;
  t.escape_time += b.escape_time;
  t.escape_time2 += b.escape_time2;
  t.final_pop += b.final_pop;
  t.log_rate += b.log_rate;
  t.log_rate2 += b.log_rate2;
  t.rate += b.rate;
  t.rate2 += b.rate2;
  t.alive_pop += b.alive_pop;
  t.alive_pop2 += b.alive_pop2;
  // Also adds alive_ranged, which must therefore not be summed separately here.
  add_range(b, t);
  t.alive_step_sum += b.alive_step_sum;
  t.ratio_rate += b.ratio_rate;
  t.ratio_rate2 += b.ratio_rate2;
  for (int32_t c = 1; c <= classes; ++c) t.structure[c] += b.structure[c];
  for (int32_t c = 1; c <= rows; ++c) add_course(b.course[c], t.course[c]);
  add_unsound(b.unsound, t.unsound);
}

// Leaves t.var alone: the run's entry says which variable it sums, and the block's entry is not
// asked.
void add_text(const final_value_sums& b, final_value_sums& t) {
  t.sum += b.sum;
  t.sum2 += b.sum2;
  t.alive_sum += b.alive_sum;
  t.alive_sum2 += b.alive_sum2;
}

void add_table(const sampled_table& b, sampled_table& t) {
  for (size_t c = 0; c < b.extinct.size() && c < t.extinct.size(); ++c) t.extinct[c] += b.extinct[c];
  for (size_t k = 0; k < b.cells.size() && k < t.cells.size(); ++k) {
    t.cells[k].sum += b.cells[k].sum;
    t.cells[k].sum2 += b.cells[k].sum2;
    t.cells[k].alive_sum += b.cells[k].alive_sum;
    t.cells[k].alive_sum2 += b.cells[k].alive_sum2;
  }
}

// Only the contents are taken; the run's table keeps its own owner, width and row count.
void copy_table(const sampled_table& b, sampled_table& t) {
  t.extinct = b.extinct;
  t.cells = b.cells;
}

// ---- a block's bytes ------------------------------------------------------------

void write_model(byte_writer& w, const model_sums& s, int32_t classes, int32_t rows) {
  // The bytes carry no tags or counts, so the order of the writes is the format. read_model must
  // read the same fields in the same order, and a change here makes the blocks in existing part
  // files unreadable.
  w.i32(s.extinct);
  w.i32(s.escaped);
  w.i32(s.alive_ranged);
  for (const int32_t n : {s.unsound.subnormal, s.unsound.infinite, s.unsound.nan, s.unsound.first_time,
                          s.unsound.first_trajectory})
    w.i32(n);
  for (const real x : {s.extinction_time, s.extinction_time2, s.escape_time, s.escape_time2, s.final_pop,
                       s.log_rate, s.log_rate2, s.rate, s.rate2, s.alive_pop, s.alive_pop2, s.alive_min,
                       s.alive_max, s.alive_step_sum, s.ratio_rate, s.ratio_rate2})
    w.number(x);
  // The number of classes and of course rows is not written; the reader takes both from the
  // segment's layout.
  for (int32_t c = 1; c <= classes; ++c) w.number(s.structure[c]);
  for (int32_t c = 1; c <= rows; ++c) {
    const course_sample& p = s.course[c];
    w.i32(p.extinct);
    w.number(p.sum);
    w.number(p.sum2);
    w.number(p.alive_sum);
    w.number(p.alive_sum2);
  }
}

// Mirrors write_model field by field. Nothing is checked here: decode_block asks the reader once,
// at the end of the block, whether the reads succeeded.
void read_model(byte_reader& r, model_sums& s, int32_t classes, int32_t rows) {
  s.extinct = r.i32();
  s.escaped = r.i32();
  s.alive_ranged = r.i32();
  for (int32_t* n : {&s.unsound.subnormal, &s.unsound.infinite, &s.unsound.nan, &s.unsound.first_time,
                     &s.unsound.first_trajectory})
    *n = r.i32();
  for (real* x : {&s.extinction_time, &s.extinction_time2, &s.escape_time, &s.escape_time2, &s.final_pop,
                  &s.log_rate, &s.log_rate2, &s.rate, &s.rate2, &s.alive_pop, &s.alive_pop2, &s.alive_min,
                  &s.alive_max, &s.alive_step_sum, &s.ratio_rate, &s.ratio_rate2})
    *x = r.number();
  for (int32_t c = 1; c <= classes; ++c) s.structure[c] = r.number();
  for (int32_t c = 1; c <= rows; ++c) {
    course_sample& p = s.course[c];
    p.extinct = r.i32();
    p.sum = r.number();
    p.sum2 = r.number();
    p.alive_sum = r.number();
    p.alive_sum2 = r.number();
  }
}

void write_sums(byte_writer& w, const sampled_sums& s) {
  w.number(s.sum);
  w.number(s.sum2);
  w.number(s.alive_sum);
  w.number(s.alive_sum2);
}

void read_sums(byte_reader& r, sampled_sums& s) {
  s.sum = r.number();
  s.sum2 = r.number();
  s.alive_sum = r.number();
  s.alive_sum2 = r.number();
}

// The observers' tables of a run, empty, in the segment's shapes.
std::vector<sampled_table> empty_tables(const carlo_segment& layout) {
  // The shapes must be in place before decoding, because decode_block fills the tables it finds
  // and takes no sizes from the bytes. A shape of width 3 and 20 rows gives 21 extinction counts
  // (slot 0 is unused) and 60 cells.
  std::vector<sampled_table> tables;
  for (const table_shape& shape : layout.sampled) {
    sampled_table t;
    t.width = shape.width;
    t.rows = shape.size;
    t.extinct.assign(static_cast<size_t>(shape.size) + 1, 0);
    t.cells.assign(static_cast<size_t>(shape.size) * static_cast<size_t>(shape.width), {});
    tables.push_back(std::move(t));
  }
  return tables;
}

bool decode_block(byte_reader& r, const carlo_segment& layout, block_sums& block) {
  // Models are numbered from 1 but layout.classes is 0-based, hence m - 1. The fields of the
  // layout are overwritten rather than added to, so one block_sums can be reused for block after
  // block.
  for (int32_t m = 1; m <= layout.model_count; ++m)
    read_model(r, block.models[m], layout.classes[static_cast<size_t>(m - 1)], layout.course_rows);
  for (int32_t k = 1; k <= layout.text_count; ++k) {
    final_value_sums& s = block.text[k];
    s.sum = r.number();
    s.sum2 = r.number();
    s.alive_sum = r.number();
    s.alive_sum2 = r.number();
  }
  for (sampled_table& t : block.sampled) {
    for (int32_t c = 1; c <= t.rows; ++c) t.extinct[static_cast<size_t>(c)] = r.i32();
    for (sampled_sums& s : t.cells) read_sums(r, s);
  }
  return r.ok();
}

}  // namespace

// Expects 1 <= part <= parts. One part's last is the next one's first - 1, so the shares leave no
// gap and no overlap: 10 blocks in 3 parts give 1..3, 4..6 and 7..10. With more parts than blocks
// some are empty: 2 blocks in 3 parts give 1..0, 1..1 and 2..2. The products are 64-bit because
// `blocks` is.
void part_blocks(int32_t trajectories, int32_t part, int32_t parts, int32_t& first, int32_t& last) {
  const int64_t blocks = block_count(trajectories);
  first = static_cast<int32_t>((part - 1) * blocks / parts) + 1;
  last = static_cast<int32_t>(part * blocks / parts);
}

// Turns the block range into trajectories. With blocks of 100, 250 trajectories in 2 parts make 3
// blocks: part 1 has block 1, trajectories 1..100, and part 2 has blocks 2..3, trajectories
// 101..250.
carlo_share part_share(int32_t trajectories, int32_t part, int32_t parts) {
  int32_t first_block = 0, last_block = 0;
  part_blocks(trajectories, part, parts, first_block, last_block);
  const int64_t size = carlo_block_size(trajectories);
  carlo_share share;
  share.first = static_cast<int32_t>((first_block - 1) * size + 1);
  // The end of the last block may lie beyond the run, here 300 for 250 trajectories, and even
  // beyond int32, so it is cut back in 64 bits before narrowing.
  const int64_t last = last_block * size;
  share.last = static_cast<int32_t>(last < trajectories ? last : trajectories);
  if (last_block < first_block) share.last = share.first - 1;
  return share;
}

// Fills only what identifies the run and sizes the per-table row lists; the block range, the sums
// and the texts stay empty. The shapes recorded here are the layout by which encode_block and
// decode_block walk the bytes.
carlo_segment segment_of(const engine& e, const carlo_result& result) {
  carlo_segment s;
  s.request = result.request;
  s.base_seed = e.rng.base_seed;
  s.model_count = e.st.model_nb;
  s.text_count = result.text_count;
  s.course_rows = course_row_count(result);
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    s.classes.push_back(e.st.models[m].size);
    s.initial.push_back(e.st.models[m].initial_pop);
  }
  for (const sampled_table& t : result.sampled) s.sampled.push_back({t.width, t.rows});
  for (const final_rows& f : result.finals) s.finals.push_back({f.width, f.limit});
  // Read from the room the records already have, so they must be set up before this call.
  s.records_kept = result.records.trajectories() > 0;
  s.final_values.resize(result.finals.size());
  return s;
}

// Must stay in step with decode_block: models, then text values, then the observers' tables.
// `into` is appended to, so a part's blocks follow each other without separators.
void encode_block(const carlo_segment& layout, const block_sums& block, std::string& into) {
  byte_writer w(into);
  for (int32_t m = 1; m <= layout.model_count; ++m)
    write_model(w, block.models[m], layout.classes[static_cast<size_t>(m - 1)], layout.course_rows);
  for (int32_t k = 1; k <= layout.text_count; ++k) {
    const final_value_sums& s = block.text[k];
    for (const real x : {s.sum, s.sum2, s.alive_sum, s.alive_sum2}) w.number(x);
  }
  for (const sampled_table& t : block.sampled) {
    for (int32_t c = 1; c <= t.rows; ++c) w.i32(t.extinct[static_cast<size_t>(c)]);
    for (const sampled_sums& s : t.cells) write_sums(w, s);
  }
}

bool add_encoded_blocks(const carlo_segment& merged, carlo_result& result) {
  auto block = std::make_unique<block_sums>();
  // Gives the scratch block the tables decode_block expects to find.
  block->sampled = empty_tables(merged);
  byte_reader r(merged.blocks);
  for (int32_t b = merged.first_block; b <= merged.last_block; ++b) {
    // On failure the blocks before the bad one are already in `result`, so the caller must not use
    // its sums.
    if (!decode_block(r, merged, *block)) return false;
    // Reals round at each addition, so the sums depend on the order; going block by block from 1
    // repeats the additions of an unsplit run.
    add_block(*block, b == 1, result);
  }
  // Bytes left over mean that the blocks were written with another layout, even though each read
  // succeeded.
  return r.at_end();
}

void add_block(const block_sums& block, bool first, carlo_result& result) {
  const int32_t rows = course_row_count(result);
  for (int32_t m = 1; m <= max_models; ++m) {
    if (first) {
      result.models[m] = block.models[m];
    } else {
      add_model(block.models[m], result.models[m], maxmat, rows);
    }
  }
  for (int32_t k = 1; k <= result.text_count; ++k) {
    if (first) {
      // The block's entry replaces the whole struct, so the run's variable number is saved and put
      // back.
      const int32_t var = result.text[k].var;
      result.text[k] = block.text[k];
      result.text[k].var = var;
    } else {
      add_text(block.text[k], result.text[k]);
    }
  }
  // Tables are paired by position; the run's and the block's lists must be in the same observer
  // order, as prepare_sampling makes them.
  for (size_t t = 0; t < result.sampled.size() && t < block.sampled.size(); ++t) {
    if (first) copy_table(block.sampled[t], result.sampled[t]);
    else add_table(block.sampled[t], result.sampled[t]);
  }
}

bool same_run(const carlo_segment& a, const carlo_segment& b) {
  const auto same_shapes = [](const std::vector<table_shape>& x, const std::vector<table_shape>& y) {
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); ++k)
      if (x[k].width != y[k].width || x[k].size != y[k].size) return false;
    return true;
  };
  // Compares bits, not values: a NaN matches an identical NaN, while 0 and -0 differ.
  const auto same_bits = [](real x, real y) { return std::memcmp(&x, &y, real_bytes) == 0; };
  if (a.initial.size() != b.initial.size()) return false;
  for (size_t m = 0; m < a.initial.size(); ++m)
    if (!same_bits(a.initial[m], b.initial[m])) return false;
  // The share's own fields (block range, sums, texts, records, completed) are left out, since they
  // differ from part to part.
  return a.request.steps == b.request.steps && a.request.trajectories == b.request.trajectories &&
         same_bits(a.request.extinction, b.request.extinction) && same_bits(a.request.escape, b.request.escape) &&
         a.base_seed == b.base_seed && a.model_count == b.model_count && a.text_count == b.text_count &&
         a.course_rows == b.course_rows && a.classes == b.classes && same_shapes(a.sampled, b.sampled) &&
         same_shapes(a.finals, b.finals) && a.records_kept == b.records_kept;
}

// `parts` must not be empty and must be in part order, as the data are simply joined end to end.
// The first part supplies the identity; its share is cleared and then appended again like the
// others.
carlo_segment merge_segments(const std::vector<const carlo_segment*>& parts) {
  carlo_segment merged = *parts.front();
  merged.blocks.clear();
  merged.texts.clear();
  merged.file_lines.clear();
  merged.records.minimum.clear();
  merged.records.final.clear();
  merged.records.first_below.clear();
  merged.records.escaped.clear();
  for (auto& rows : merged.final_values) rows.clear();
  merged.first_block = 1;
  merged.last_block = 0;
  merged.completed = true;
  // Room for every part at once: a million records would otherwise be
  // copied again at each doubling.
  size_t records = 0;
  for (const carlo_segment* p : parts) records += p->records.minimum.size();
  if (merged.records_kept) merged.records.reserve(records);
  for (const carlo_segment* p : parts) {
    // An empty part has last_block < first_block and must not set the end of the merged range.
    if (p->last_block >= p->first_block) merged.last_block = p->last_block;
    // Works because the shares are consecutive whole blocks without separators: the joined bytes
    // read as blocks 1..last_block.
    merged.blocks += p->blocks;
    merged.texts.insert(merged.texts.end(), p->texts.begin(), p->texts.end());
    merged.file_lines.insert(merged.file_lines.end(), p->file_lines.begin(), p->file_lines.end());
    if (merged.records_kept) merged.records.append(p->records);
    for (size_t t = 0; t < merged.final_values.size() && t < p->final_values.size(); ++t)
      merged.final_values[t].insert(merged.final_values[t].end(), p->final_values[t].begin(),
                                    p->final_values[t].end());
    // One part that broke off makes the merged run incomplete.
    merged.completed = merged.completed && p->completed;
  }
  return merged;
}

}  // namespace kav
