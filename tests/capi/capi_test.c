/* The C library as a C program sees it: compiled as C, linked against
 * libvantrel.so.1. Checks the error returns and their reasons, the voices,
 * a whole text with its word events, prosody and cancel. Exits 0 when every
 * check holds. */
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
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

/* Threads of this process. */
static int threadCount(void) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    int count = 0;
    for (struct dirent* entry; (entry = readdir(tasks));)
        if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
    return count;
}

/* This process's address space in kB. */
static long addressSpace(void) {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "VmSize: %ld kB", &kb) == 1) break;
    fclose(status);
    return kb;
}

/* The samples of a text, hashed (FNV-1a), and how many; with threads > 0,
 * the engine is set to that many after the first chunk. */
static uint64_t fingerprint(vantrel_engine* engine, const char* text, int threads, size_t* count) {
    uint64_t hash = 14695981039346656037u;
    vantrel_chunk chunk;
    *count = 0;
    CHECK(vantrel_start(engine, text, strlen(text), 0) == 0);
    while (vantrel_next(engine, &chunk) == 1) {
        for (size_t k = 0; k < chunk.sample_count; ++k) {
            hash = (hash ^ (uint16_t)chunk.samples[k]) * 1099511628211u;
        }
        if (*count == 0 && threads > 0) CHECK(vantrel_set_threads(engine, threads) == 0);
        *count += chunk.sample_count;
    }
    CHECK(vantrel_last_error(engine) == VANTREL_ERROR_NONE);
    return hash;
}

/* Speaks text; returns the sample count and counts word events. */
static size_t speak(vantrel_engine* engine, const char* text, unsigned flags, int* words, int* status) {
    size_t samples = 0;
    vantrel_chunk chunk;
    *words = 0;
    CHECK(vantrel_start(engine, text, strlen(text), flags) == 0);
    while ((*status = vantrel_next(engine, &chunk)) == 1) {
        samples += chunk.sample_count;
        for (size_t e = 0; e < chunk.event_count; ++e) {
            const vantrel_event* event = &chunk.events[e];
            CHECK(event->text_offset + event->text_length <= strlen(text));
            if (event->type == VANTREL_EVENT_WORD) ++*words;
            if (event->type == VANTREL_EVENT_MARK)
                CHECK(event->name != NULL && event->text_length == 0);
            else
                CHECK(event->name == NULL);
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

    vantrel_engine* engine = vantrel_new();
    CHECK(engine != NULL);
    if (!engine) return 1;
    CHECK(vantrel_last_error(NULL) == VANTREL_ERROR_BAD_ARGUMENT);
    CHECK(vantrel_last_error(engine) == VANTREL_ERROR_NONE);
    REFUSED(vantrel_start(engine, NULL, 0, 0), -1, VANTREL_ERROR_BAD_ARGUMENT);
    REFUSED(vantrel_next(engine, NULL), -1, VANTREL_ERROR_BAD_ARGUMENT);
    REFUSED(vantrel_set_voice(engine, NULL), -1, VANTREL_ERROR_BAD_ARGUMENT);
    REFUSED(vantrel_start(engine, "x", SIZE_MAX, 0), -1, VANTREL_ERROR_TEXT_TOO_LONG);
    /* Every reason has its own description; other numbers have one for all. */
    static const char* const descriptions[] = {"no error",     "cancelled",     "bad argument", "unknown voice",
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

    /* Threads: with one, the engine starts none, and its samples are those
     * of two. Back to one, its thread ends. */
    REFUSED(vantrel_set_threads(engine, 0), -1, VANTREL_ERROR_OUT_OF_RANGE);
    CHECK(vantrel_set_threads(NULL, 1) == -1);
    static const char threaded[] = "Threads or none, the same voice. It says the same thing.";
    vantrel_engine *alone = vantrel_new(), *shared = vantrel_new();
    const int threads = threadCount();
    size_t aloneCount = 0, sharedCount = 0;
    CHECK(vantrel_set_threads(alone, 1) == 0);
    const uint64_t aloneHash = fingerprint(alone, threaded, 0, &aloneCount);
    CHECK(threadCount() == threads);
    const uint64_t sharedHash = fingerprint(shared, threaded, 0, &sharedCount);
    CHECK(threadCount() == threads + 1);
    CHECK(aloneCount == sharedCount && aloneHash == sharedHash && aloneCount > 0);
    CHECK(vantrel_set_threads(shared, 1) == 0);
    CHECK(threadCount() == threads);
    /* Changed in the middle of a text, either way. */
    CHECK(fingerprint(shared, threaded, 2, &sharedCount) == aloneHash && sharedCount == aloneCount);
    CHECK(fingerprint(shared, threaded, 1, &sharedCount) == aloneHash && sharedCount == aloneCount);
    CHECK(threadCount() == threads);
    vantrel_free(alone);
    vantrel_free(shared);

    /* A new engine reserves no memory for a text it has not been given:
     * a hundred of them take less than an hour of samples would. */
    enum { engines = 100 };
    vantrel_engine* many[engines];
    const long before = addressSpace();
    for (int k = 0; k < engines; ++k) many[k] = vantrel_new();
    const long grown = addressSpace() - before;
    CHECK(before > 0 && grown < 44100L * 3600 * 8 / 1024);
    for (int k = 0; k < engines; ++k) vantrel_free(many[k]);

    vantrel_free(engine);
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
