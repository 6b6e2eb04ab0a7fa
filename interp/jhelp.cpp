/*
 * Finds the help text for a command key and a topic word and writes it line by line. An empty word
 * gives the summary of the running program; otherwise the key is looked up in the command topics,
 * the program's own before the shared ones, and only then the word in the operator and function
 * topics. The texts are constants cut into lines on demand, and the lines handed out are views
 * into them, so nothing is copied and no state is kept between calls. A request that matches
 * nothing gives no lines and no message.
 */
#include "jhelp.h"

namespace kav {

namespace {

// Every text below holds the lines of one topic, each ended by '\n' but the
// last; "\n\n" writes an empty line.

// The topic of one command, found by the command's key: its first line,
// then the lines of `usage` (none when empty).
struct command_topic {
  // Compared as it stands, so case counts: 'l' is the line command of kav and 'L' the life table,
  // 't' is text and 'T' transient. Within one table a key must appear once, because the search
  // stops at the first match.
  char key;
  // Written unchanged as the first line of the topic. The words named in it are for the reader
  // only: the search uses the key, so adding a word here does not make that word select the topic.
  std::string_view heading;
  // The default lets an entry leave it out, as the help topic does, which is then a single line.
  std::string_view usage = {};
};

// An operator or function topic: the words that select it (at most five;
// the others empty), its text, and kavc's own text where kavc words the
// topic differently (empty otherwise).
struct operator_topic {
  // Each word is compared whole and with its case, so "nbinom" does not find "nbinomf". A word
  // placed in two topics would give the first one in the table. The arithmetic topic fills all
  // five places; one more would need a larger array here.
  std::string_view words[5];
  // Unlike a command topic it has no separate heading, so its first line has to say by itself what
  // is described. It is the text kav shows in every case, and the one kavc shows when the next
  // field is empty.
  std::string_view text;
  // It replaces the whole text rather than adding to it, so a correction to the common part of
  // such a topic has to be made in both. Only stepf and textf have one.
  std::string_view kavc_text = {};
};

// The summaries: «help» alone. kav's separates its groups by empty lines.
constexpr std::string_view kav_summary =
    "COMMANDS:\n"
    "  Help  Text  View\n"
    "  Run  Montecarlo  Init\n"
    "  pArameter File\n"
    "  Property  Sensitivity\n"
    "  speKtrum  cOrrelation lyapunov\n"
    "  Changevar  Newvar\n"
    "  Graph  scatter addgraph  savegraph\n"
    "  clEar  Line  distribUtion  Border\n"
    "  Window Xscale  Yscale  skip\n"
    "\n"
    "BINARY OPERATORS:\n"
    "  +      -     *     /      ^\n"
    "  >      <     \\     @\n"
    "\n"
    "UNARY OPERATORS:\n"
    "  -      sqrt  abs   trunc   round\n"
    "  sin    asin  cos   acos    tan    atan\n"
    "  ln     ln0   log   exp     fact\n"
    "  gauss  rand  ber   gamm    poisson\n"
    "  geom   expo\n"
    "\n"
    "FUNCTIONS:\n"
    "  if      min        max     stepf\n"
    "  gaussf  lognormf   binomf  poissonf\n"
    "  nbinomf nbinom1f\n"
    "  betaf   beta1f     bicof   tabf\n"
    "  bdf     gratef  lambdaf\n"
    "  prevf   textf\n"
    "  meanf   variancef   skewnessf cvf\n"
    "  meanzf  variancezf  cvzf\n"
    "  nzf     nef         nif\n"
    "  extratef    immratef\n"
    "\n"
    "type help xxx for help about operator xxx\n"
    "> Press Ctrl-Alt simultaneously to break execution <";

// The capital inside a word shows the key of the command: pArameter has key a, and lyapunoW has
// key w, since q is quit in this program. The list is written by hand and does not follow the
// tables below, so a new topic has to be added here separately. The last line has no '\n', which
// split_lines would turn into an extra empty line.
constexpr std::string_view kavc_summary =
    "COMMANDS:\n"
    "  Help  Text  View\n"
    "  Run  Montecarlo  Init\n"
    "  Changevar  Newvar\n"
    "  pArameter  File\n"
    "  scatter\n"
    "  Property   Sensitivity\n"
    "  lyapunoW   calculator\n"
    "  Quit\n"
    "BINARY OPERATORS:\n"
    "  +      -     *     /      ^\n"
    "  >      <     \\     @\n"
    "UNARY OPERATORS:\n"
    "  -      sqrt  abs   trunc   round\n"
    "  sin    asin  cos   acos    tan    atan\n"
    "  ln     ln0   log   exp     fact\n"
    "  gauss  rand  ber   gamm    poisson\n"
    "  geom   expo\n"
    "FUNCTIONS:\n"
    "  if      min        max     stepf\n"
    "  gaussf  lognormf   binomf  poissonf\n"
    "  nbinomf nbinom1f\n"
    "  betaf   beta1f     bicof   tabf\n"
    "  bdf     gratef  lambdaf\n"
    "  prevf   textf\n"
    "  meanf   variancef   cvf\n"
    "  meanzf  variancezf  cvzf\n"
    "  nzf     nef         nif\n"
    "  extratef    immratef\n"
    "type help xxx for help about operator xxx";

// The command topics, by key. Each opens with the line naming the command
// and the words that select it, then its usage and meaning (may be empty).
// A program looks in its own topics first, then in the shared ones. Keys
// without a topic (memory listing, echo, notext, tempo, smiley lines, tobs)
// fall through to the operator and function topics.

// The commands both programs have, under the same key and the same words.
constexpr command_topic shared_command_topics[] = {
    {'a', "parameter or param or a (on/off)",
     "  param x Min Max Step\n"
     "variable x will be use as a parameter for the next run command\n"
     "x is varied between Min and Max with increment Step"},
    {'c', "changevar or change or c",
     "  change x expr\n"
     "set existing variable x with expression expr"},
    {'f', "file or f (on/off)",
     "  file file_name x1 ... xn\n"
     "save values of variables x1, ..., xn\n"
     "in text file with name file_name"},
    {'h', "help or h or ?  -> help"},
    {'i', "init or i",
     "set t = 0 and set all variables to their initial values\n"
     "  init n\n"
     "initialize and set the random generator seed to n\n"
     "  init 1\n"
     "initialize and back to the default seed"},
    {'m', "montecarlo or m",
     "  montecarlo T M\n"
     "run the models for T time steps, over M trajectories\n"
     "  montecarlo T M Ext Esc\n"
     "trajectories such that n < Ext are declared extinct,\n"
     "  but are computed (default Ext threshold = 1)\n"
     "trajectories such that n > Esc are declared to escape,\n"
     "  but are computed (default Esc threshold = 10^7)"},
    {'n', "newvar or new or n",
     "  newvar x Expr\n"
     "create new variable x with expression Expr"},
    {'p', "property or prop or p",
     "  property a\n"
     "display properties of matrix a: eigenvalues, eigenvectors...\n"
     "entries marked # are reproduction; when the marks leave a non-zero\n"
     "  entry of the first row unmarked (stasis, a seed bank) or mark one\n"
     "  below it, R0 and T come from F (I - U)^-1, not the Leslie formulas;\n"
     "an entry holding survival and reproduction is written e#r:\n"
     "  r (a number or an expression) of the entry e is reproduction,\n"
     "  e - r survival (0.4#0.3: F = 0.3, U = 0.1); e# marks all of e"},
    {'r', "run or r",
     "  run T \n"
     "run the models for T time steps\n"
     "  run T S\n"
     "run the models  for T time steps,\n"
     "  with output every S time steps"},
    {'s', "sensitivity or sens or s",
     "  sensitivity a x\n"
     "display sensitivity of matrix a to changes in variable x\n"
     "  sensitivity a x y\n"
     "plot constant fitness curves, variables x and y being varied\n"
     "  sensitivity v x\n"
     "display sensitivity of eigenvectors to changes in variable x\n"
     "v is the name of the model vector"},
    {'L', "lifetable or life",
     "  lifetable a s th\n"
     "display life table of an individual starting in stage s (default 1)\n"
     "of matrix a, whose reproduction entries are marked with #\n"
     "(e#r: r of the entry e is reproduction, e - r survival):\n"
     "l(x), m(x), life expectancy, longevity (l(x) < th, default 0.01),\n"
     "probability and mean age of first reproduction"},
    {'N', "noise or smallnoise",
     "  noise a d T\n"
     "display small noise approximation of log lambda_s of random matrix a,\n"
     "mean and covariances of its entries estimated from d draws (default 10000),\n"
     "beside log lambda_s simulated over T time steps (default 10000)"},
    {'R', "ltre or response",
     "  ltre a b\n"
     "display contributions of the entries to the difference between\n"
     "lambda of matrix b and lambda of matrix a (fixed design LTRE)\n"
     "  ltre x1 r1 t1 .. xn rn tn\n"
     "the same for the first model's matrix with constants x1, .., xn\n"
     "set to r1, .., rn then to t1, .., tn; adds the contributions of x1, .., xn"},
    {'T', "transient or trans",
     "  transient a\n"
     "display transient dynamics of matrix a divided by lambda:\n"
     "reactivity, maximal amplification and attenuation, inertia,\n"
     "Kreiss bound, as bounds and for the population vector"},
    {'t', "text or t (on/off)",
     "  text x1 .. xn\n"
     "display values of variables x1, ..., xn"},
    {'v', "view or v",
     "  view\n"
     "display all objects\n"
     "  view x1 ... xn\n"
     "display objects x1, ..., xn"},
    {'%', "viability or viab or %",
     "  viability\n"
     "viability of the models over the last montecarlo run:\n"
     "  probabilities with 95% confidence intervals,\n"
     "  expected minimum abundance, quantiles of minimum and final sizes,\n"
     "  time to quasi-extinction, quasi-extinction risk curves\n"
     "  viability n\n"
     "risk curves at n thresholds from 0 to the initial size (default n = 20)\n"
     "  viability n Min Max\n"
     "risk curves at n thresholds from Min to Max\n"
     "  viability file file_name\n"
     "save minimum, final size, extinction time and escape\n"
     "  of every trajectory in text file with name file_name"},
};

// The lyapunov command's usage, under key q in kav and w in kavc.
constexpr std::string_view lyapunov_usage =
    "  lyap m\n"
    "give estimations of the lyapunov exponent of model m";

// kav's own commands, and its words for the commands whose topics differ.
constexpr command_topic kav_command_topics[] = {
    {'!', "save or savegraph or !",
     "  save xxx.bmp\n"
     "store graphics in file xxx.bmp"},
    {'+', "addgraph or add or + (on/off)",
     "plot next graph without erasing the previous one"},
    {'>', "skip or > (on/off)",
     "  skip n\n"
     "first n time steps are not displayed in graphics"},
    {'b', "border or b (on/off)",
     "  if off hide axis on graphics"},
    {'e', "clear or e",
     "clear current graphics"},
    {'g', "graph or g",
     "  graph x y1 .. yn\n"
     "plot y1(x), ..., yn(x) on the next run\n"
     "plot distributions of y1, .., yn if distrib mode on"},
    {'j', "scatter or j",
     "  scatter x y1 .. yn\n"
     "on run command: plot y1(x), ..., yn(x) with regression line\n"
     "on montecarlo command m T M : plot y1(T), ..., yM(T) with regression line"},
    {'k', "spectrum or spec or k",
     "  spectrum x\n"
     "plot power spectrum of variable x over 1024 points"},
    {'l', "line or l (on/off)",
     "plot lines between points on graphics"},
    {'o', "correlation or correl or o",
     "  correl x y\n"
     "plot correlation of variables x and y over 100 points\n"
     "  correl x\n"
     "plot autocorrelation of variable x over 100 points"},
    {'q', "lyap or lyapunov or q", lyapunov_usage},
    {'u', "distribution or distrib or u (on/off)",
     "  distrib  D\n"
     "distribution mode for graphics\n"
     "plot distributions of graphic variables (command graph)\n"
     " D*j <= x < D*(j+1) (default D = 1)"},
    {'w', "window or w",
     "  window i\n"
     "create and select graphic window #i\n"
     "next graph commands will apply to this window\n"
     "-> graph xscale yscale addgraph clear distrib savegraph"},
    {'x', "xscale or x (on/off)",
     "  xscale Min Max\n"
     "set bounds Min and Max on X axis"},
    {'y', "yscale or y (on/off)",
     "  yscale Min Max\n"
     "set bounds Min and Max on Y axis"},
    {'X', "xlog or logx (on/off)",
     "logarithmic X axis on graphics\n"
     "values <= 0 are not drawn"},
    {'Y', "ylog or logy (on/off)",
     "logarithmic Y axis on graphics\n"
     "values <= 0 are not drawn"},
    {'D', "light or theme (on/off)",
     "light theme on graphics: dark colours on white"},
};

// kavc's own commands, and its words for the commands whose topics differ.
constexpr command_topic kavc_command_topics[] = {
    // kavc draws nothing: its scatter topic speaks of regression lines only.
    {'j', "scatter or j",
     "  scatter x y1 .. yn\n"
     "on run command: give regression line of y1(x), ..., yn(x)\n"
     "on montecarlo command m T M : give regression line of y1(T), ..., yM(T)"},
    {'q', "quit or exit or q",
     "quit program"},
    {'w', "lyap or lyapunov or w", lyapunov_usage},
    {'z', "calc or z",
     "desk calculator, compute any expression"},
};

// The operator and function topics, shared by both programs.
constexpr operator_topic operator_topics[] = {
    {{"+", "-", "*", "/", "^"},
      "a + b  sum of a and b\n"
      "a - b  difference of a and b\n"
      "a * b  product of a and b\n"
      "a / b  quotient of a and b\n"
      "a ^ b  a power b\n"
      "-a     opposite of a"},
    {{"\\"},
      "a \\ b  real remainder\n"
      "  7.4 \\ 2 = 1.4"},
    {{"<", ">"},
      "a < b  comparison\n"
      "  a < b = 1 if a < b and 0 otherwise\n"
      "a > b  comparison\n"
      "  a > b = 1 if a > b and 0 otherwise\n"
      "  2 < 2 + 3 = 3; 2 < (2 + 3) = 1"},
    {{"@"},
      "x @ n = sum of n samples of x\n"
      "  poisson(f)@n = poissonf(n,f)\n"
      "  ber(p)@n = binomf(n,p)"},
    {{"sqrt"},
      "sqrt(a) = square root of a\n"
      "  domain: a >= 0"},
    {{"abs"},
      "abs(a) = absolute value of a\n"
      "  abs(1.5) = 1.5; abs(-2.1) = 2.1"},
    {{"trunc"},
      "trunc(a) = integer part of a\n"
      "  trunc(1.2)  =  1; trunc(1.9)  =  1\n"
      "  trunc(-1.2) = -1; trunc(-1.9) = -1"},
    {{"round"},
      "round(a) = nearest integer of a\n"
      "  round(1.2)  =  1; round(1.9)  =  2\n"
      "  round(-1.2) = -1; round(-1.9) = -2"},
    {{"sin", "cos", "tan"},
      "sin(a) = sinus of a (rad)\n"
      "cos(a) = cosinus of a (rad)\n"
      "tan(a) = tangent of a (rad)"},
    {{"asin", "acos", "atan"},
      "asin(a) = inverse sinus of a\n"
      "acos(a) = inverse cosinus of a\n"
      "atan(a) = inverse tangent of a"},
    {{"ln", "ln0", "log"},
      "ln(a) = neperian logarithm of a\n"
      "  domain: a > 0\n"
      "ln0(a) = if a > 0 then ln(a) else 0\n"
      "log(a) = decimal logarithm of a\n"
      "  domain: a > 0"},
    {{"exp", "fact"},
      "exp(a) = exponential of a\n"
      "fact(n) = n! = factorial n"},
    {{"gauss", "gaussf"},
      "gauss(s)\n"
      "  normal distribution with mean 0 and standard deviation s\n"
      "  domain: s >= 0\n"
      "gaussf(m,s)\n"
      "  normal distribution with mean m and standard deviation s\n"
      "  domain: s >= 0\n"
      "gaussf(m,s) = m + gauss(s)"},
    {{"lognormf"},
      "lognormf(m,s)\n"
      "  lognormal distribution with mean m and standard deviation s\n"
      "  domain: m, s > 0"},
    {{"rand"},
      "rand(a)\n"
      "  uniform distribution over [0, a[\n"
      "  rand(-a) = rand(a)\n"
      "  trunc(rand(a)) -> random integer between 0 and a-1"},
    {{"ber"},
      "ber(p)\n"
      "  bernouilli distribution\n"
      "  ber(p) = 0 with probability 1-p\n"
      "         = 1 with probability p\n"
      "  domain: 0 <= p <= 1"},
    {{"gamm"},
      "gamm(m)\n"
      "  gamma distribution with mean m\n"
      "  domain: m >= 0"},
    {{"poisson"},
      "poisson(f)\n"
      "  poisson distribution with mean f\n"
      "  domain: f >= 0"},
    {{"geom"},
      "geom(p)\n"
      "  geometric distribution with parameter p\n"
      "  P(X = k) = p(1-p)^k\n"
      "  domain: 0 <= p <= 1"},
    {{"expo"},
      "expo(a)\n"
      "  exponential distribution with parameter a\n"
      "  domain: a > 0"},
    {{"if"},
      "if(a,b1,b2)\n"
      "  conditionnal: if a <> 0 then b1 else b2\n"
      "  if(t>3,1,2) = 2 for t <= 3\n"
      "  if(t>3,1,2) = 1 for t >  3"},
    {{"min", "max"},
      "min(a1, ..., an)   minimum of a1, ..., an\n"
      "max(a1, ..., an)   maximum of a1, ..., an"},
    {{"stepf"},
      "stepf(x,a,b)\n"
      "  x variable name; a,b real values\n"
      "  1 if a <= v <= b, 0 otherwise; v value of x",
      // kavc's topic has no line on the kinds of the arguments.
      "stepf(x,a,b)\n"
      "  1 if a <= v <= b, 0 otherwise; v value of x"},
    {{"binomf"},
      "binomf(n,p)\n"
      "  binomial distribution with parameter p\n"
      "  domain: n integer >= 0, 0 <= p <= 1"},
    {{"poissonf"},
      "poissonf(n,f)\n"
      "  sum of n trials of the Poisson distribution with mean f\n"
      "  domain: n integer >= 0, f >= 0"},
    {{"nbinomf", "nbinom1f"},
      "nbinomf(r,p)\n"
      "  negative binomial distribution\n"
      "  domain: r real > 0, 0 < p <= 1\n"
      "nbinom1f(m,s)\n"
      "  negative binomial distribution with mean m and standard deviation s\n"
      "  domain: 0 < m < s^2"},
    {{"betaf", "beta1f"},
      "betaf(a,b)\n"
      "  beta distribution\n"
      "  domain: a > 0, b > 0\n"
      "beta1f(m,s)\n"
      "  beta distribution with mean m and standard deviation s\n"
      "  domain: 0 < m < 1, 0 < s^2 < m(1-m)\n"
      "beta, beta1f are 0 outside [0,1]"},
    {{"bicof"},
      "bicof(n,k)\n"
      "  binomial coefficient C(n,k)\n"
      "  domain: n >= 0, k >= 0"},
    {{"tabf"},
      "tabf(p0, ...,pn)\n"
      "  tabulated integer distribution\n"
      "  domain: 0 <= pk <= 1, p0 + ... + pn = 1\n"
      "  return k with probability pk\n"
      "  tabf(0.4,0.6) = ber(0.6)"},
    {{"gratef"},
      "gratef(x)\n"
      "  growth rate of variable x\n"
      "  computed as exp((ln(x(t))-ln(x(0)))/t)"},
    {{"bdf"},
      "bdf(n,b,d,delta)\n"
      "  sum of n trials of special geom distribution\n"
      "  domain: n integer >= 0, b,d,delta >= 0\n"
      "  b = birth rate; d = death rate; delta = time step\n"
      "  used for discrete time version of continuous time birth-death process"},
    {{"lambdaf"},
      "lambdaf(i,j)\n"
      "  modulus of jth eigenvalue of ith model\n"
      "  (in the order of declaration)\n"
      "  domain: 1 <= i <= model_nb;\n"
      "          1 <= j <= size of ith model\n"
      "  lambdaf(i,1) = dominant eigenvalue of ith model"},
    {{"prevf"},
      "prevf(x,i)\n"
      "  previous value of variable x\n"
      "  i integer 0 <= i <= 100\n"
      "  value of variable x at time t-i"},
    {{"textf"},
      "textf(x)\n"
      "  extinction time of variable x\n"
      "  textf(x) = t as soon as x(t) < extinction_threshold (default 1)\n"
      "  otherwise textf(x) = 0",
      // kavc's topic gives the threshold as its default value.
      "textf(x)\n"
      "  extinction time of variable x\n"
      "  textf(x) = t as soon as x < 1\n"
      "  otherwise textf(x) = 0"},
    {{"meanf"},
      "meanf(x)\n"
      "  mean of variable x along time"},
    {{"variancef"},
      "variancef(x)\n"
      "  variance of variable x along time"},
    {{"skewnessf"},
      "skewnessf(x)\n"
      "  skewness of variable x along time"},
    {{"cvf"},
      "cvf(x)\n"
      "  coefficient of variation of variable x along time\n"
      "  CV(x) = sqrt(variancef(x))/meanf(x)"},
    {{"meanzf"},
      "meanzf(x)\n"
      "  mean of variable x along time\n"
      "  with \"zero\" values excluded\n"
      "  i. e. values < extinction_threshold (default 1)"},
    {{"variancezf"},
      "variancezf(x)\n"
      "  variance of variable x along time\n"
      "  with \"zero\" values excluded\n"
      "  i. e. values < extinction_threshold (default 1)"},
    {{"cvzf"},
      "cvzf(x)\n"
      "  coefficient of variation of variable x along time\n"
      "  with \"zero\" values excluded\n"
      "  i. e. values < extinction_threshold (default 1)\n"
      "  CVZ(x) = sqrt(variancezf(x))/meanzf(x)"},
    {{"nzf"},
      "nzf(x)\n"
      "  number of \"zero\" values of variable x along time\n"
      "  i. e. number of values < extinction_threshold (default 1)"},
    {{"nef"},
      "nef(x)\n"
      "  number of \"extinctions\" of variable x along time\n"
      "  i. e. number of dates s <= t such that\n"
      "  x(s-1) >= extinction_threshold and\n"
      "  x(s)< extinction_threshold (default 1)"},
    {{"nif"},
      "nif(x)\n"
      "  number of \"immigrations\" of variable x along time\n"
      "  i. e. number of dates s <= t such that\n"
      "  x(s-1) < extinction_threshold and\n"
      "  x(s) >= extinction_threshold (default 1)"},
    {{"immratef"},
      "immratef(x)\n"
      "  immigration rate of variable x along time\n"
      "  = probability that x(t-1) < extinction_threshold (default 1)\n"
      "  and x(t) >= extinction_threshold (default 1)"},
    {{"extratef"},
      "extratef(x)\n"
      "  extinction rate of variable x along time\n"
      "  = probability that x(t) < extinction_threshold (default 1)\n"
      "  and x(t-1) >= extinction_threshold (default 1)"},
};

// The lines of a text, in order; "a\n\nb" is "a", "", "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  // Each turn cuts one line off the front of the text. For the sqrt topic the first '\n' is at 26,
  // so the first 26 characters become line one and 27 are dropped; the second turn finds no '\n',
  // takes "  domain: a >= 0" and returns two lines. The views point into the caller's text and
  // must not outlive it; here that text is a constant, which lasts as long as the program.
  std::vector<std::string_view> lines;
  // The loop has no condition because the last line is recognised only after it has been stored;
  // it ends since each further turn shortens the text by at least one character.
  for (;;) {
    const std::size_t end = text.find('\n');
    // When no '\n' is left, end is npos and substr takes all that remains, so the last line needs
    // no case of its own. An empty text therefore gives one empty line, not none.
    lines.push_back(text.substr(0, end));
    // This has to come before the removal below: npos + 1 wraps to 0, nothing would be removed,
    // and the loop would store the same line for ever.
    if (end == std::string_view::npos) return lines;
    // The '\n' goes with its line. Two in a row leave the next one at position 0, which gives the
    // empty line between groups in kav's summary.
    text.remove_prefix(end + 1);
  }
}

// A span lets one search function serve tables of different lengths, eighteen entries for kav and
// four for kavc. The tables are constants with static lifetime, so the span and pointers into it
// stay valid after the return.
std::span<const command_topic> own_command_topics(program_kind program) {
  // Any value other than kav falls to the kavc table, the same rule as for the summaries; a third
  // program would need its own case in both places.
  if (program == program_kind::kav) return kav_command_topics;
  return kavc_command_topics;
}

// A plain scan in table order, which is enough for tables this short and asks for no sorting. The
// result points into the table itself, so the topics must outlive its use; null means that the key
// has no topic there.
const command_topic* find_in(std::span<const command_topic> topics, char key) {
  // The loop variable has to be a reference: with a copy, the address returned below would be that
  // of a local gone at the return.
  for (const command_topic& topic : topics)
    if (topic.key == key) return &topic;
  return nullptr;
}

// The program's own topic for the key, else the shared one.
const command_topic* find_command_topic(program_kind program, char key) {
  // No key stands in both an own table and the shared one at present, so the order decides nothing
  // yet; it lets a program reword a shared command by adding an entry with the same key to its own
  // table. The same key can mean different commands: q finds lyapunov in kav and quit in kavc, w
  // finds window in kav and lyapunov in kavc.
  if (const command_topic* own = find_in(own_command_topics(program), key)) return own;
  // Keys that belong to the other program end up here too and find nothing: g in kavc is in
  // neither table, so the caller gets null and goes on to the operator topics.
  return find_in(shared_command_topics, key);
}

// Builds the heading followed by the cut usage. The topic for l in kav gives two lines, its
// heading and the single line of its usage. The vector is new for each call, but its lines still
// point into the constant texts.
std::vector<std::string_view> topic_lines(const command_topic& topic) {
  std::vector<std::string_view> lines{topic.heading};
  // Without this test a topic with no usage, such as help, would end with a blank line, because
  // split_lines gives one empty line for an empty text.
  if (!topic.usage.empty())
    for (std::string_view line : split_lines(topic.usage)) lines.push_back(line);
  return lines;
}

// Looks for the word typed, not a command key, and returns the first topic that lists it, or null.
// All the words of a topic lead to the same text: sin, cos and tan each show the three lines of
// the trigonometric topic.
const operator_topic* find_operator_topic(std::string_view word) {
  // The unused places of a topic are empty strings, and the test on them keeps an empty word from
  // matching. Without it an empty word would find the remainder topic, the first with free places.
  // The caller below handles the empty word earlier, so the test matters for any other use of the
  // function.
  for (const operator_topic& topic : operator_topics)
    for (std::string_view w : topic.words)
      if (!w.empty() && w == word) return &topic;
  return nullptr;
}

}  // namespace

// Returns the lines without writing them, so that a caller can show them in its own way. The order
// of the three searches is what decides between a command and an operator of the same name. The
// key and the word are used separately: the key only for commands, the word only for operators and
// functions, and nothing here checks that they belong together.
std::vector<std::string_view> help_lines_of_key(program_kind program, char command_key, std::string_view topic) {
  // The key is not looked at when the word is empty, so help alone gives the summary whatever key
  // comes with it.
  if (topic.empty()) return split_lines(program == program_kind::kav ? kav_summary : kavc_summary);
  // Command words come first: in kav, «help +» is the addgraph topic.
  if (const command_topic* command = find_command_topic(program, command_key)) return topic_lines(*command);
  // Reached when the key has no command topic in this program. With the key and the word both '>',
  // kav has already answered with its skip topic, while kavc has no such command and shows the
  // comparison topic.
  if (const operator_topic* op = find_operator_topic(topic)) {
    // Both parts are needed: kav must not show the wording of kavc, and kavc must fall back on the
    // common text when it has none of its own. For textf kavc states the threshold as 1, and kav
    // names extinction_threshold with its default.
    const bool own_kavc_text = program == program_kind::kavc && !op->kavc_text.empty();
    return split_lines(own_kavc_text ? op->kavc_text : op->text);
  }
  // An empty result is the only sign of an unknown topic; a known one gives at least one line,
  // since even an empty text would be cut into one.
  return {};
}

// The program is taken from the engine, so the same call gives the wording of the program that
// runs it. For an unknown topic the loop has nothing to write, and a caller that wants to say so
// has to ask help_lines_of_key itself and test for an empty result.
void write_help_of_key(engine& e, char command_key, std::string_view topic) {
  // The vector returned by the call lives until the loop ends, as the range of a for statement
  // does. Each line is passed without a '\n', which split_lines has removed.
  for (std::string_view line : help_lines_of_key(e.program, command_key, topic)) e.out->write_line(line);
}

}  // namespace kav
