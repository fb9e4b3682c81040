#pragma once
// Plain geometry and colour values shared by the element layer and the
// runtime.

#include <cstdint>

namespace brisklane::ui {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  static constexpr Color rgb(std::uint32_t hex, float alpha = 1.0f) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
            static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
            alpha};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

struct Size {
  float width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
  float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(float px, float py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How much of one axis an element asks for.
struct Length {
  enum class Kind : std::uint8_t { Fill, Shrink, Fixed };
  Kind kind = Kind::Shrink;
  float value = 0;  // the portion for Fill, pixels for Fixed
  friend bool operator==(const Length&, const Length&) = default;
};

inline constexpr Length Fill{Length::Kind::Fill, 1};
inline constexpr Length Shrink{Length::Kind::Shrink, 0};
inline constexpr Length FillPortion(int n) {
  return {Length::Kind::Fill, static_cast<float>(n)};
}
inline constexpr Length Fixed(float px) {
  return {Length::Kind::Fixed, px};
}

struct Padding {
  float top = 0, right = 0, bottom = 0, left = 0;
  constexpr Padding() = default;
  constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}  // NOLINT
  constexpr Padding(float vertical, float horizontal)
      : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
  constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}
};

enum class Align : std::uint8_t { Start, Center, End };

// The colours the runtime clears and styles the toolkit with.
struct Theme {
  Color background = Color::rgb(0x090d14);
  Color text = Color::rgb(0xd6deeb);
  Color primary = Color::rgb(0x4dd8e8);
  Color success = Color::rgb(0x55e6b5);
  Color warning = Color::rgb(0xf5c978);
  Color danger = Color::rgb(0xf08080);
};

}  // namespace brisklane::ui
