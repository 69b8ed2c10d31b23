/* A failed check is reported and counted; the program goes on and exits 1
 * at the end when any failed. */
#ifndef VANTREL_TEST_CHECK_H
#define VANTREL_TEST_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(condition)                                                            \
    do {                                                                            \
        if (!(condition)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                             \
        }                                                                           \
    } while (0)

#endif
