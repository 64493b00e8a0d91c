// Sanitizer options built into the live player tests. The leak check at the
// program's end can crash in its own scan of the thread-local storage of the
// libraries these tests load at run time (a fault of the sanitizer runtime,
// not a leak: the tracer dies after every test has passed); the scan without
// the __tls_get_addr interception does not.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
