/*
 * Turns one drawing routine into PNG, SVG or PDF files. Each format is first drawn into a string
 * in memory, through a cairo surface that hands its bytes to append_bytes, and only a finished
 * string goes on to write_file_bytes, which claims, writes and commits the output file. The
 * routine always draws in pixels; draw_on sets the scale that maps them to the surface's own
 * units. Every failure on the way leaves as a FigureError that names the path.
 */
#include "report/figure_files.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

#include "base/runtime_error.h"
#include "base/output_file.h"
#include "report/canvas.h"

namespace varnock {
namespace {

void check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw FigureError("cannot write " + path + ": " + cairo_status_to_string(status));
  }
}

void draw_on(cairo_surface_t* surface, double scale, int width_px, int height_px,
             const DrawFigure& draw, const std::string& path) {
  // cairo reports a failed creation as a surface in an error state, not as a null pointer, so its
  // status is asked before anything is drawn.
  check(cairo_surface_status(surface), path);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  // The white page is painted after scaling, so its size is given in the same pixels the routine
  // uses. A new image surface starts black, and an SVG or PDF page starts without a background.
  cairo_rectangle(cr, 0, 0, width_px, height_px);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  draw(cr);
  // A cairo context keeps its first error and ignores later drawing, so one look at the end covers
  // the whole routine. The status is read before the context is destroyed, and checked after, so
  // that a throw does not leak it.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  check(status, path);
}

// The CRC of PNG chunks (ISO 3309, polynomial 0xedb88320, reflected).
std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0xffffffffu) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // Eight steps take one byte, lowest bit first. The factor 0 - (crc & 1) is all ones when the
    // low bit is set and zero otherwise, which applies the polynomial without a branch.
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  // The value is returned without its final inversion, so a caller can pass it back in to continue
  // over more data; resolution_chunk inverts it.
  return crc;
}

void put_u32(std::string& out, std::uint32_t v) {
  // PNG stores its integers with the highest byte first.
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((v >> shift) & 0xff);
}

// The pHYs chunk: pixels per metre in x and y, unit 1 (metre).
std::string resolution_chunk() {
  // An inch is 0.0254 m, so 150 / 0.0254 = 5905.5 is rounded to 5906 pixels per metre.
  const auto per_metre = static_cast<std::uint32_t>(std::lround(FIGURE_DPI / 0.0254));
  std::string body = "pHYs";
  put_u32(body, per_metre);
  put_u32(body, per_metre);
  body += '\x01';
  std::string chunk;
  // The length counts the data alone: 4 + 4 bytes of resolution and 1 of unit. The CRC below also
  // covers the four letters of the type, which is why they are part of `body`.
  put_u32(chunk, 9);
  chunk += body;
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  put_u32(chunk, crc32(bytes, body.size()) ^ 0xffffffffu);
  return chunk;
}

// cairo calls this for each piece of output, in order; `closure` is the string passed when the
// surface or the stream was set up, and it has to outlive those calls.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Writes the bytes of a finished figure as the file `path`.
void write_file_bytes(const std::string& path, const std::string& bytes) {
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it and report the target. When nothing
  // stands at the path lstat fails and the check is passed, so a new file can be made.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw FigureError("cannot write " + path + ": " +
                      (S_ISLNK(st.st_mode) ? "a symbolic link stands under a figure's name"
                                           : "a file that is not a regular file stands there"));
  }
  OutputTarget target;
  OutputProblem problem;
  if (!plan_output(path, target, problem)) {
    throw FigureError("cannot write " + path + ": " + problem.reason);
  }
  OutputFile out(target);
  int error = 0;
  const OutputFile::Claim claim = out.claim(error);
  // A lock held by another run is told apart from other failures, so that the caller can see it
  // through in_use().
  if (claim == OutputFile::Claim::IN_USE) {
    throw FigureError(path + " is in use by another run", true);
  }
  // The steps run in this order and stop at the first that fails, so `error` holds the reason of
  // that step when the message is made.
  if (claim != OutputFile::Claim::TAKEN || !out.begin(error) || !out.write(bytes, error) ||
      !out.commit(error)) {
    out.abandon();
    throw FigureError("cannot write " + path + ": " + std::strerror(error));
  }
}

std::string png_bytes(const std::string& path, PageSize page, const DrawFigure& draw) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width_px(), page.height_px());
  std::string png;
  try {
    draw_on(surface, 1.0, page.width_px(), page.height_px(), draw, path);
    check(cairo_surface_write_to_png_stream(surface, append_bytes, &png), path);
  } catch (...) {
    // cairo surfaces have no destructor of their own, so each way out has to release the surface
    // once.
    cairo_surface_destroy(surface);
    throw;
  }
  cairo_surface_destroy(surface);
  // The signature (8 bytes) and the IHDR chunk (25 bytes) come first; the
  // resolution goes right after them, before the image data.
  constexpr std::size_t AFTER_IHDR = 8 + 25;
  if (png.size() < AFTER_IHDR) throw FigureError("cannot write " + path);
  png.insert(AFTER_IHDR, resolution_chunk());
  return png;
}

// Draws on a surface that writes its bytes to `bytes` (SVG, PDF), finishes it
// and reports what cairo says of it; the surface is destroyed on every way out.
void draw_to_bytes(cairo_surface_t* surface, double scale, const std::string& path, PageSize page,
                   const DrawFigure& draw) {
  try {
    draw_on(surface, scale, page.width_px(), page.height_px(), draw, path);
  } catch (...) {
    cairo_surface_destroy(surface);
    throw;
  }
  // SVG and PDF surfaces may write their last bytes only when finished, so the status is read
  // after this call; before it, a failure in those bytes would go unseen. It also has to be read
  // before the surface is destroyed.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  check(status, path);
}

std::string svg_bytes(const std::string& path, PageSize page, const DrawFigure& draw) {
  std::string svg;
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(append_bytes, &svg,
                                                                 page.width_px(), page.height_px());
  // With px as the document's unit, the width and height given above are pixels and the drawing
  // needs no scale.
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  draw_to_bytes(surface, 1.0, path, page, draw);
  return svg;
}

std::string pdf_bytes(const std::string& path, PageSize page, const DrawFigure& draw) {
  std::string pdf;
  // A PDF page is measured in points, 72 to the inch. A page 8 inches wide is 576 points, and its
  // 1200 pixels times 72 / 150 = 0.48 fill just that width.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      append_bytes, &pdf, page.width_in * 72.0, page.height_in * 72.0);
  draw_to_bytes(surface, 72.0 / FIGURE_DPI, path, page, draw);
  return pdf;
}

}  // namespace

int PageSize::width_px() const {
  // Rounded to the nearest pixel, not cut off, so that a product just below a whole number does
  // not lose a pixel.
  return static_cast<int>(std::lround(width_in * FIGURE_DPI));
}

int PageSize::height_px() const {
  return static_cast<int>(std::lround(height_in * FIGURE_DPI));
}

std::vector<std::string> write_figure_files(const std::string& base, PageSize page,
                                            const DrawFigure& draw,
                                            const std::vector<std::string>& formats) {
  // cairo's arithmetic is its own: the program's fault traps are off while
  // it draws, and on again while the file is written.
  using Drawing = std::string (*)(const std::string&, PageSize, const DrawFigure&);
  const auto drawn = [&](Drawing drawing, const std::string& path) {
    const MaskedFaultTraps masked;
    return drawing(path, page, draw);
  };
  std::vector<std::string> written;
  // Each format is drawn afresh. A failure ends the loop by its exception, and the files of
  // earlier formats stay written.
  for (const std::string& format : formats) {
    const std::string path = base + "." + format;
    if (format == "png") write_file_bytes(path, drawn(png_bytes, path));
    if (format == "svg") write_file_bytes(path, drawn(svg_bytes, path));
    if (format == "pdf") write_file_bytes(path, drawn(pdf_bytes, path));
    written.push_back(path);
  }
  return written;
}

}  // namespace varnock
