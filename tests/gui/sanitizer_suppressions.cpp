// Sanitizer suppressions built into this test program, so that they hold however the
// tests are started (the runner's environment may not reach every test). They repeat the
// toolkit entries of tests/tsan.supp and tests/lsan.supp; see there for the reasons.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so.6\n"
         "race:libQt6Gui.so.6\n";
}

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
