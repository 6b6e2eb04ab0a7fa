/*
 * Turns a computed life table into report lines and can pass the same table on to a callback.
 * write_life_table stacks two sinks: the outer one receives what drive_life_table delivers, has
 * the inner one write it, then calls the callback. Errors come back as a status and are written
 * after the drive ends.
 */
#include "jlifetable_text.h"

#include <string>

#include "janalysis_text.h"
#include "jengine.h"
#include "jmatrix_lifetable.h"
#include "jsymb.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

constexpr int digits = 6;

class life_table_lines final : public life_table_sink {
 public:
  life_table_lines(engine& e, const analysis_text_style& style, int32_t m) : e_(e), s_(style), m_(m) {}

  void table(const life_table& t) override {
    line("Matrix " + name_text(e_, e_.st.mats[m_].name));
    line("Life table from stage " + std::to_string(t.stage) + " (ages from 0):");
    line("Life expectancy = " + number(t.life_expectancy));
    line("Variance of life expectancy = " + number(t.life_variance));
    // An empty longevity prints as undefined and must be tested before it is dereferenced; the
    // first reproduction age below works the same way.
    line("Longevity (l(x) < " + number(t.threshold) +
         ") = " + (t.longevity ? std::to_string(*t.longevity) : std::string("undefined")));
    line("Probability of reproducing before death = " + number(t.reproduction_probability));
    line("Mean age at first reproduction = " +
         (t.first_reproduction_age ? number(*t.first_reproduction_age) : std::string("undefined")));
    // The heading matches the row widths of 6, 12 and 12 characters; change them together.
    line("     x        l(x)        m(x)");
    // The row count comes from l alone, so m needs at least as many entries.
    for (size_t x = 0; x < t.l.size(); ++x)
      line(right_aligned(std::to_string(x), 6) + s_.cell(t.l[x], 12, digits) + s_.cell(t.m[x], 12, digits));
  }

 private:
  void line(const std::string& text) { e_.out->write_line(text); }
  std::string number(real x) const { return s_.figure(x, digits); }

  engine& e_;
  const analysis_text_style& s_;
  int32_t m_;
};

// The lines, then the table handed on.
class drawn_life_table final : public life_table_sink {
 public:
  drawn_life_table(life_table_sink& lines, const std::function<void(const life_table&)>& drawn)
      : lines_(lines), drawn_(drawn) {}
  // Forwarded so that the wrapped sink decides how a message appears, not this class's inherited
  // behaviour.
  void engine_message(text_output& out, std::string_view prefix, std::string_view message) override {
    lines_.engine_message(out, prefix, message);
  }
  void table(const life_table& t) override {
    lines_.table(t);
    // An empty std::function throws when called, hence the test.
    if (drawn_) drawn_(t);
  }

 private:
  life_table_sink& lines_;
  const std::function<void(const life_table&)>& drawn_;
};

}  // namespace

void write_life_table(engine& e, const analysis_text_style& style, int32_t m, const life_table_request& request,
                      const std::function<void(const life_table&)>& drawn) {
  // Declared before the sink that keeps a reference to it.
  life_table_lines lines(e, style, m);
  drawn_life_table sink(lines, drawn);
  const analysis_status status = drive_life_table(e, m, request, sink);
  if (!status.ok) e.out->module_error(style.properties_prefix, status.message);
}

}  // namespace kav
