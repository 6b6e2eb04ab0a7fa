// Feeds arbitrary bytes to the model-file compiler as the lines of a model
// file, each lowered and trimmed as kavc does. After a successful
// compilation every object and listing is printed. The lowest bit of the
// first byte chooses the program (kav or kavc). Store exhaustion, which ends
// a real program, ends the input here.
//
// Every input starts from an emptied store, as every compilation in kav
// does. Making a new engine per input (several megabytes, zeroed) costs
// about fifteen times more under the sanitizers than emptying one, so one
// engine per program is made once and emptied before each input. The
// regression test of saved inputs runs each in a new engine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jcompil.h"
#include "jengine.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"

namespace {

struct store_exhausted {};

// Drops every line; a fatal error unwinds to the fuzz entry point.
class discard_output final : public kav::text_output {
 public:
  void write_line(std::string_view) override {}
  void write_block(const std::vector<std::string>&) override {}
  void module_error(std::string_view, std::string_view) override {}
  void fatal(std::string_view, std::string_view) override { throw store_exhausted{}; }
};

std::vector<std::string> model_lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t k = 0; k < size; ++k) {
    if (data[k] != '\n') {
      line.push_back(static_cast<char>(data[k]));
      continue;
    }
    lines.push_back(kav::trim_text(kav::lower_text(line)));
    line.clear();
  }
  if (!line.empty()) lines.push_back(kav::trim_text(kav::lower_text(line)));
  return lines;
}

void print_everything(kav::engine& e) {
  kav::write_lines(e, kav::model_listing(e));
  kav::write_lines(e, kav::variable_listing(e));
  kav::write_lines(e, kav::function_listing(e));
  kav::write_lines(e, kav::free_relation_listing(e));
  const int32_t kinds[] = {kav::tag_var, kav::tag_fun, kav::tag_vec, kav::tag_mat, kav::tag_rel, kav::tag_mod};
  for (int32_t kind : kinds)
    for (int32_t index = 1; index <= 5; ++index) kav::print_object(e, index, kind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static discard_output out;
  static const std::unique_ptr<kav::engine> kav_engine = kav::make_engine(kav::program_kind::kav, out);
  static const std::unique_ptr<kav::engine> kavc_engine = kav::make_engine(kav::program_kind::kavc, out);
  kav::engine& e = (data[0] & 1) != 0 ? *kav_engine : *kavc_engine;
  kav::reset_store(e);
  e.reader = {};
  try {
    if (kav::compile(e, model_lines(data, size))) print_everything(e);
  } catch (const store_exhausted&) {
  }
  return 0;
}
