// A stand-in for PortMaster's gptokeyb, the exit hotkey's helper, which a
// port's launch script starts beside its program ($GPTOKEYB "NAME" &) and
// which ends the process of that name on the hotkey. This one notes its
// arguments in /run/portmaster/gptokeyb (whole once it is there), then
// waits, under its own process name as the real one runs, until a signal
// ends it: its signals are as it was started with them (a shell's
// background job ignores SIGINT), and pm_finish kills it with SIGKILL.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    mkdir("/run/portmaster", 0755);
    FILE* note = fopen("/run/portmaster/gptokeyb.new", "w");
    if (note != NULL) {
        for (int i = 1; i < argc; ++i) fprintf(note, "%s%s", i > 1 ? " " : "", argv[i]);
        fprintf(note, "\n");
        fclose(note);
        rename("/run/portmaster/gptokeyb.new", "/run/portmaster/gptokeyb");
    }
    for (;;) pause();
}
