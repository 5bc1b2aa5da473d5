/*
 * Turns an engine message value into the sentence orvalen-cli prints: a Chinese run gets the
 * engine's own text from MessageText, and any other language gets the English sentence chosen here
 * by switching on the value, so texts are never compared.
 */
#include "cli/engine_wording.h"

#include "convert/icon_conversion.h"

namespace orvalen::cli {
namespace {

const char* English(Message message) {
  switch (message) {
    case Message::OpenFile: return "cannot open the file";
    case Message::ReadFile: return "cannot read the file";
    case Message::NotBitmap: return "not a bitmap this program can read";
    case Message::OutOfMemory: return "not enough memory for this picture";
    case Message::Os2Bitmap: return "OS/2 bitmaps are not supported";
    case Message::NotPicture: return "not a picture this program can read";
    case Message::SameSize:
      return "the icon already has an image of this size; this picture was not used";
    case Message::TargetIsInput:
      return "the icon would replace one of the pictures; nothing was written";
    case Message::TargetTaken:
      return "an icon of that name was written earlier in this run; nothing was written";
    case Message::SixteenBits:
      return "avoid 16 bits: most programs cannot read them; 24 or 8 bits are better";
    case Message::ConversionFailed: return "the conversion failed";
  }
  // Reached only by a value that matches no case above, which then reads as a general failure.
  return "the conversion failed";
}

}  // namespace

std::string Wording(Message message, Language language) {
  return language == Language::Chinese ? MessageText(message) : English(message);
}

}  // namespace orvalen::cli
