/* The C library as a C program sees it: compiled as C, linked against
 * libvantrel.so.1. Checks the error returns and their reasons, the voices,
 * a whole text with its word events, prosody and cancel. Exits 0 when every
 * check holds. */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vantrel.h>

#include "check.h"

/* The call gave its error return for this reason. */
#define REFUSED(call, failure, error) CHECK((call) == (failure) && vantrel_last_error(engine) == (error))
#define SUCCEEDED(call, success) CHECK((call) == (success) && vantrel_last_error(engine) == VANTREL_ERROR_NONE)

/* Speaks text; returns the sample count and counts word events. */
static size_t speak(vantrel_engine *engine, const char *text, unsigned flags, int *words, int *status) {
    size_t samples = 0;
    vantrel_chunk chunk;
    *words = 0;
    CHECK(vantrel_start(engine, text, strlen(text), flags) == 0);
    while ((*status = vantrel_next(engine, &chunk)) == 1) {
        samples += chunk.sample_count;
        for (size_t e = 0; e < chunk.event_count; ++e) {
            const vantrel_event *event = &chunk.events[e];
            CHECK(event->text_offset + event->text_length <= strlen(text));
            if (event->type == VANTREL_EVENT_WORD) ++*words;
            if (event->type == VANTREL_EVENT_MARK) CHECK(event->name != NULL && event->text_length == 0);
            else CHECK(event->name == NULL);
        }
    }
    return samples;
}

int main(void) {
    vantrel_chunk chunk;
    int words = 0, status = 0;

    /* NULL is an error return, never a crash. */
    CHECK(vantrel_voice_count(NULL) == -1);
    CHECK(vantrel_voice_name(NULL, 0) == NULL);
    CHECK(vantrel_set_voice(NULL, "CLASSIC") == -1);
    CHECK(vantrel_set_prosody(NULL, 0, 0, 0) == -1);
    CHECK(vantrel_start(NULL, "x", 1, 0) == -1);
    CHECK(vantrel_next(NULL, &chunk) == -1);
    vantrel_cancel(NULL);
    vantrel_free(NULL);
    CHECK(strcmp(vantrel_version(), "1.3.0") == 0);

    vantrel_engine *engine = vantrel_new();
    CHECK(engine != NULL);
    if (!engine) return 1;
    CHECK(vantrel_last_error(NULL) == VANTREL_ERROR_BAD_ARGUMENT);
    CHECK(vantrel_last_error(engine) == VANTREL_ERROR_NONE);
    REFUSED(vantrel_start(engine, NULL, 0, 0), -1, VANTREL_ERROR_BAD_ARGUMENT);
    REFUSED(vantrel_next(engine, NULL), -1, VANTREL_ERROR_BAD_ARGUMENT);
    REFUSED(vantrel_set_voice(engine, NULL), -1, VANTREL_ERROR_BAD_ARGUMENT);
    REFUSED(vantrel_start(engine, "x", SIZE_MAX, 0), -1, VANTREL_ERROR_TEXT_TOO_LONG);
    /* Every reason has its own description; other numbers have one for all. */
    static const char *const descriptions[] = {"no error", "cancelled", "bad argument", "unknown voice",
                                               "out of range", "out of memory", "text too long"};
    for (int error = 0; error < 7; ++error) CHECK(strcmp(vantrel_strerror(error), descriptions[error]) == 0);
    CHECK(VANTREL_ERROR_TEXT_TOO_LONG == 6);
    CHECK(strcmp(vantrel_strerror(-1), "unknown error") == 0);
    CHECK(strcmp(vantrel_strerror(7), "unknown error") == 0);
    CHECK(strcmp(vantrel_strerror(INT_MIN), "unknown error") == 0);

    /* Voices: twelve stock voices in menu order, chosen in any case. */
    CHECK(vantrel_voice_count(engine) >= 12);
    CHECK(strcmp(vantrel_voice_name(engine, 0), "CLASSIC") == 0);
    CHECK(strcmp(vantrel_voice_name(engine, 11), "DRONE") == 0);
    REFUSED(vantrel_voice_name(engine, -1), NULL, VANTREL_ERROR_OUT_OF_RANGE);
    REFUSED(vantrel_voice_name(engine, 1000), NULL, VANTREL_ERROR_OUT_OF_RANGE);
    SUCCEEDED(vantrel_set_voice(engine, "deep thought"), 0);
    REFUSED(vantrel_set_voice(engine, "no such voice"), -1, VANTREL_ERROR_UNKNOWN_VOICE);
    SUCCEEDED(vantrel_set_voice(engine, "classic"), 0);

    /* A text: words reported, then finished; the engine takes the next text. */
    const size_t plain = speak(engine, "Hello, world. How are you?", 0, &words, &status);
    CHECK(status == 0 && words == 5 && plain > 44100);
    speak(engine, "<speak>One <mark name=\"m\"/>two.</speak>", VANTREL_SSML, &words, &status);
    CHECK(status == 0 && words == 2);
    /* Invalid UTF-8 reads as U+FFFD; an explicit length may hold a NUL. */
    CHECK(vantrel_start(engine, "caf\xe9\0ignored", 9, 0) == 0);
    while ((status = vantrel_next(engine, &chunk)) == 1) {
    }
    CHECK(status == 0);

    /* Prosody: out of range changes nothing; rate 100 is about six times the pace. */
    REFUSED(vantrel_set_prosody(engine, 101, 0, 0), -1, VANTREL_ERROR_OUT_OF_RANGE);
    REFUSED(vantrel_set_prosody(engine, 0, 0, -101), -1, VANTREL_ERROR_OUT_OF_RANGE);
    SUCCEEDED(vantrel_set_prosody(engine, 100, 0, 0), 0);
    const size_t fast = speak(engine, "Hello, world. How are you?", 0, &words, &status);
    CHECK(fast < plain / 3);
    CHECK(vantrel_set_prosody(engine, 0, 0, 0) == 0);

    /* Cancel: the next call reports it, and the engine is ready at once. A
     * chunk of no samples is refused and leaves the size as it was. */
    SUCCEEDED(vantrel_set_chunk_samples(engine, 441), 0);
    REFUSED(vantrel_set_chunk_samples(engine, 0), -1, VANTREL_ERROR_OUT_OF_RANGE);
    SUCCEEDED(vantrel_start(engine, "A long text to cut short. It goes on and on.", 44, 0), 0);
    CHECK(vantrel_next(engine, &chunk) == 1 && chunk.sample_count == 441);
    vantrel_cancel(engine);
    REFUSED(vantrel_next(engine, &chunk), -1, VANTREL_ERROR_CANCELLED);
    CHECK(speak(engine, "Hello, world. How are you?", 0, &words, &status) == plain && status == 0);
    CHECK(vantrel_last_error(engine) == VANTREL_ERROR_NONE);

    vantrel_free(engine);
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
