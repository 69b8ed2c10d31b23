/* The C library as a guest in someone else's process: a program that calls
 * every public function, a saved voice among the voices, and then finds no
 * Qt mapped into its address space (/proc/self/maps). Exits 0 when every
 * check holds. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vantrel.h>

#include "check.h"

/* A private configuration folder whose store holds one saved voice. */
static int saveAVoice(char* folder) {
    if (!mkdtemp(folder)) return -1;
    char path[512];
    snprintf(path, sizeof path, "%s/vantrel", folder);
    if (mkdir(path, 0700) != 0) return -1;
    snprintf(path, sizeof path, "%s/vantrel/preferences.json", folder);
    FILE* store = fopen(path, "w");
    if (!store) return -1;
    fputs("{\"customPresets\": {\"GUEST VOICE\": {\"pitch\": 180, \"harmony\": \"minor\"}}}\n", store);
    fclose(store);
    return setenv("XDG_CONFIG_HOME", folder, 1);
}

/* Lines of /proc/self/maps that name a Qt library. */
static int qtMappings(void) {
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps) return -1;
    char line[4096];
    int found = 0;
    while (fgets(line, sizeof line, maps))
        if (strstr(line, "libQt")) {
            fprintf(stderr, "Qt in the process: %s", line);
            ++found;
        }
    fclose(maps);
    return found;
}

int main(void) {
    char folder[] = "/tmp/vantrel-guest-XXXXXX";
    CHECK(saveAVoice(folder) == 0);

    vantrel_engine* engine = vantrel_new();
    CHECK(engine != NULL);
    if (!engine) return 1;
    CHECK(vantrel_voice_count(engine) == 13);
    CHECK(strcmp(vantrel_voice_name(engine, 12), "GUEST VOICE") == 0);
    CHECK(vantrel_set_voice(engine, "guest voice") == 0);
    CHECK(vantrel_set_prosody(engine, 10, -10, 0) == 0);
    CHECK(vantrel_set_chunk_samples(engine, 2048) == 0);
    CHECK(vantrel_set_threads(engine, 1) == 0);
    CHECK(vantrel_version() != NULL);
    CHECK(vantrel_last_error(engine) == VANTREL_ERROR_NONE);
    CHECK(strcmp(vantrel_strerror(VANTREL_ERROR_UNKNOWN_VOICE), "unknown voice") == 0);

    static const char text[] = "A guest in your process.";
    CHECK(vantrel_start(engine, text, strlen(text), VANTREL_LIVE | VANTREL_FULL_READING) == 0);
    vantrel_chunk chunk;
    size_t samples = 0;
    int status;
    while ((status = vantrel_next(engine, &chunk)) == 1) samples += chunk.sample_count;
    CHECK(status == 0 && samples > 0);
    CHECK(vantrel_start(engine, text, strlen(text), VANTREL_SSML | VANTREL_LINES) == 0);
    vantrel_cancel(engine);
    CHECK(vantrel_next(engine, &chunk) == -1);
    vantrel_free(engine);

    CHECK(qtMappings() == 0);

    char path[512];
    snprintf(path, sizeof path, "%s/vantrel/preferences.json", folder);
    unlink(path);
    snprintf(path, sizeof path, "%s/vantrel/preferences.json.lock", folder);
    unlink(path);
    snprintf(path, sizeof path, "%s/vantrel", folder);
    rmdir(path);
    rmdir(folder);
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
