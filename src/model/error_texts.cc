/*
 * Puts a system error's own number, in decimal, after fixed words.
 */
#include "model/error_texts.h"

std::string ErrorTexts::OtherIo(int native_code) {
  return "I/O error " + std::to_string(native_code);
}
