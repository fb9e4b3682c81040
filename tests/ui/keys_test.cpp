/*
 * Checks how SDL key presses become the application's own key events. Synthetic key-down events go
 * through one translation function, and the tests look at the resulting named key, character,
 * modifiers, repeat flag and capture flag. Capture tells whether a focused text input keeps the
 * key, so it depends on the focus passed in as well as on the key. Nothing here needs a window or
 * an SDL event queue.
 */
#include "ui/keys.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace brisklane::ui {
namespace {

// Value-initialising the event zeroes the fields not set here, so the translation does not read
// leftover memory.
SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

TEST(Keys, Translation) {
  // SDL's keycode for a printable key is its Unicode code point, so 0xE9 is é and must come out as
  // the two UTF-8 bytes C3 A9. Keypad 5 gives "5" even without Num Lock. Space is the one named
  // key in the table that also carries a character.
  const struct {
    SDL_Keycode sym;
    NamedKey key;
    const char* character;
    Uint16 mod = KMOD_NONE;
  } cases[] = {
      {SDLK_a, NamedKey::Character, "a"},
      {SDLK_1, NamedKey::Character, "1"},  // the unshifted character
      {SDLK_SLASH, NamedKey::Character, "/"},
      {0xE9, NamedKey::Character, "\xC3\xA9"},  // é on a French layout
      {SDLK_KP_5, NamedKey::Character, "5"},
      // The keypad types digits with Num Lock on and moves with it off.
      {SDLK_KP_2, NamedKey::Character, "2", KMOD_NUM},
      {SDLK_KP_2, NamedKey::Down, ""},
      {SDLK_KP_8, NamedKey::Up, ""},
      {SDLK_KP_3, NamedKey::PageDown, ""},
      {SDLK_KP_9, NamedKey::PageUp, ""},
      {SDLK_KP_PERIOD, NamedKey::Delete, ""},
      {SDLK_KP_PERIOD, NamedKey::Character, ".", KMOD_NUM},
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
    const auto k = keys::from_sdl(key(c.sym, c.mod), keys::TextFocus::None);
    // Stops here on an empty result, since the checks below dereference it.
    ASSERT_TRUE(k) << c.sym;
    EXPECT_EQ(k->key, c.key) << c.sym << " " << c.mod;
    EXPECT_EQ(k->character, c.character) << c.sym << " " << c.mod;
    EXPECT_FALSE(k->text);  // text arrives in its own event
  }
}

TEST(Keys, ModifiersAltGrAndCapture) {
  // The left-hand variants of Ctrl and Shift set the plain ctrl and shift flags, and a repeat
  // count of 1 marks the event as a repeat.
  auto k = keys::from_sdl(key(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, 1), keys::TextFocus::SingleLine);
  EXPECT_EQ(k->modifiers, (Modifiers{.ctrl = true, .shift = true}));
  EXPECT_TRUE(k->captured);
  EXPECT_TRUE(k->repeat);
  // KMOD_MODE is reported as altgr and not as alt.
  k = keys::from_sdl(key(SDLK_q, KMOD_MODE), keys::TextFocus::None);
  EXPECT_EQ(k->modifiers, (Modifiers{.altgr = true}));
  // Right Alt counts as ordinary alt when SDL reports it as KMOD_RALT, and either GUI key is the
  // logo key.
  k = keys::from_sdl(key(SDLK_x, KMOD_RALT | KMOD_LGUI), keys::TextFocus::None);
  EXPECT_EQ(k->modifiers, (Modifiers{.alt = true, .logo = true}));
  // A modifier pressed by itself produces no event at all, so callers must be ready for an empty
  // result.
  for (SDL_Keycode m : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_MODE, SDLK_LGUI})
    EXPECT_FALSE(keys::from_sdl(key(m), keys::TextFocus::None)) << m;
}

// A one-line input leaves the keys that move a list around it, Tab and the
// function keys to the application; a text editor keeps the moves as well.
TEST(Keys, ATextInputCapturesOnlyTheKeysItUses) {
  using F = keys::TextFocus;
  // Keypad 2 without Num Lock has the same row values as Down, so capture follows the translated
  // key and not the raw keycode. Shift makes no difference for Tab or F3, and Ctrl+A stays with
  // the input.
  const struct {
    SDL_Keycode sym;
    Uint16 mod;
    bool single_line;
    bool multi_line;
  } cases[] = {
      {SDLK_a, KMOD_NONE, true, true},       {SDLK_BACKSPACE, KMOD_NONE, true, true},
      {SDLK_LEFT, KMOD_NONE, true, true},    {SDLK_HOME, KMOD_NONE, true, true},
      {SDLK_RETURN, KMOD_NONE, true, true},  {SDLK_a, KMOD_LCTRL, true, true},
      {SDLK_UP, KMOD_NONE, false, true},     {SDLK_DOWN, KMOD_NONE, false, true},
      {SDLK_KP_2, KMOD_NONE, false, true},  // keypad Down
      {SDLK_PAGEUP, KMOD_NONE, false, true}, {SDLK_PAGEDOWN, KMOD_NONE, false, true},
      {SDLK_TAB, KMOD_NONE, false, false},   {SDLK_TAB, KMOD_LSHIFT, false, false},
      {SDLK_F3, KMOD_NONE, false, false},    {SDLK_F3, KMOD_LSHIFT, false, false},
  };
  for (const auto& c : cases) {
    // Without a text focus nothing in the table is captured, not even a plain letter. The result
    // is dereferenced unchecked, so rows must use keys that translate to an event; a lone modifier
    // would not.
    EXPECT_FALSE(keys::from_sdl(key(c.sym, c.mod), F::None)->captured) << c.sym;
    EXPECT_EQ(keys::from_sdl(key(c.sym, c.mod), F::SingleLine)->captured, c.single_line) << c.sym;
    EXPECT_EQ(keys::from_sdl(key(c.sym, c.mod), F::MultiLine)->captured, c.multi_line) << c.sym;
  }
}

}  // namespace
}  // namespace brisklane::ui
