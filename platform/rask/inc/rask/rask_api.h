/* Export marker of the recognition library.
 *
 * The library is built with hidden visibility; every C function a caller may
 * bind to is declared with RASK_API, which gives it default visibility. The
 * definition is the same wherever it appears, so headers may repeat it. */
#ifndef RASK_RASK_API_H
#define RASK_RASK_API_H

#ifndef RASK_API
#define RASK_API __attribute__((visibility("default")))
#endif

#endif
