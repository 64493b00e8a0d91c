// For tests that switch the process to another locale to show that a text does
// not depend on it.
#pragma once
#include <clocale>
#include <locale>

// LocaleRestore: puts the process back into the locale it had when made (and
// the C library into the "C" locale) however the test ends.
struct LocaleRestore {
  std::locale previous;
  ~LocaleRestore() {
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
  }
};
