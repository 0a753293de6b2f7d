/* Preloaded into the viewer to count its start-up system calls: at the first buffer swap it
   makes one system call that names itself, which a trace shows, and ends the process. */
#include <string.h>
#include <unistd.h>

void glXSwapBuffers(void* display, unsigned long drawable) {
    static const char mark[] = "first frame";
    (void)display;
    (void)drawable;
    ssize_t ignored = write(-1, mark, strlen(mark)); /* fails: only the trace sees it */
    (void)ignored;
    _exit(0);
}
