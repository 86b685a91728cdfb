// FORMLINE: one compiled piece of a format's picture line (a literal and the field after it).
#pragma once

#include <cstdint>

namespace vesk {

struct ARG;
struct STRVAL;

// Field kinds.
enum : uint8_t {
  LINE_END = 0,      // no field: end of a picture line
  ALIGN_LEFT = 1,    // <
  ALIGN_RIGHT = 2,   // >
  ALIGN_CENTRE = 3,  // |
  MULTI_LINE = 4,    // *
  NUMERIC = 5,       // #
};

// Field flags.
enum : uint8_t {
  CONSUMING = 0x01,        // ^ field
  DROP_BLANK = 0x02,       // ~ on the line
  ELLIPSIS = 0x04,         // ^ field followed by ...
  REPEAT_NONBLANK = 0x08,  // ~~
  HAS_POINT = 0x10,        // numeric picture with a .
};

struct FORMLINE {
  FORMLINE* next;   // next record of the format, null after the last
  ARG* value_expr;  // the field's value: a one-operand ITEM node; null until compiled
  STRVAL* values;   // first field record of a line, until first use: its values text
                    // (u.parts holds the package table current where it was compiled)
  uint16_t line;    // line of the values line
  char* literal;    // owned, NUL-terminated literal text written before the field
  uint16_t literal_length;
  uint16_t width;   // field width from the @ or ^
  uint16_t places;  // digits after the point of a numeric field
  uint8_t kind;
  uint8_t flags;
};

}  // namespace vesk
