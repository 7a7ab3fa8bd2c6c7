#include "scene/SceneVfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

namespace zem {

namespace {

constexpr char kName[] = "zem-regular-files";
sqlite3_vfs g_vfs;
sqlite3_vfs* g_system = nullptr;

// The main file may be a link to the scene (SQLite opens its target); the side files SQLite makes
// beside it must be its own files.
bool refused(const char* name, int flags)
{
    if (!name)
        return false; // a temporary file SQLite names itself
    struct stat info {};
    const bool mainFile = flags & SQLITE_OPEN_MAIN_DB;
    const int rc = mainFile ? ::stat(name, &info) : ::lstat(name, &info);
    if (rc != 0)
        return false; // missing: SQLite makes it, or says why it cannot
    return !S_ISREG(info.st_mode);
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (refused(name, flags)) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    return g_system->xOpen(g_system, name, file, flags, outFlags);
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_system->xDelete(g_system, name, syncDir);
}

int access(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return g_system->xAccess(g_system, name, flags, result);
}

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_system->xFullPathname(g_system, name, size, out);
}

void* dlOpen(sqlite3_vfs*, const char*)
{
    return nullptr; // scene files never load extensions
}

void dlError(sqlite3_vfs*, int size, char* out)
{
    if (size > 0)
        out[0] = '\0';
}

void (*dlSym(sqlite3_vfs*, void*, const char*))(void)
{
    return nullptr;
}

void dlClose(sqlite3_vfs*, void*) {}

int randomness(sqlite3_vfs*, int size, char* out)
{
    return g_system->xRandomness(g_system, size, out);
}

int sleep(sqlite3_vfs*, int microseconds)
{
    return g_system->xSleep(g_system, microseconds);
}

int currentTime(sqlite3_vfs*, double* now)
{
    return g_system->xCurrentTime(g_system, now);
}

int lastError(sqlite3_vfs*, int size, char* out)
{
    return g_system->xGetLastError ? g_system->xGetLastError(g_system, size, out) : 0;
}

int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return g_system->xCurrentTimeInt64(g_system, now);
}

void registerVfs()
{
    g_system = sqlite3_vfs_find(nullptr);
    if (!g_system)
        return;
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    // The files are the system VFS's own: it fills them in and serves every call on them.
    g_vfs.szOsFile = g_system->szOsFile;
    g_vfs.mxPathname = g_system->mxPathname;
    g_vfs.zName = kName;
    g_vfs.xOpen = openFile;
    g_vfs.xDelete = deleteFile;
    g_vfs.xAccess = access;
    g_vfs.xFullPathname = fullPathname;
    g_vfs.xDlOpen = dlOpen;
    g_vfs.xDlError = dlError;
    g_vfs.xDlSym = dlSym;
    g_vfs.xDlClose = dlClose;
    g_vfs.xRandomness = randomness;
    g_vfs.xSleep = sleep;
    g_vfs.xCurrentTime = currentTime;
    g_vfs.xGetLastError = lastError;
    g_vfs.xCurrentTimeInt64 = currentTimeInt64;
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK)
        g_system = nullptr;
}

} // namespace

const char* sceneVfsName()
{
    static std::once_flag once;
    std::call_once(once, registerVfs);
    // Without it (SQLite could not register it), the system's VFS and the checks before opening.
    return g_system ? kName : nullptr;
}

} // namespace zem
