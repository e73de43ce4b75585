// The terminal emulator's library, opened the first time a terminal is made.
#include "platform/DeferredLibrary.h"

#include <vterm.h>

namespace {

// Hands out the one library object that the wrappers below share, each naming this call as its
// first macro argument. It is a function and not an object at namespace scope, so that the library
// object is constructed on the first call and not during program start, and so that it can't be
// used before its construction by code that runs while other statics are initialised. The unnamed
// namespace keeps the function private to this source file, so other sources reach the emulator
// through the vterm names and not through this object.
morwick::DeferredLibrary& vtermLibrary()
{
    // A local static is constructed once, when control first passes here, and later calls skip
    // straight to the return. The language makes that first pass safe for threads: if two threads
    // arrive together, one constructs the object and the other waits for it. Should the
    // constructor throw, the object counts as not yet made and the next call tries again. Making
    // this an ordinary local would give each call its own library object and leave the returned
    // reference dangling.
    static morwick::DeferredLibrary library(MORWICK_VTERM_LIBRARY);
    // The caller gets a reference to the static, not an object of its own, so state kept in it is
    // common to the wrappers. It stays valid until statics are destroyed at exit; code that runs
    // later than that must not call in here.
    return library;
}

} // namespace

extern "C" {

// Without the library no emulator is made, and a call on none does nothing.
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), VTerm*, vterm_new, (int rows, int cols), (rows, cols), nullptr)
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_free, (VTerm * vt), (vt), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_set_size, (VTerm * vt, int rows, int cols), (vt, rows, cols),
                          void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_set_utf8, (VTerm * vt, int is_utf8), (vt, is_utf8), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), size_t, vterm_input_write, (VTerm * vt, const char* bytes, size_t len),
                          (vt, bytes, len), 0)
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_output_set_callback,
                          (VTerm * vt, VTermOutputCallback* func, void* user), (vt, func, user), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_keyboard_unichar, (VTerm * vt, uint32_t c, VTermModifier mod),
                          (vt, c, mod), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_keyboard_key, (VTerm * vt, VTermKey key, VTermModifier mod),
                          (vt, key, mod), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_keyboard_start_paste, (VTerm * vt), (vt), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_keyboard_end_paste, (VTerm * vt), (vt), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_mouse_move, (VTerm * vt, int row, int col, VTermModifier mod),
                          (vt, row, col, mod), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_mouse_button,
                          (VTerm * vt, int button, bool pressed, VTermModifier mod), (vt, button, pressed, mod), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), VTermState*, vterm_obtain_state, (VTerm * vt), (vt), nullptr)
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), VTermScreen*, vterm_obtain_screen, (VTerm * vt), (vt), nullptr)
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_state_get_cursorpos,
                          (const VTermState* state, VTermPos* cursorpos), (state, cursorpos), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_state_get_default_colors,
                          (const VTermState* state, VTermColor* default_fg, VTermColor* default_bg),
                          (state, default_fg, default_bg), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_state_set_default_colors,
                          (VTermState * state, const VTermColor* default_fg, const VTermColor* default_bg),
                          (state, default_fg, default_bg), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_state_set_palette_color,
                          (VTermState * state, int index, const VTermColor* col), (state, index, col), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), int, vterm_state_get_penattr,
                          (const VTermState* state, VTermAttr attr, VTermValue* val), (state, attr, val), 0)
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_screen_set_callbacks,
                          (VTermScreen * screen, const VTermScreenCallbacks* callbacks, void* user),
                          (screen, callbacks, user), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_screen_set_damage_merge, (VTermScreen * screen, VTermDamageSize size),
                          (screen, size), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_screen_enable_altscreen, (VTermScreen * screen, int altscreen),
                          (screen, altscreen), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_screen_reset, (VTermScreen * screen, int hard), (screen, hard),
                          void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_screen_flush_damage, (VTermScreen * screen), (screen), void())
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), int, vterm_screen_get_cell,
                          (const VTermScreen* screen, VTermPos pos, VTermScreenCell* cell), (screen, pos, cell), 0)
MORWICK_DEFERRED_FUNCTION(vtermLibrary(), void, vterm_screen_convert_color_to_rgb,
                          (const VTermScreen* screen, VTermColor* col), (screen, col), void())

} // extern "C"
