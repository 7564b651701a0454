/*
 * Lays out what surrounds a figure's panels and works out the room left for them. draw_frame moves
 * down from the top margin through title, subtitle and legend, then measures the caption up from
 * the bottom margin, and returns the rectangle between the two. Text is measured with the canvas's
 * current font, so a font has to be set before the text that depends on it is measured or placed.
 * The caption's wording comes from caption_pieces, which reads the run's parameters by name.
 */
#include "report/figure_frame.h"

namespace varnock {
namespace {

constexpr double SWATCH_WIDTH = pt(22);
constexpr const char* SEPARATOR = "  \u00b7  ";

// The pieces joined by SEPARATOR into lines no wider than `width`.
std::vector<std::string> wrap(Canvas& canvas, const std::vector<std::string>& pieces,
                              double width) {
  // Breaks fall only between pieces. A piece wider than `width` is not split but takes a line that
  // runs over, and no pieces give no lines. The caller sets the font first, since the widths
  // depend on it.
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& piece : pieces) {
    const std::string longer = line.empty() ? piece : line + SEPARATOR + piece;
    if (!line.empty() && canvas.text_width(longer) > width) {
      lines.push_back(line);
      line = piece;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string figure_title(const FigureModel& model) {
  std::string title = model.title;
  // Trailing blanks are dropped first, so a title of blanks alone counts as empty and falls back
  // to the run's id, or to its number when there is no id.
  while (!title.empty() && title.back() == ' ')
    title.pop_back();
  return title.empty() ? "Run " + (model.run_id.empty() ? std::to_string(model.run) : model.run_id)
                       : title;
}

std::vector<std::string> caption_pieces(const FigureModel& model) {
  // Gives the value of the first parameter with this name, or an empty string when there is none,
  // so the tests below treat a missing parameter like an empty one.
  auto parameter = [&](const char* name) {
    for (const RunParameter& p : model.parameters)
      if (p.name == name) return p.value;
    return std::string();
  };
  auto with_commas = [](std::string list) {
    // The search goes on two places after the comma, past the blank just put in: "1,2,3" becomes
    // "1, 2,3" and then "1, 2, 3".
    for (std::size_t at = list.find(','); at != std::string::npos; at = list.find(',', at + 2))
      list.insert(at + 1, " ");
    return list;
  };
  std::vector<std::string> pieces;
  // The data file named in the parameters goes before the model's own source; with neither, the
  // caption starts with the run.
  const std::string data = parameter("data");
  if (!data.empty()) {
    pieces.push_back("Data: " + data);
  } else if (!model.source.empty()) {
    pieces.push_back("Data: " + model.source);
  }
  pieces.push_back("run " + (model.run_id.empty() ? std::to_string(model.run) : model.run_id));
  if (model.parameters.empty()) {
    // A CSV without parameter rows: what its tables show.
    pieces.push_back("spatial lag order " + std::to_string(model.max_spatial_lag));
    pieces.push_back("temporal lag order " + std::to_string(model.max_temporal_lag));
    return pieces;
  }
  const std::string times = parameter("times");
  pieces.push_back(parameter("rows") + " \u00d7 " + parameter("columns") + " lattice, " + times +
                   (times == "1" ? " time" : " times"));
  pieces.push_back(parameter("pattern") + " pattern");
  const std::string weights = parameter("weights");
  // A single word that does not begin with a digit is taken as a name and put before "weights";
  // anything else is shown as a list, so "1,0.5" gives "weights 1, 0.5". The test for empty keeps
  // a missing value out of the first form.
  pieces.push_back(weights.find(',') == std::string::npos && !weights.empty() &&
                           (weights[0] < '0' || weights[0] > '9')
                       ? weights + " weights"
                       : "weights " + with_commas(weights));
  pieces.push_back("spatial lag order " + parameter("spatial_lag"));
  pieces.push_back("temporal lag order " + parameter("temporal_lag"));
  const std::string transform = parameter("transform");
  if (transform.empty() || transform == "none") {
    // A missing transform reads the same as "none". Only the three transformations named next show
    // an asymptote.
    pieces.push_back("no transformation");
  } else if (transform == "logistic" || transform == "monomolecular" || transform == "arcsine") {
    pieces.push_back(transform + " transformation (asymptote " + parameter("asymptote") + ")");
  } else {
    pieces.push_back(transform + " transformation");
  }
  if (parameter("temporal_diff") == "true") pieces.push_back("temporal differencing");
  if (parameter("spatial_diff") == "true") pieces.push_back("spatial differencing");
  const std::string barriers = parameter("barriers");
  if (!barriers.empty() && barriers != "none") pieces.push_back("barriers " + with_commas(barriers));
  const std::string permutations = parameter("permutations");
  // Without permutations the null model and the seed are left out as well.
  if (!permutations.empty() && permutations != "0") {
    pieces.push_back(permutations + (permutations == "1" ? " permutation" : " permutations") +
                     " (null: " + parameter("null_model") + ", seed " + parameter("seed") + ")");
  }
  return pieces;
}

void draw_swatch(Canvas& canvas, const LegendEntry& entry, double x, double y, double w) {
  // The height of the filled swatches follows the legend's text: 9 points are 18.75 pixels, so h
  // is about 16.9. Here x is the left edge and y the middle of the swatch.
  const double h = LEGEND_SIZE * 0.9;
  switch (entry.swatch) {
    case Swatch::LINE_AND_MARKER:
      canvas.line({x, y}, {x + w, y}, pt(1.2), entry.colour);
      canvas.marker(entry.marker, {x + w / 2, y}, pt(5), entry.colour);
      break;
    case Swatch::LINE:
      canvas.line({x, y}, {x + w, y}, pt(1.2), entry.colour);
      break;
    case Swatch::MARKER:
      canvas.marker(entry.marker, {x + w / 2, y}, pt(5), entry.colour);
      break;
    case Swatch::DASHED_LINE:
      canvas.line({x, y}, {x + w, y}, pt(1), entry.colour, Stroke::DASHED);
      break;
    case Swatch::DOTTED_LINE:
      canvas.line({x, y}, {x + w, y}, pt(1.2), entry.colour, Stroke::DOTTED);
      break;
    case Swatch::AREA:
      canvas.fill_rect(x, y - h / 2, w, h, entry.colour, entry.alpha);
      break;
    case Swatch::OUTLINE:
      // The cell is a square of side h in the middle of the width w, filled first so that the
      // outline lies on top of the fill.
      canvas.fill_rect(x + w / 2 - h / 2, y - h / 2, h, h, entry.colour, entry.alpha);
      canvas.stroke_rect(x + w / 2 - h / 2, y - h / 2, h, h, pt(1.5), BLACK);
      break;
    case Swatch::BARRIER:
      canvas.line({x + w / 2, y - h / 2 - 2}, {x + w / 2, y + h / 2 + 2}, pt(2.5), entry.colour);
      break;
  }
}

Rect draw_frame(Canvas& canvas, PageSize page, const FigureModel& model,
                const std::string& subtitle, const std::vector<LegendEntry>& legend,
                const std::string& note) {
  const double width = page.width_px();
  const double height = page.height_px();
  // The margin is 18 points or 37.5 pixels, so a page 1200 pixels wide leaves 1125 for text and
  // panels.
  const double inner = width - 2 * MARGIN;
  double y = MARGIN;

  // The title in one line, in a smaller font where it is wide, down to 70 %;
  // beyond that, in as many lines as it needs.
  const std::string title = figure_title(model);
  double title_size = TITLE_SIZE;
  canvas.font(title_size, true);
  // The size goes down from about 29.2 pixels in steps of 0.5 and stops once it is no longer above
  // 70 %, about 20.4; the last step can therefore end slightly below, at about 20.2. The font is
  // set again in each step because the next measurement depends on it.
  while (canvas.text_width(title) > inner && title_size > TITLE_SIZE * 0.7) {
    title_size -= 0.5;
    canvas.font(title_size, true);
  }
  std::vector<std::string> words;
  for (std::size_t start = 0; start < title.size();) {
    const std::size_t blank = title.find(' ', start);
    const std::size_t end = blank == std::string::npos ? title.size() : blank;
    // Runs of blanks give no empty words, so the title is set again with single blanks between its
    // words.
    if (end > start) words.push_back(title.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> title_lines;
  for (const std::string& word : words) {
    // A word joins the last line if it still fits at the size found above; a single word wider
    // than the page gets a line of its own and is not cut.
    if (!title_lines.empty() && canvas.text_width(title_lines.back() + " " + word) <= inner) {
      title_lines.back() += " " + word;
    } else {
      title_lines.push_back(word);
    }
  }
  if (title_lines.empty()) title_lines.push_back(title);
  for (const std::string& line : title_lines) {
    canvas.text(line, {width / 2, y}, Align::CENTRE, Baseline::TOP);
    y += canvas.line_height();
  }
  canvas.font(SUBTITLE_SIZE);
  canvas.text(subtitle, {width / 2, y}, Align::CENTRE, Baseline::TOP, DARK_GREY);
  y += canvas.line_height() + pt(4);

  // The legend: entries side by side, centred, in as many rows as they need.
  canvas.font(LEGEND_SIZE);
  const double gap = pt(14);
  // The rows hold pointers into `legend`, which stays unchanged until they are drawn. One empty
  // row is there from the start so that back() is valid.
  std::vector<std::vector<const LegendEntry*>> rows(1);
  double row_width = 0;
  std::vector<double> row_widths(1, 0.0);
  for (const LegendEntry& entry : legend) {
    const double w = SWATCH_WIDTH + pt(4) + canvas.text_width(entry.label);
    // A new row starts only when the present one has an entry, so an entry too wide for the page
    // still gets a row and no row stays empty.
    if (!rows.back().empty() && row_width + gap + w > inner) {
      rows.emplace_back();
      row_widths.push_back(0.0);
      row_width = 0;
    }
    // The gap counts only between entries, which leaves the row's width without a trailing gap and
    // makes the centring below exact.
    row_width += (rows.back().empty() ? 0 : gap) + w;
    rows.back().push_back(&entry);
    row_widths.back() = row_width;
  }
  // An empty legend still has the one row made above; the second condition keeps that row from
  // taking up a line's height.
  for (std::size_t r = 0; r < rows.size() && !legend.empty(); ++r) {
    double x = (width - row_widths[r]) / 2;
    const double mid = y + canvas.line_height() / 2;
    for (const LegendEntry* entry : rows[r]) {
      draw_swatch(canvas, *entry, x, mid, SWATCH_WIDTH);
      // These steps have to match the width measured for the entry above, or the row would be off
      // centre or run past the margin.
      x += SWATCH_WIDTH + pt(4);
      canvas.font(LEGEND_SIZE);
      canvas.text(entry->label, {x, mid}, Align::START, Baseline::MIDDLE);
      x += canvas.text_width(entry->label) + gap;
    }
    y += canvas.line_height();
  }
  y += pt(6);

  // The caption at the foot, wrapped to the page.
  canvas.font(CAPTION_SIZE);
  std::vector<std::string> pieces = caption_pieces(model);
  if (!note.empty()) pieces.push_back(note);
  const std::vector<std::string> lines = wrap(canvas, pieces, inner);
  // The caption's first line is placed so that its last one ends at the bottom margin; each
  // further line takes its height from the panels.
  double foot = height - MARGIN - canvas.line_height() * static_cast<double>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    canvas.text(lines[i], {MARGIN, foot + canvas.line_height() * static_cast<double>(i)},
                Align::START, Baseline::TOP, DARK_GREY);
  }
  foot -= pt(6);
  // The height is whatever lies between the legend and the caption, with no lower limit here: long
  // titles, legends and captions all shrink it.
  return {MARGIN, y, inner, foot - y};
}

}  // namespace varnock
