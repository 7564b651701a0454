#include "report/figure_files.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>
#include <cstdint>
#include <fstream>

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
  check(cairo_surface_status(surface), path);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, width_px, height_px);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  draw(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  check(status, path);
}

// The CRC of PNG chunks (ISO 3309, polynomial 0xedb88320, reflected).
std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0xffffffffu) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((v >> shift) & 0xff);
}

// The pHYs chunk: pixels per metre in x and y, unit 1 (metre).
std::string resolution_chunk() {
  const auto per_metre = static_cast<std::uint32_t>(std::lround(FIGURE_DPI / 0.0254));
  std::string body = "pHYs";
  put_u32(body, per_metre);
  put_u32(body, per_metre);
  body += '\x01';
  std::string chunk;
  put_u32(chunk, 9);
  chunk += body;
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  put_u32(chunk, crc32(bytes, body.size()) ^ 0xffffffffu);
  return chunk;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void write_png(const std::string& path, PageSize page, const DrawFigure& draw) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width_px(), page.height_px());
  std::string png;
  try {
    draw_on(surface, 1.0, page.width_px(), page.height_px(), draw, path);
    check(cairo_surface_write_to_png_stream(surface, append_bytes, &png), path);
  } catch (...) {
    cairo_surface_destroy(surface);
    throw;
  }
  cairo_surface_destroy(surface);
  // The signature (8 bytes) and the IHDR chunk (25 bytes) come first; the
  // resolution goes right after them, before the image data.
  constexpr std::size_t AFTER_IHDR = 8 + 25;
  if (png.size() < AFTER_IHDR) throw FigureError("cannot write " + path);
  png.insert(AFTER_IHDR, resolution_chunk());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) throw FigureError("cannot write " + path);
}

// Draws on a surface that writes its own file (SVG, PDF), finishes it and
// reports what cairo says of it; the surface is destroyed on every way out.
void draw_to_file(cairo_surface_t* surface, double scale, const std::string& path, PageSize page,
                  const DrawFigure& draw) {
  try {
    draw_on(surface, scale, page.width_px(), page.height_px(), draw, path);
  } catch (...) {
    cairo_surface_destroy(surface);
    throw;
  }
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  check(status, path);
}

void write_svg(const std::string& path, PageSize page, const DrawFigure& draw) {
  cairo_surface_t* surface =
      cairo_svg_surface_create(path.c_str(), page.width_px(), page.height_px());
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  draw_to_file(surface, 1.0, path, page, draw);
}

void write_pdf(const std::string& path, PageSize page, const DrawFigure& draw) {
  cairo_surface_t* surface =
      cairo_pdf_surface_create(path.c_str(), page.width_in * 72.0, page.height_in * 72.0);
  draw_to_file(surface, 72.0 / FIGURE_DPI, path, page, draw);
}

}  // namespace

int PageSize::width_px() const {
  return static_cast<int>(std::lround(width_in * FIGURE_DPI));
}

int PageSize::height_px() const {
  return static_cast<int>(std::lround(height_in * FIGURE_DPI));
}

std::vector<std::string> write_figure_files(const std::string& base, PageSize page,
                                            const DrawFigure& draw) {
  write_png(base + ".png", page, draw);
  write_svg(base + ".svg", page, draw);
  write_pdf(base + ".pdf", page, draw);
  return {base + ".png", base + ".svg", base + ".pdf"};
}

}  // namespace varnock
