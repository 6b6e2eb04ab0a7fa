// The graph windows' data, without Qt: what each of kav's six graph windows
// plots (X and up to four Y variables, colours, scales, drawing flags), the
// points a run or a Monte Carlo run stores for it, the picture it shows
// last, and the texts of its seven status panels.
//
// graph_window is what the commands, the run and Monte Carlo hooks and the
// analyses ask of a graph window, graph_windows what they ask of the six; the Qt window tform_graph (gui/graphs/ggraph.h)
// implements it, and the tests implement it with a fake that only keeps
// the data. The drawing itself is the window's; the figures a picture
// leaves behind (the regression of a scatter plot, the mean and standard
// deviation of a distribution) are computed here, so that every
// implementation reports the same numbers.
//
// Invariants of graph_data:
//  - y_vars[1..4] hold variable indices of the current store or 0 (an empty
//    slot); every per-Y array is indexed by the slot, so an empty slot's
//    arrays are simply not drawn;
//  - every point array has point_capacity entries (indices 0..10001): a run
//    stores points 0..10000; index 10001 exists so that the right edge of
//    the last distribution class (class 10000) has a position;
//  - dt >= 1, skip >= 0, delta_distrib > 0, and the two monochrome flags are
//    never both on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jlandscape.h"
#include "jtypes.h"

namespace kav {

struct engine;

inline constexpr int32_t graph_window_count = 6;
inline constexpr int32_t graph_y_slots = 4;
// Points 0..graph_max_points of a run are stored; later ones are dropped.
inline constexpr int32_t graph_max_points = 10000;
inline constexpr int32_t graph_point_capacity = graph_max_points + 2;
inline constexpr int32_t palette_size = 17;

// The picture a window shows last (the numbers are the kinds' codes).
enum class graph_kind : int32_t {
  none = 0,
  trajectories = 1,
  distribution = 2,
  carlo = 3,
  scatter = 4,
  curve = 5,
  landscape = 7,
  risk = 8
};

struct graph_colour {
  int32_t r = 0, g = 0, b = 0;
  friend bool operator==(const graph_colour&, const graph_colour&) = default;
};

// Palette entry i, 0..16 (0 is the background).
graph_colour palette_colour(int32_t i);
// The palette entry of a variable index: n for n <= 16, (n mod 16) + 1
// above, 0 (the background) for no variable.
int32_t palette_index_of(int32_t var);

// A scale: automatic, or fixed to [min, max].
struct graph_scale {
  bool fixed = false;
  real min = 0;
  real max = 1;
};

// The points of a run or Monte Carlo run. During a Monte Carlo run x and
// y hold sums and x_spread / y_spread square sums; at its end they become
// means and 2-sigma spreads. In distribution mode x holds the class
// positions and y the counts, then the frequencies.
struct graph_points {
  std::vector<real> x;
  std::array<std::vector<real>, graph_y_slots + 1> y;  // slot 0 unused
  std::vector<real> x_spread, x_min, x_max;
  std::array<std::vector<real>, graph_y_slots + 1> y_spread, y_min, y_max;

  graph_points();
  // Every entry 0.
  void clear();
};

// The fitness landscape a window draws: contour levels first..last of the
// dominant eigenvalue (value and number of points, as the engine's
// fitness_landscape gives them) over the rectangle [x_min, x_max] x
// [y_min, y_max], level 0 being the one through the current point (x0, y0).
struct landscape_picture {
  real x_min = 0, x_max = 1, y_min = 0, y_max = 1;
  real x0 = 0, y0 = 0;
  int32_t first = 0, last = -1;         // level indices
  std::vector<landscape_level> levels;  // levels first..last, in order
  std::vector<real> x, y;               // their points, level after level
};

// Curves that each carry a name for the legend: the viability figures of a
// Monte Carlo run (risk curves, their Wilson bands, quantile bands) over
// [x_min, x_max] x [0, 1].
struct named_curve {
  std::string name;
  graph_colour colour;
  bool dashed = false;
  std::vector<real> x, y;
};
struct risk_picture {
  real x_min = 0, x_max = 1;
  std::vector<named_curve> curves;
};

// What a picture's axis titles and legend say, set with the picture: the
// names of the variables a run draws, or what an analysis plots. names[k]
// names Y slot k (curve k of a curve picture); an empty name has no entry.
struct picture_titles {
  std::string x, y;
  std::array<std::string, graph_y_slots + 1> names{};
};

// The part of the picture the user zoomed to, in data values (positive on
// a log axis); off shows the whole picture (or the fixed scales).
struct graph_zoom {
  bool on = false;
  real x_min = 0, x_max = 1, y_min = 0, y_max = 1;
};

// Everything one graph window holds. The settings dialog and the graphics
// commands edit the fields of the first block.
struct graph_data {
  graph_data() = default;
  // Settings as made, with these point arrays (cleared by the caller): the
  // arrays are some 3 MB, so a reset keeps them rather than making new ones.
  explicit graph_data(graph_points kept) : points(std::move(kept)) {}

  int32_t number = 1;  // 1..6

  // ---- settings -------------------------------------------------------------
  int32_t x_var = 0;                                    // the time variable after compiling
  std::array<int32_t, graph_y_slots + 1> y_vars{};      // slots 1..4, 0 = empty
  std::array<graph_colour, graph_y_slots + 1> y_colours{};
  bool line = true;          // join points with lines
  bool border = true;        // axes, ticks and labels
  bool grid = false;         // ticks as full-length grid lines
  bool superimpose = false;  // addgraph: do not erase before drawing
  bool black_white = false;  // white background, everything black
  bool white_black = false;  // black background, everything white
  graph_scale x_scale, y_scale;
  bool distribution = false;
  bool include_zero = false;  // distributions count class 0 too
  real delta_distrib = 1;     // D, the class width of distributions
  int32_t skip = 0;           // first points not drawn
  bool min_max = false;       // Monte Carlo: min and max circles
  bool two_sigma = false;     // Monte Carlo: mean +- 2 sigma bars
  bool scatter = false;
  bool regression = false;
  std::string file_name;      // of the last saved picture
  bool x_log = false;         // log10 axes: values <= 0 are not drawn
  bool y_log = false;

  // ---- how the window shows its pictures (kept by a new compilation) ------
  bool legend = true;       // colour to variable, Monte Carlo marks
  bool axis_titles = true;  // X and Y titles beside the tick labels
  bool light = false;       // white background, dark colours (the classic look is navy)

  // ---- the points of the current or last run ------------------------------
  int32_t dt = 1;           // a point every dt steps
  int32_t point_count = 0;  // points stored in the current run
  graph_points points;

  // ---- the last picture ---------------------------------------------------
  graph_kind kind = graph_kind::none;
  int32_t curves = 1;  // of a curve picture: points.y[1..curves]
  int32_t shown_points = graph_max_points;  // its point count, for repainting
  int32_t first_class = 1;                  // of a distribution
  real slope = 0, intercept = 0;            // of the last regression
  landscape_picture landscape;
  risk_picture risk;
  picture_titles titles;
  graph_zoom zoom;

  // ---- status panels 0..6 --------------------------------------------------
  std::array<std::string, 7> panels;
};

// ---- colours ----------------------------------------------------------------

// The background and foreground colours of the window's mode.
graph_colour background_colour(const graph_data& g);
graph_colour foreground_colour(const graph_data& g);
// The colour of a variable index: the foreground in a monochrome mode, else
// its palette entry.
graph_colour var_color(const graph_data& g, int32_t var);
// The colour a Y slot is drawn in: its Y colour, or the foreground in a
// monochrome mode.
graph_colour y_colour(const graph_data& g, int32_t slot);
// A colour as the window's mode shows it: on the light background a light
// colour (yellow, cyan, white, light grey) is darkened to stay visible.
graph_colour shown_colour(const graph_data& g, graph_colour c);

// ---- preparation and settings -------------------------------------------------

// Every field back to its default for the current store: X the time
// variable, Y the first four variables of the models, their colours, the
// flags off, the points cleared, no picture, the panels set.
void reset_graph_data(const engine& e, graph_data& g);

// The number of Y slots in use (the slots with a variable).
int32_t y_slot_count(const graph_data& g);

// Before a run or Monte Carlo run draws: the titles of its picture (X the
// X variable, or the variables' values for a distribution; Y the
// variables, or "frequency"), and the zoom off, so that the new picture
// shows all its data.
void prepare_run_picture(const engine& e, graph_data& g);

// ---- status panels ------------------------------------------------------------

void status_var(const engine& e, graph_data& g);      // panels 1 and 2
void status_distrib(graph_data& g);                   // panel 3
void status_dt_graph(graph_data& g);                  // panel 4
void status_gplus(graph_data& g);                     // panel 5
// Panels 1 to 5.
void status(const engine& e, graph_data& g);
void status_run(graph_data& g, int32_t steps);                       // panel 0
void status_carlo(graph_data& g, int32_t steps, int32_t trajectories);  // panel 0
// A spectrum of n points of variable var: panels 0 to 2.
void status_spec(const engine& e, graph_data& g, int32_t n, int32_t var);
// A correlation of x with y over `lags` lags and `steps` steps: panels 0 to 2.
void status_correl(const engine& e, graph_data& g, int32_t lags, int32_t steps, int32_t x,
                   int32_t y);
// A landscape over variables x and y: panels 0 to 2.
void status_landscape(const engine& e, graph_data& g, int32_t x, int32_t y);
// A life table from a stage: panels 0 to 2.
void status_life_table(graph_data& g, int32_t stage);
void status_regress(const engine& e, graph_data& g);                      // panel 6
void status_distrib_m(const engine& e, graph_data& g, real mean, real sd);  // panel 6

// ---- what the commands, the hooks and the analyses ask of a window -----------

class graph_window {
 public:
  virtual ~graph_window() = default;

  graph_data& data() { return data_; }
  const graph_data& data() const { return data_; }
  int32_t number() const { return data_.number; }

  // Visible on the screen (runs feed only the windows shown).
  virtual bool shown() const = 0;
  // Shows the window if it is hidden and raises it.
  virtual void show_graph() = 0;
  // The panels of data() on the screen.
  virtual void show_status() = 0;
  // Fills the drawing surface and the off-screen bitmap with the
  // background colour; efface_notgplus keeps the bitmap when superimpose
  // is on.
  virtual void efface() = 0;
  virtual void efface_notgplus() = 0;
  // Saves the picture the window shows, at its current size (the bitmap
  // when pictures are superimposed), under data().file_name (the default
  // name when it is empty): in batch mode directly, otherwise through the save
  // dialog.
  virtual void file_saveExecute2() = 0;
  // While a run goes: shows the given picture on the surface only, in place
  // of whatever is drawn; the next efface or picture replaces it.
  virtual void live_draw(const graph_data& picture, graph_kind kind, int32_t n) = 0;
  // How the window shows its pictures (log axes, theme) changed in data():
  // the last picture is shown again that way, as the View menu does.
  virtual void view_changed() {}

  // The pictures: each remembers its kind and n, then draws.
  void gtraj(const engine& e, int32_t n);
  void gcourb(const engine& e, int32_t n);
  void gcarlo(const engine& e, int32_t n);
  // Panel 6 gets the regression of the last Y variable.
  void gscat(const engine& e, int32_t n);
  // Classes first_class .. n - 1; panel 6 gets the mean and SD.
  void gdistrib(const engine& e, int32_t n);
  // The picture is kept by the window for repainting.
  void gland(const engine& e, const landscape_picture& picture);
  // The picture is kept by the window for repainting; panel 0 names it.
  void grisk(const risk_picture& picture);

 protected:
  // Draws data()'s picture of that kind into the surface and the bitmap.
  virtual void draw(graph_kind kind, int32_t n) = 0;

 private:
  void picture(graph_kind kind, int32_t n);
  graph_data data_;
};

// A program's set of graph windows, as the run views and the graphics
// commands see it (kav's main window is one). The defaults are a program
// without graph windows.
class graph_windows {
 public:
  virtual ~graph_windows() = default;
  // Graph window n (1..6); null where there is none.
  virtual graph_window* graph(int32_t /*number*/) { return nullptr; }
  // The graph window the graphics commands act on, 1..6.
  virtual int32_t current_graph() const { return 1; }
  // Makes window n current and shows it (the count of windows shown stays).
  virtual void select_graph(int32_t /*number*/) {}
};

}  // namespace kav
