/* A minimal library for the library-loading tests. */
int orvello_test_answer(void) { return 42; }
