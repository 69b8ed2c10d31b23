/* Vantrel: text to speech with a completely synthetic voice, as a C library.
 *
 * One engine per caller; engines share nothing and may run in different
 * threads. A text given to vantrel_start is rendered inside vantrel_next, one
 * utterance (by default a paragraph) at a time, and handed out in chunks of
 * 16-bit mono samples at VANTREL_SAMPLE_RATE, each with the events whose
 * sample falls in it: the start of every sentence and word (where it stands
 * in the text and where it sounds) and the marks of speech markup.
 *
 *     vantrel_engine *engine = vantrel_new();
 *     vantrel_start(engine, text, strlen(text), 0);
 *     vantrel_chunk chunk;
 *     while (vantrel_next(engine, &chunk) == 1)
 *         play(chunk.samples, chunk.sample_count);
 *     vantrel_free(engine);
 *
 * Two ways to render, chosen per text with the flags of vantrel_start:
 *
 * - Exact (the default): each utterance is rendered whole before its first
 *   chunk comes, and its samples are those `vantrel --render` writes for that
 *   paragraph. The wait before the first chunk grows with the utterance
 *   (about 1.7 s for a 12 KB paragraph on a 2-core machine).
 * - Live (VANTREL_LIVE): audio is handed out as it is synthesised, a few
 *   blocks ahead, so the first chunk comes within milliseconds whatever the
 *   length of the text, and memory stays bounded by the blocks rendered
 *   ahead. The words, events and marks are those of the exact render, at
 *   sample positions within 20 ms of them; the level follows a peak measured
 *   once per voice, so it may differ slightly from the exact render's (each
 *   sentence within 1.5 dB), and no sample exceeds 0.95 of full scale. Use it
 *   for anything played or streamed.
 *
 * Text is UTF-8; invalid bytes read as U+FFFD. Nothing is printed, nothing
 * ends the process, and a NULL engine or text is an error return. After an
 * error return, vantrel_last_error says why:
 *
 *     if (vantrel_set_voice(engine, name) != 0)
 *         fprintf(stderr, "%s: %s\n", name, vantrel_strerror(vantrel_last_error(engine)));
 */
#ifndef VANTREL_H
#define VANTREL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VANTREL_BUILDING_LIBRARY)
#define VANTREL_API __attribute__((visibility("default")))
#else
#define VANTREL_API
#endif

#define VANTREL_SAMPLE_RATE 44100
#define VANTREL_SSML 1u  /* flag for vantrel_start: the text is speech markup (SSML) */
#define VANTREL_LINES 2u /* flag for vantrel_start: every line is an utterance, not every paragraph */
/* flag for vantrel_start: live rendering, audio handed out as it is synthesised
 * (see vantrel_start); without it, each utterance exactly as a file holds it */
#define VANTREL_LIVE 4u
/* flag for vantrel_start: the reading for listeners (numbers with their units,
 * signs and times, abbreviations, words in capitals, other scripts) */
#define VANTREL_FULL_READING 8u

enum { VANTREL_EVENT_SENTENCE = 1, VANTREL_EVENT_WORD = 2, VANTREL_EVENT_MARK = 3 };

typedef struct vantrel_engine vantrel_engine;

typedef struct {
    int type;           /* VANTREL_EVENT_* */
    size_t text_offset; /* bytes into the text given to vantrel_start */
    size_t text_length; /* bytes; 0 for a mark */
    uint64_t sample;    /* from the start of that text's audio */
    const char* name;   /* a mark's name, else NULL */
} vantrel_event;

typedef struct {
    const int16_t* samples; /* mono, VANTREL_SAMPLE_RATE */
    size_t sample_count;
    const vantrel_event* events; /* the events whose sample falls in this chunk */
    size_t event_count;
} vantrel_chunk; /* valid until the next call on the engine */

/* A new engine with the default voice (CLASSIC); NULL on failure. */
VANTREL_API vantrel_engine* vantrel_new(void);
VANTREL_API void vantrel_free(vantrel_engine* engine);

/* The stock voices first, then the user's saved voices (read on first use). */
VANTREL_API int vantrel_voice_count(vantrel_engine* engine);
/* NULL for an index out of range; valid as long as the engine. */
VANTREL_API const char* vantrel_voice_name(vantrel_engine* engine, int index);
/* By name, in any case: 0, or -1 for an unknown name (the voice stays). */
VANTREL_API int vantrel_set_voice(vantrel_engine* engine, const char* name);
/* -100..100 each, 0 the voice as it is: 0, or -1 when out of range (nothing changes). */
VANTREL_API int vantrel_set_prosody(vantrel_engine* engine, int rate, int pitch, int volume);

/* Takes a copy of the text and returns at once, whatever its length; 0, or -1.
 * flags: any of VANTREL_SSML, VANTREL_LINES, VANTREL_LIVE, VANTREL_FULL_READING. */
VANTREL_API int vantrel_start(vantrel_engine* engine, const char* text, size_t length, unsigned flags);
/* 1 a chunk, 0 finished, -1 cancelled (or an error). */
VANTREL_API int vantrel_next(vantrel_engine* engine, vantrel_chunk* chunk);
/* From any thread: the vantrel_next in progress, or the next one, returns -1
 * within a few milliseconds (it stops within a block of work, at any stage,
 * live or exact); the engine is then ready for the next text. */
VANTREL_API void vantrel_cancel(vantrel_engine* engine);

/* Additions */

/* Samples per chunk, 1024 unless set: 0, or -1 for 0 samples (the size is
 * then unchanged). */
VANTREL_API int vantrel_set_chunk_samples(vantrel_engine* engine, size_t samples);
/* The library's version, "1.3.0". */
VANTREL_API const char* vantrel_version(void);
/* How many threads render: 1 keeps all the work on the thread that calls
 * vantrel_next, and no thread is ever started (as a real-time caller, or a
 * host with many engines, may need); 2, the default, lets a thread of the
 * engine's own share it (started at the first text, kept until
 * vantrel_free); more count as 2. The samples are the same either way. It
 * applies from the next utterance on: 0, or -1 for less than 1 (nothing
 * changes). */
VANTREL_API int vantrel_set_threads(vantrel_engine* engine, int threads);

/* Why a call failed. Every call on an engine except vantrel_cancel sets its
 * last error: VANTREL_ERROR_NONE when the call succeeds (vantrel_next: a
 * chunk, or the end of the text), the reason when it gives its error return. */
enum {
    VANTREL_ERROR_NONE = 0,
    VANTREL_ERROR_CANCELLED = 1,     /* vantrel_next after vantrel_cancel */
    VANTREL_ERROR_BAD_ARGUMENT = 2,  /* a NULL pointer where one is needed */
    VANTREL_ERROR_UNKNOWN_VOICE = 3, /* no voice of that name */
    VANTREL_ERROR_OUT_OF_RANGE = 4,  /* a number outside what the call takes */
    VANTREL_ERROR_OUT_OF_MEMORY = 5, /* memory, or a thread, could not be had */
    VANTREL_ERROR_TEXT_TOO_LONG = 6  /* a text longer than the engine can hold */
};
/* The error of the engine's last call; VANTREL_ERROR_BAD_ARGUMENT for NULL. */
VANTREL_API int vantrel_last_error(const vantrel_engine* engine);
/* A short English description of an error, such as "unknown voice"; never
 * NULL, "unknown error" for a number that is none of the above. */
VANTREL_API const char* vantrel_strerror(int error);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_H */
