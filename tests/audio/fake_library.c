/* A stand-in library for the loader tests: one exported function, named by
   FAKE_FUNCTION, returning the version FAKE_VERSION. */
unsigned int FAKE_FUNCTION(void) { return FAKE_VERSION; }
