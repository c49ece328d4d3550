// Starts a windowed program on the current X display and watches it from the
// outside, the same way for any program: no hook in the program itself.
//
//   paint_probe [--settle MS] [--timeout MS] [--tolerance PX] [--dump DIR] -- PROGRAM [ARGS...]
//
// The screen is grabbed every few milliseconds (MIT-SHM). Each time it differs
// from the picture held by more than --tolerance pixels, the new grab becomes
// the held picture. Once nothing has changed beyond that for --settle ms, the
// program has painted what it shows at start, and its first-paint time is the
// moment the held picture first appeared, counted from just before exec. The
// tolerance lets a blinking text caret count as no change.
//
// Meanwhile the program and every process it started (WebKit's helpers among
// them) are sampled for memory. The peak of their summed PSS is reported:
// shared libraries mapped into several of them count once, split between
// them, where a sum of RSS would count them in each.
//
// PSS is shared with any other process on the machine mapping the same
// libraries (another WebKit program), so its absolute value moves with the
// neighbours; peak summed RSS and USS (private pages only) are printed too.
//
// Prints one line:  first_paint_ms=F peak_pss_kib=P peak_rss_kib=R peak_uss_kib=U processes=N
// and exits 0; exits 1 when the program ends or the timeout passes first.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { POLL_US = 4000, MEMORY_EVERY = 5, MAX_PROCS = 256 };

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Pixels that differ between two grabs of the same size (colour bits only).
static long differing(const uint32_t* a, const uint32_t* b, size_t count, long stop_after) {
    long n = 0;
    for (size_t i = 0; i < count; i++) {
        if ((a[i] ^ b[i]) & 0xFFFFFFu) {
            if (++n > stop_after) break;
        }
    }
    return n;
}

static int parent_of(int pid) {
    char path[64], buf[512];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t len = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[len] = '\0';
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    char* close = strrchr(buf, ')');
    int ppid = -1;
    if (close) sscanf(close + 2, "%*c %d", &ppid);
    return ppid;
}

// The root and all its descendants, found by walking /proc.
static int process_tree(int root, int* out, int max) {
    int count = 0;
    out[count++] = root;
    int pids[4096], parents[4096], n = 0;
    DIR* dir = opendir("/proc");
    if (!dir) return count;
    struct dirent* e;
    while ((e = readdir(dir)) && n < 4096) {
        int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        pids[n] = pid;
        parents[n] = parent_of(pid);
        n++;
    }
    closedir(dir);
    for (int i = 0; i < count && count < max; i++) {
        for (int j = 0; j < n && count < max; j++) {
            if (parents[j] == out[i]) out[count++] = pids[j];
        }
    }
    return count;
}

static void memory_of(int pid, long* pss_kib, long* rss_kib, long* uss_kib) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
    FILE* f = fopen(path, "r");
    if (!f) return;
    long value;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "Pss: %ld kB", &value) == 1)
            *pss_kib += value;
        else if (sscanf(line, "Rss: %ld kB", &value) == 1)
            *rss_kib += value;
        else if (sscanf(line, "Private_Clean: %ld kB", &value) == 1)
            *uss_kib += value;
        else if (sscanf(line, "Private_Dirty: %ld kB", &value) == 1)
            *uss_kib += value;
    }
    fclose(f);
}

static void dump(const char* dir, int index, double at, const XImage* image) {
    char path[512];
    snprintf(path, sizeof path, "%s/frame-%03d-%06.0fms.ppm", dir, index, at);
    FILE* f = fopen(path, "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; y++) {
        const uint32_t* row = (const uint32_t*)(image->data + (size_t)y * image->bytes_per_line);
        for (int x = 0; x < image->width; x++) {
            unsigned char rgb[3] = {(row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF};
            fwrite(rgb, 1, 3, f);
        }
    }
    fclose(f);
}

static void usage(void) {
    fprintf(stderr,
            "usage: paint_probe [--settle MS] [--timeout MS] [--tolerance PX] [--dump DIR] -- PROGRAM [ARGS...]\n");
    exit(2);
}

int main(int argc, char** argv) {
    double settle_ms = 2000, timeout_ms = 30000;
    long tolerance = 100;
    const char* dump_dir = NULL;
    int i = 1;
    for (; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        }
        if (i + 1 >= argc) usage();
        if (strcmp(argv[i], "--settle") == 0)
            settle_ms = atof(argv[++i]);
        else if (strcmp(argv[i], "--timeout") == 0)
            timeout_ms = atof(argv[++i]);
        else if (strcmp(argv[i], "--tolerance") == 0)
            tolerance = atol(argv[++i]);
        else if (strcmp(argv[i], "--dump") == 0)
            dump_dir = argv[++i];
        else
            usage();
    }
    if (i >= argc) usage();

    Display* display = XOpenDisplay(NULL);
    if (!display || !XShmQueryExtension(display)) {
        fprintf(stderr, "paint_probe: needs an X display with MIT-SHM\n");
        return 2;
    }
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    unsigned width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    XShmSegmentInfo shm;
    XImage* grab = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                   NULL, &shm, width, height);
    if (!grab || grab->bits_per_pixel != 32) {
        fprintf(stderr, "paint_probe: needs a 24-bit screen\n");
        return 2;
    }
    size_t bytes = (size_t)grab->bytes_per_line * grab->height;
    shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    shm.shmaddr = grab->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(display, &shm);
    XSync(display, False);
    shmctl(shm.shmid, IPC_RMID, NULL);
    size_t pixels = bytes / 4;
    uint32_t* held = malloc(bytes);

    XShmGetImage(display, root, grab, 0, 0, AllPlanes);
    memcpy(held, grab->data, bytes);
    double held_at = 0;
    int changes = 0;

    double started = now_ms();
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[i], argv + i);
        fprintf(stderr, "paint_probe: cannot run %s: %s\n", argv[i], strerror(errno));
        _exit(127);
    }

    long peak_pss = 0, peak_rss = 0, peak_uss = 0;
    int peak_procs = 0;
    int tree[MAX_PROCS];
    int status = 0, ended = 0;
    for (long tick = 0;; tick++) {
        usleep(POLL_US);
        XShmGetImage(display, root, grab, 0, 0, AllPlanes);
        double at = now_ms() - started;
        if (differing((const uint32_t*)grab->data, held, pixels, tolerance) > tolerance) {
            memcpy(held, grab->data, bytes);
            held_at = at;
            changes++;
            if (dump_dir) dump(dump_dir, changes, at, grab);
        }
        int settled = changes > 0 && at - held_at >= settle_ms;
        if (tick % MEMORY_EVERY == 0 || settled) {
            int n = process_tree(child, tree, MAX_PROCS);
            long pss = 0, rss = 0, uss = 0;
            for (int k = 0; k < n; k++) memory_of(tree[k], &pss, &rss, &uss);
            if (pss > peak_pss) peak_pss = pss;
            if (rss > peak_rss) peak_rss = rss;
            if (uss > peak_uss) peak_uss = uss;
            if (n > peak_procs) peak_procs = n;
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = 1;
            break;
        }
        if (settled || at > timeout_ms) break;
    }

    int ok = !ended && changes > 0 && now_ms() - started - held_at >= settle_ms;
    if (!ended) {
        // The helpers go with the program; anything left after a grace period is killed.
        int n = process_tree(child, tree, MAX_PROCS);
        kill(child, SIGTERM);
        double deadline = now_ms() + 5000;
        while (waitpid(child, &status, WNOHANG) != child) {
            if (now_ms() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            usleep(10000);
        }
        usleep(100000);
        for (int k = 1; k < n; k++) kill(tree[k], SIGKILL);
    }
    XShmDetach(display, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(display);
    if (!ok) {
        fprintf(stderr, "paint_probe: %s\n",
                ended ? "the program ended before it settled" : "no settled picture in time");
        return 1;
    }
    printf("first_paint_ms=%.1f peak_pss_kib=%ld peak_rss_kib=%ld peak_uss_kib=%ld processes=%d\n", held_at, peak_pss,
           peak_rss, peak_uss, peak_procs);
    return 0;
}
