/*
 * Turns a table of matrices into output files in one pass: read_request sorts the arguments into
 * an import_request, the table is read and converted once, and write_models and write_table both
 * work from that same compadre_table. Problems with the arguments go to err and end the run before
 * a file is touched; later messages go to out. A file that fails or is kept is remembered in the
 * result while the remaining work goes on.
 */
#include "kavc_import.h"

#include <cctype>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <filesystem>
#include <fstream>

#include "jcompadre.h"
#include "jcompadre_descriptors.h"
#include "jcompadre_model.h"
#include "jcsv.h"
#include "kavc_console.h"

namespace kav {

namespace {

struct import_request {
  std::string table;
  std::string models;  // directory, or empty
  std::string output;  // descriptors CSV, or empty
  bool force = false;
};

bool read_request(const std::vector<std::string>& args, import_request& r, std::string& problem) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--force") {
      r.force = true;
      continue;
    }
    // Each of these options takes the next word as it stands, even one beginning with "--", and a
    // repeated option replaces the earlier value.
    std::string* target = a == "--compadre" ? &r.table : a == "--models" ? &r.models : a == "--table" ? &r.output : nullptr;
    if (target == nullptr) {
      problem = "unknown argument " + a;
      return false;
    }
    if (i + 1 >= args.size()) {
      problem = a + " needs a file name";
      return false;
    }
    *target = args[++i];
  }
  if (r.table.empty() || (r.models.empty() && r.output.empty())) {
    problem = "--compadre TABLE needs --models DIR or --table OUT.csv";
    return false;
  }
  return true;
}

void line(std::FILE* out, const std::string& text) { std::fprintf(out, "%s\n", text.c_str()); }

// A matrix's file name: its id when that is a plain name, else its row.
std::string file_stem(const compadre_matrix& m) {
  // The id becomes part of a path, so one character outside the plain set rejects it whole: an id
  // "a/b" in row 12 gives the stem "12". A leading dot is refused below as well, which rules out
  // hidden files and "..".
  for (const char c : m.id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return std::to_string(m.row);
  return m.id.empty() || m.id[0] == '.' ? std::to_string(m.row) : m.id;
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  // The stream buffers, so a full disk may show only when the data is flushed; testing f before
  // that could report success too early.
  f.flush();
  return static_cast<bool>(f);
}

// One model file per matrix; false when a file could not be written or was
// kept.
bool write_models(const compadre_table& t, const import_request& r, std::FILE* out) {
  std::error_code ec;
  // The error code form does not throw, and a directory that already exists is no error; the test
  // below settles whether there is one to write in.
  std::filesystem::create_directories(r.models, ec);
  if (!std::filesystem::is_directory(r.models)) {
    line(out, "Error: Import - cannot make directory " + r.models);
    return false;
  }
  bool all = true;
  int32_t written = 0;
  for (const compadre_matrix& m : t.matrices) {
    const std::string text = compadre_model_text(m);
    if (text.empty()) {
      // A matrix without model text is reported but leaves all untouched, so it does not change
      // the exit status.
      line(out, "Error: Import - " + no_model_text(m));
      continue;
    }
    const std::filesystem::path path = std::filesystem::path(r.models) / (file_stem(m) + ".kav");
    // Two rows with the same id share a path, so without --force the second finds the file just
    // written and is reported as kept.
    if (!r.force && std::filesystem::exists(path)) {
      line(out, "Error: Import - file " + path.string() + " exists (--force replaces it)");
      all = false;
      continue;
    }
    if (!write_file(path, text)) {
      line(out, "Error: Import - file " + path.string() + ": write error");
      all = false;
      continue;
    }
    ++written;
  }
  line(out, std::to_string(written) + " model files written in " + r.models);
  return all;
}

bool write_table(const compadre_table& t, const import_request& r, std::FILE* out) {
  const std::filesystem::path path(r.output);
  if (!r.force && std::filesystem::exists(path)) {
    line(out, "Error: Import - file " + r.output + " exists (--force replaces it)");
    return false;
  }
  if (!write_file(path, descriptors_csv(describe_table(t)))) {
    line(out, "Error: Import - file " + r.output + ": write error");
    return false;
  }
  line(out, std::to_string(t.matrices.size()) + " rows written in " + r.output);
  return true;
}

// The analyses take and give back working matrices of the largest order
// (160 kB each) for every row. Above glibc's mmap threshold each would be a
// fresh mapping, paid for in page faults; kept in the heap, the table is
// written about three times faster.
void keep_matrices_in_the_heap() {
#if defined(__GLIBC__)
  // Requests below 32 MiB come from the heap, and free memory at its top is given back only beyond
  // 128 MiB, so the matrices can reuse the same pages.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace

bool is_import_call(const std::vector<std::string>& args) { return !args.empty() && args[0] == "--compadre"; }

int run_import(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  import_request r;
  std::string problem;
  if (!read_request(args, r, problem)) {
    std::fprintf(err, "kavc: %s\n", problem.c_str());
    return exit_usage;
  }
  keep_matrices_in_the_heap();
  csv_table csv;
  if (!read_csv_file(r.table, csv, problem)) {
    line(out, "Error: Import - " + problem);
    return exit_file_error;
  }
  const compadre_table t = compadre_from_csv(csv);
  for (const csv_row_error& bad : t.errors)
    line(out, "Error: Import - " + row_error_text(bad));
  line(out, rows_read_text(t, r.table));
  bool ok = true;
  if (!r.models.empty()) ok = write_models(t, r, out) && ok;
  // The call stands before "&& ok": the other way round, a failed model file would keep the
  // descriptors table from being written.
  if (!r.output.empty()) ok = write_table(t, r, out) && ok;
  std::fflush(out);
  return ok ? exit_ok : exit_file_error;
}

}  // namespace kav
