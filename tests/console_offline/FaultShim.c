// Preloaded by the fault tests: fails write, fdatasync, rename and link on chosen files, as a
// full or failing disk would, without filling a real one.
//
//   FAULT_SHIM_PATH=glob          files it acts on (fnmatch on the full path; for rename and
//                                 link the new name); nothing happens without it
//   FAULT_SHIM_WRITE=ENOSPC       write fails ...
//   FAULT_SHIM_WRITE_AFTER=n      ... once the file holds n bytes (a short write first)
//   FAULT_SHIM_FDATASYNC=EIO      fdatasync fails
//   FAULT_SHIM_RENAME=EIO         rename fails
//   FAULT_SHIM_LINK=EPERM         link fails, as on a file system without hard links
//   FAULT_SHIM_RENAME_PATH=glob   (and _WRITE_, _FDATASYNC_, _LINK_PATH) in place of
//                                 FAULT_SHIM_PATH for that one call
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fnmatch.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Lets a test see that the shim is loaded.
int fault_shim_loaded = 1;

static int ErrorOf(const char *variable) {
    const char *value = getenv(variable);
    if (!value || !*value) return 0;
    static const struct {
        const char *name;
        int error;
    } names[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},     {"EPERM", EPERM},   {"EDQUOT", EDQUOT},
                 {"EROFS", EROFS},   {"EACCES", EACCES}, {"EXDEV", EXDEV}, {"EMLINK", EMLINK}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (strcmp(value, names[i].name) == 0) return names[i].error;
    return atoi(value);
}

static int Matches(const char *call, const char *path) {
    const char *glob = getenv(call);
    if (!glob) glob = getenv("FAULT_SHIM_PATH");
    return glob && *glob && path && fnmatch(glob, path, 0) == 0;
}

static int FdMatches(const char *call, int fd) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return Matches(call, path);
}

#define NEXT(name) ((__typeof__(&name))(uintptr_t)dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buffer, size_t count) {
    const int error = ErrorOf("FAULT_SHIM_WRITE");
    if (error && FdMatches("FAULT_SHIM_WRITE_PATH", fd)) {
        const char *after = getenv("FAULT_SHIM_WRITE_AFTER");
        const off_t room = (after ? atoll(after) : 0) - lseek(fd, 0, SEEK_CUR);
        if (room <= 0) {
            errno = error;
            return -1;
        }
        if ((size_t)room < count) count = (size_t)room;
    }
    return NEXT(write)(fd, buffer, count);
}

int fdatasync(int fd) {
    const int error = ErrorOf("FAULT_SHIM_FDATASYNC");
    if (error && FdMatches("FAULT_SHIM_FDATASYNC_PATH", fd)) {
        errno = error;
        return -1;
    }
    return NEXT(fdatasync)(fd);
}

int rename(const char *from, const char *to) {
    const int error = ErrorOf("FAULT_SHIM_RENAME");
    if (error && Matches("FAULT_SHIM_RENAME_PATH", to)) {
        errno = error;
        return -1;
    }
    return NEXT(rename)(from, to);
}

int link(const char *from, const char *to) {
    const int error = ErrorOf("FAULT_SHIM_LINK");
    if (error && Matches("FAULT_SHIM_LINK_PATH", to)) {
        errno = error;
        return -1;
    }
    return NEXT(link)(from, to);
}
