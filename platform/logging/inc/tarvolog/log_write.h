/* The logging library.
 *
 * LogWrite writes one line per call: time, thread, level, file:line, function
 * and the printf-formatted message. It accepts concurrent calls from any
 * thread. A host chooses the level filter and the destination through the
 * small API below; tests install a capture hook to see every line.
 *
 * Levels: 1 error, 2 warning, 3 info, 4 debug, 5 trace. */
#ifndef TARVOLOG_LOG_WRITE_H
#define TARVOLOG_LOG_WRITE_H

#ifdef __cplusplus
extern "C" {
#endif

#define TARVOLOG_API __attribute__((visibility("default")))

TARVOLOG_API void LogWrite(const char* file, int line, const char* function, int level, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

/* Lines of a level above `maxLevel` are not written to the destination.
 * The default is 3 (info); 0 silences the destination. */
TARVOLOG_API void LogSetLevel(int maxLevel);
TARVOLOG_API int LogGetLevel(void);

/* Appends lines to the file at `path` from now on; null returns to stderr.
 * Returns 0, or the errno of a file that could not be opened (the
 * destination is then unchanged). */
TARVOLOG_API int LogSetFile(const char* path);

/* One line as the capture hook sees it; every pointer is valid only during
 * the call. */
typedef struct LogRecord {
    const char* file;
    int line;
    const char* function;
    int level;
    const char* message;
} LogRecord;

typedef void (*LogCaptureFn)(void* context, const LogRecord* record);

/* Installs a hook that receives every line, whatever the level filter; null
 * removes it. When the call returns, no call of the previous hook is running
 * any more. The hook must not call LogSetCapture itself. */
TARVOLOG_API void LogSetCapture(LogCaptureFn hook, void* context);

#ifdef __cplusplus
}
#endif

#endif
