/* An example program with its main renamed, for the harness to call. */
#define main example_main
#include EXAMPLE_SOURCE
