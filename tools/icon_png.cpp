// icon-png: writes the window icon as a PNG file, for the desktop's icon
// theme at install time.
//
//   icon-png OUT.png [SIZE]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/icon.hpp"
#include "ui/png.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: icon-png OUT.png [SIZE]\n");
    return 2;
  }
  const int size = argc == 3 ? std::atoi(argv[2]) : brisklane::ui::kIconSize;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "icon-png: SIZE must be 16 to 1024\n");
    return 2;
  }
  auto st = brisklane::ui::save_png(argv[1], brisklane::ui::render_icon(size));
  if (!st) {
    std::fprintf(stderr, "icon-png: %s\n", st.error().c_str());
    return 1;
  }
  return 0;
}
