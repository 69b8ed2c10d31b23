/* Speaks a text into a WAV file with the Vantrel library, printing each word
 * as it comes; a voice may be named after the file. Build against an
 * installed Vantrel:
 *
 *     cc speak.c $(pkg-config --cflags --libs vantrel) -o speak
 *     ./speak "Hello, world." hello.wav [VOICE]
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vantrel.h>

static void put32(FILE* out, uint32_t v) {
    for (int k = 0; k < 4; ++k) fputc((int)((v >> (8 * k)) & 0xFF), out);
}

static void put16(FILE* out, uint16_t v) {
    fputc(v & 0xFF, out);
    fputc(v >> 8, out);
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: %s TEXT OUT.wav [VOICE]\n", argv[0]);
        return 2;
    }
    const char* text = argv[1];
    vantrel_engine* engine = vantrel_new();
    if (!engine) {
        fprintf(stderr, "could not make an engine\n");
        return 1;
    }
    /* After an error return, the engine says why. */
    if (argc == 4 && vantrel_set_voice(engine, argv[3]) != 0) {
        fprintf(stderr, "%s: %s\n", argv[3], vantrel_strerror(vantrel_last_error(engine)));
        vantrel_free(engine);
        return 1;
    }
    if (vantrel_start(engine, text, strlen(text), 0) != 0) {
        fprintf(stderr, "could not start: %s\n", vantrel_strerror(vantrel_last_error(engine)));
        vantrel_free(engine);
        return 1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        perror(argv[2]);
        vantrel_free(engine);
        return 1;
    }

    /* The header's sizes are filled in once the length is known. */
    fwrite("RIFF\0\0\0\0WAVEfmt ", 1, 16, out);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, VANTREL_SAMPLE_RATE);
    put32(out, VANTREL_SAMPLE_RATE * 2);
    put16(out, 2);
    put16(out, 16);
    fwrite("data\0\0\0\0", 1, 8, out);

    uint32_t samples = 0;
    vantrel_chunk chunk;
    int status;
    while ((status = vantrel_next(engine, &chunk)) == 1) {
        for (size_t e = 0; e < chunk.event_count; ++e) {
            const vantrel_event* event = &chunk.events[e];
            if (event->type == VANTREL_EVENT_WORD)
                printf("%.3fs %.*s\n", (double)event->sample / VANTREL_SAMPLE_RATE, (int)event->text_length,
                       text + event->text_offset);
        }
        for (size_t k = 0; k < chunk.sample_count; ++k) put16(out, (uint16_t)chunk.samples[k]);
        samples += (uint32_t)chunk.sample_count;
    }
    if (status != 0) fprintf(stderr, "speaking stopped: %s\n", vantrel_strerror(vantrel_last_error(engine)));
    vantrel_free(engine);

    fseek(out, 4, SEEK_SET);
    put32(out, 36 + 2 * samples);
    fseek(out, 40, SEEK_SET);
    put32(out, 2 * samples);
    if (fclose(out) != 0) {
        fprintf(stderr, "could not write %s\n", argv[2]);
        return 1;
    }
    if (status != 0) return 1;
    return 0;
}
