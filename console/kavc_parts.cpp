// kavc --part and --merge.
#include "kavc_parts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "jcarlo_part_file.h"
#include "jcarlo_parts.h"
#include "jfiles.h"
#include "jwhole_output.h"
#include "kavc_console.h"

namespace kav {

namespace {

constexpr int32_t max_parts = 1'000'000;

// The command line of a part or a merge: the options kavc takes anywhere,
// and the files.
struct part_call {
  bool merge = false;
  // Stays empty unless --part was given, which is how read_call notices --part and --merge
  // together.
  std::string spec;  // K/N or slurm
  kavc_options options;
  std::vector<std::string> files;
};

bool read_call(const std::vector<std::string>& args, part_call& call, std::string& problem) {
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_end && a == "--") {
      options_end = true;
    } else if (!options_end && a == "--merge") {
      call.merge = true;
    } else if (!options_end && a == "--part") {
      if (i + 1 >= args.size()) {
        problem = "--part needs K/N or slurm";
        return false;
      }
      call.spec = args[++i];
    } else if (!options_end && a.rfind("--", 0) == 0) {
      const char* value = i + 1 < args.size() ? args[i + 1].c_str() : nullptr;
      if (!read_option(a.c_str(), value, call.options, problem)) return false;
      ++i;
    } else {
      call.files.push_back(a);
    }
  }
  // Tested after the loop because the two options may come in either order.
  if (call.merge && !call.spec.empty()) {
    problem = "--part and --merge do not go together";
    return false;
  }
  return true;
}

// A whole number in [low, high] written in decimal digits alone.
bool read_count(std::string_view text, int32_t low, int32_t high, int32_t& value) {
  // Nine digits reach at most 999,999,999, which fits an int32_t. The limit counts leading zeros
  // too, so "0000000001" is refused.
  if (text.empty() || text.size() > 9) return false;
  int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// N is read first because it is the upper bound for K: "3/8" sets parts to 8 and then accepts 3 in
// 1 to 8, while "9/8" fails. In "3/8/2" the text after the first slash is "8/2", which is no
// number.
bool read_spec(const std::string& spec, int32_t& part, int32_t& parts, std::string& problem) {
  if (spec == "slurm")
    return slurm_part(std::getenv("SLURM_ARRAY_TASK_ID"), std::getenv("SLURM_ARRAY_TASK_MIN"),
                      std::getenv("SLURM_ARRAY_TASK_COUNT"), part, parts, problem);
  const size_t slash = spec.find('/');
  if (slash == std::string::npos || !read_count(std::string_view(spec).substr(slash + 1), 1, max_parts, parts) ||
      !read_count(std::string_view(spec).substr(0, slash), 1, parts, part)) {
    problem = "--part " + spec + ": K/N with 1 <= K <= N <= " + std::to_string(max_parts) + ", or slurm";
    return false;
  }
  return true;
}

// The whole file, or false when it cannot be read.
bool read_whole(const std::string& name, std::string& text) {
  // An input stream may open on a directory, where the size asked for below would mean nothing.
  if (is_directory(name)) return false;
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // Read at once into a string of the file's size: a merge reads hundreds
  // of megabytes of parts, which a growing buffer would copy again and again.
  const std::streamoff size = in.tellg();
  if (size < 0) {  // a pipe: no size to know
    in.clear();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = std::move(bytes).str();
    return !in.bad();
  }
  text.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(text.data(), size);
  // A file that became shorter after its size was taken gives fewer bytes and counts as
  // unreadable.
  return in.gcount() == size && !in.bad();
}

// Replaces each "%k": for part 3, "out-%k.part" becomes "out-3.part". The digits put in hold no
// "%", so searching on from the same place comes to an end.
std::string with_part_number(std::string path, int32_t part) {
  for (size_t at = path.find("%k"); at != std::string::npos; at = path.find("%k", at))
    path.replace(at, 2, std::to_string(part));
  return path;
}

int usage_error(std::FILE* err, const std::string& problem) {
  std::fprintf(err, "kavc: %s\n", problem.c_str());
  std::fputs("usage: kavc [--threads N] [--variates exact|fast] --part K/N|slurm MODEL COMMANDS PART\n"
             "       kavc --merge OUTPUT PART...\n",
             err);
  return exit_usage;
}

// Runs the session on texts held in memory, throws its console output away and keeps the Monte
// Carlo segments, which are written with both texts into the part file. The spec and the file
// count are checked before a file is read.
int run_part(const part_call& call, std::FILE* out, std::FILE* err) {
  int32_t k = 0, n = 0;
  std::string problem;
  if (!read_spec(call.spec, k, n, problem)) return usage_error(err, problem);
  if (call.files.size() != 3) return usage_error(err, "--part needs MODEL COMMANDS PART");
  part_file part;
  part.part = k;
  part.parts = n;
  part.fast_variates = call.options.fast_variates;
  part.model_name = call.files[0];
  part.commands_name = call.files[1];
  const std::string path = with_part_number(call.files[2], k);
  // Both files are read once, and the session runs on these same copies, so a file edited
  // meanwhile cannot make the part differ from the texts stored in it.
  for (const auto& [name, text] : {std::pair{&part.model_name, &part.model_text},
                                   std::pair{&part.commands_name, &part.commands_text}})
    if (!read_whole(*name, *text)) {
      std::fprintf(err, "Error: %s file not found\n", name->c_str());
      return exit_file_error;
    }
  kavc_options options = call.options;
  options.split = std::make_shared<carlo_split>();
  options.split->mode = split_mode::part;
  options.split->part = k;
  options.split->parts = n;
  // These point into part, which therefore has to stay in place until run_kavc has returned.
  options.model_text = &part.model_text;
  options.commands_text = &part.commands_text;
  // Opened for reading and writing because one stream serves as both keyboard and console: reads
  // meet the end of file at once and writes vanish.
  std::FILE* nowhere = std::fopen("/dev/null", "r+");
  if (nowhere == nullptr) {
    std::fputs("kavc: /dev/null cannot be opened\n", err);
    return exit_file_error;
  }
  const int status = run_kavc({part.model_name, part.commands_name}, nowhere, nowhere, options);
  std::fclose(nowhere);
  // A session that did not end with exit_ok still gets its part file, marked as incomplete, and
  // its status is returned at the end.
  part.complete = status == exit_ok;
  part.segments = std::move(options.split->segments);
  output_opening opening;
  if (!write_exclusive_output(path, encode_part_file(part), opening)) {
    std::fprintf(err, "Error: %s\n",
                 (opening == output_opening::in_use ? in_use_message(path) : write_error_message(path)).c_str());
    return exit_output_lost;
  }
  int64_t trajectories = 0;
  for (const carlo_segment& s : part.segments) {
    const carlo_share share = part_share(s.request.trajectories, k, n);
    // A share includes both its ends: trajectories 11 to 20 count as 20 - 11 + 1 = 10.
    trajectories += share.last - share.first + 1;
  }
  std::fprintf(out, "kavc: part %d of %d (%zu Monte Carlo runs, %lld trajectories%s) -> %s\n", k, n,
               part.segments.size(), static_cast<long long>(trajectories),
               part.complete ? "" : ", broken off", path.c_str());
  return status;
}

// Reads and decodes the parts, joins them into one carlo_split and then runs an ordinary session
// on the texts they hold, with the output file as its third argument. Each check comes before
// run_kavc, so a refused merge leaves the output file untouched.
int run_merge(const part_call& call, std::FILE* out, std::FILE* err) {
  if (call.files.size() < 2) return usage_error(err, "--merge needs OUTPUT PART...");
  const std::string& output = call.files[0];
  std::vector<named_part> parts;
  for (size_t i = 1; i < call.files.size(); ++i) {
    named_part p;
    p.name = call.files[i];
    std::string bytes, problem;
    // Compares file identities rather than names, since two spellings can lead to one file, and
    // writing the output would destroy a part still needed.
    if (same_file(identity_of_path(p.name), identity_of_path(output))) {
      std::fprintf(err, "Error: part file %s is the output file\n", p.name.c_str());
      return exit_file_error;
    }
    if (!read_whole(p.name, bytes)) {
      std::fprintf(err, "Error: part file %s not found\n", p.name.c_str());
      return exit_file_error;
    }
    if (!decode_part_file(bytes, p.part, problem)) {
      std::fprintf(err, "Error: part file %s: %s\n", p.name.c_str(), problem.c_str());
      return exit_file_error;
    }
    parts.push_back(std::move(p));
  }
  auto split = std::make_shared<carlo_split>();
  if (std::string problem; !merge_part_files(parts, *split, problem)) {
    std::fprintf(err, "Error: %s\n", problem.c_str());
    return exit_file_error;
  }
  // The first part named can speak for the rest, because merge_part_files has already accepted
  // them as belonging together. The options keep pointers into it, so parts must not change until
  // the session ends.
  const part_file& first = parts.front().part;
  kavc_options options = call.options;
  // The mode stored in the part replaces any --variates given with the merge.
  options.fast_variates = first.fast_variates;
  options.split = split;
  options.model_text = &first.model_text;
  options.commands_text = &first.commands_text;
  std::FILE* keyboard = std::fopen("/dev/null", "r");
  if (keyboard == nullptr) {
    std::fputs("kavc: /dev/null cannot be opened\n", err);
    return exit_file_error;
  }
  const int status = run_kavc({first.model_name, first.commands_name, output}, keyboard, out, options);
  std::fclose(keyboard);
  return status;
}

}  // namespace

bool is_part_call(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Words after "--" are files, so a file named "--part" there does not ask for a part.
    if (a == "--") return false;
    if (a == "--part" || a == "--merge") return true;
  }
  return false;
}

bool slurm_part(const char* id, const char* min, const char* count, int32_t& part, int32_t& parts,
                std::string& problem) {
  int32_t task = 0, first = 0;
  if (id == nullptr || min == nullptr || count == nullptr) {
    problem = "--part slurm: SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT must be set "
              "(run it as a task of a Slurm job array)";
    return false;
  }
  // The lowest id is read before the task id and bounds it from below, so the difference is never
  // negative. With --array=5-8 the count is 4, and task 7 becomes part 7 - 5 + 1 = 3 of 4. In an
  // array of tasks 1 and 9 the count is 2, and task 9 would be part 9, which is refused.
  if (!read_count(count, 1, max_parts, parts) || !read_count(min, 0, 999'999'999, first) ||
      !read_count(id, first, 999'999'999, task) || task - first + 1 > parts) {
    problem = std::string("--part slurm: task ") + id + " of an array from " + min + " with " + count +
              " tasks is not a part (the array must be contiguous, e.g. --array=1-N)";
    return false;
  }
  part = task - first + 1;
  return true;
}

int run_part_call(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  part_call call;
  std::string problem;
  if (!read_call(args, call, problem)) return usage_error(err, problem);
  return call.merge ? run_merge(call, out, err) : run_part(call, out, err);
}

}  // namespace kav
