// Test support: a real terminal emulator (libvterm) that bytes are replayed
// into, to check what a terminal shows and which modes it is left in, instead
// of comparing with the bytes the code meant to send.
#pragma once

#ifdef TAMLIN_HAVE_VTERM

#include <vterm.h>

#include <string>
#include <utility>

class VTermTerminal {
 public:
  explicit VTermTerminal(int rows = 25, int columns = 80) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VTermTerminal::SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VTermTerminal() { vterm_free(vt_); }
  VTermTerminal(const VTermTerminal&) = delete;
  VTermTerminal& operator=(const VTermTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  std::pair<int, int> Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }
  // Writes a glyph behind the program's back (an absolute move, then the
  // character in the colours that are set).
  void Poke(int row, int column, const char* glyph) {
    Feed("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + glyph);
  }

  // The modes the bytes left the terminal in.
  bool CursorVisible() const { return cursorVisible_; }
  bool AlternateScreen() const { return altScreen_; }
  int MouseMode() const { return mouse_; }
  int CursorShape() const { return cursorShape_; }
  // Writing one character more than a row holds goes on at the next row only
  // while auto-wrap is on.
  bool Wraps() {
    VTermPos size;
    vterm_get_size(vt_, &size.row, &size.col);
    Feed("\x1b[1;1H" + std::string(static_cast<std::size_t>(size.col) + 1, 'w'));
    return Cell(2, 1).chars[0] == 'w';
  }
  bool PenIsPlain() const {
    VTermState* state = vterm_obtain_state(vt_);
    for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK,
                           VTERM_ATTR_REVERSE}) {
      VTermValue value{};
      vterm_state_get_penattr(state, attr, &value);
      if (value.number != 0) return false;
    }
    VTermValue fg{};
    VTermValue bg{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
    return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color);
  }

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VTermTerminal*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: self->cursorVisible_ = value->boolean != 0; break;
      case VTERM_PROP_ALTSCREEN: self->altScreen_ = value->boolean != 0; break;
      case VTERM_PROP_MOUSE: self->mouse_ = value->number; break;
      case VTERM_PROP_CURSORSHAPE: self->cursorShape_ = value->number; break;
      default: break;
    }
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int mouse_ = VTERM_PROP_MOUSE_NONE;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

#endif  // TAMLIN_HAVE_VTERM
