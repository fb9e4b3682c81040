#include "ui/keys.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace brisklane::ui {
namespace {

SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

TEST(Keys, Translation) {
  const struct {
    SDL_Keycode sym;
    NamedKey key;
    const char* character;
  } cases[] = {
      {SDLK_a, NamedKey::Character, "a"},
      {SDLK_1, NamedKey::Character, "1"},  // the unshifted character
      {SDLK_SLASH, NamedKey::Character, "/"},
      {0xE9, NamedKey::Character, "\xC3\xA9"},  // é on a French layout
      {SDLK_KP_5, NamedKey::Character, "5"},
      {SDLK_RETURN, NamedKey::Enter, ""},
      {SDLK_KP_ENTER, NamedKey::Enter, ""},
      {SDLK_ESCAPE, NamedKey::Escape, ""},
      {SDLK_SPACE, NamedKey::Space, " "},
      {SDLK_F5, NamedKey::F5, ""},
      {SDLK_F12, NamedKey::F12, ""},
      {SDLK_PAGEDOWN, NamedKey::PageDown, ""},
      {SDLK_PRINTSCREEN, NamedKey::Other, ""},
  };
  for (const auto& c : cases) {
    const auto k = keys::from_sdl(key(c.sym), false);
    ASSERT_TRUE(k) << c.sym;
    EXPECT_EQ(k->key, c.key) << c.sym;
    EXPECT_EQ(k->character, c.character) << c.sym;
    EXPECT_FALSE(k->text);  // text arrives in its own event
  }
}

TEST(Keys, ModifiersAltGrAndCapture) {
  auto k = keys::from_sdl(key(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, 1), true);
  EXPECT_EQ(k->modifiers, (Modifiers{.ctrl = true, .shift = true}));
  EXPECT_TRUE(k->captured);
  EXPECT_TRUE(k->repeat);
  k = keys::from_sdl(key(SDLK_q, KMOD_MODE), false);
  EXPECT_EQ(k->modifiers, (Modifiers{.altgr = true}));
  k = keys::from_sdl(key(SDLK_x, KMOD_RALT | KMOD_LGUI), false);
  EXPECT_EQ(k->modifiers, (Modifiers{.alt = true, .logo = true}));
  for (SDL_Keycode m : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_MODE, SDLK_LGUI})
    EXPECT_FALSE(keys::from_sdl(key(m), false)) << m;
}

}  // namespace
}  // namespace brisklane::ui
