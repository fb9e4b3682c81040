/*
 * Writes a screenshot to a temporary file beside its destination and renames it into place once
 * complete, so a reader of the final path does not meet a half-written image. save_png checks the
 * image and owns the file and row table, while encode only runs libpng over them.
 */
#include "ui/png.hpp"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brisklane::ui {
namespace {

std::string why(const std::filesystem::path& path, const char* what) {
  return "Could not write the screenshot " + path.string() + ": " + what;
}

// Encodes with libpng at its fastest compression: screenshots are taken
// every few seconds and must not cost more than a frame or two. Only plain C
// objects live in this function, as libpng reports errors by longjmp.
bool encode(std::FILE* out, const Screenshot& image, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A libpng error in the calls below returns here with a nonzero value. `png` and `info` are not
  // changed after this point, so they are still valid to destroy.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  // Each byte is stored as its difference from the same channel of the pixel to the left, so flat
  // runs become zeros that even the fastest level packs well.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

base::Status save_png(const std::filesystem::path& path, const Screenshot& image) {
  // The size must be exact because the rows point straight into the buffer: 1920 by 1080 needs
  // 8294400 bytes. The cast comes first so the product is not computed in int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return base::Status::failure(why(path, "the image is empty or malformed"));
  // This table lives outside encode because a jump out of libpng would skip its destructor.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(&image.rgba[static_cast<std::size_t>(y) * image.width * 4]);

  // For "shots/a.png" the template is "shots/.a.png.XXXXXX"; a bare file name uses the current
  // directory. Sharing the directory matters because rename cannot cross file systems.
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  std::string tmp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkostemp writes the chosen name over the X's, so from here `tmp` holds the real path.
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return base::Status::failure(why(path, std::strerror(errno)));
  ::fchmod(fd, 0644);
  std::FILE* out = ::fdopen(fd, "wb");
  if (!out) {
    // Saved first, as the cleanup calls may overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return base::Status::failure(why(path, std::strerror(err)));
  }
  const bool encoded = encode(out, image, rows.data());
  const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
  const int err = errno;
  // fclose stands first in the condition so that it runs even when encoding or flushing failed.
  if (std::fclose(out) != 0 || !encoded || !flushed) {
    ::unlink(tmp.c_str());
    return base::Status::failure(why(path, encoded ? std::strerror(err) : "PNG encoding failed"));
  }
  // rename replaces an existing file at `path` in one step.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    const int rerr = errno;
    ::unlink(tmp.c_str());
    return base::Status::failure(why(path, std::strerror(rerr)));
  }
  return base::Status::success();
}

}  // namespace brisklane::ui
