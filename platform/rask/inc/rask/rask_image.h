/* Images of the recognition library.
 *
 * An image is a raster of 8-bit samples that the recognisers read. It comes in
 * two forms that share the one record below:
 *
 *  - A counted image, made by RaskImageCreate. The library owns the record and
 *    the pixel buffer; the image lives while it has references. The creator
 *    holds the first one; whoever keeps the image beyond a call takes another
 *    with RaskImageRetain, and every reference ends with RaskImageRelease. The
 *    release that drops the last reference frees record and pixels together.
 *    `flags` carries RASK_IMAGE_COUNTED.
 *  - A caller's record (`flags` 0) that points at pixels the caller owns: rows
 *    of `width` bytes without gaps. The library only reads through it and
 *    never retains or releases it; it is valid as long as the caller says.
 *
 * Layout of a counted image. Rows of the first plane start at `data` and are
 * RASK_IMAGE_ROW_STRIDE(width) bytes apart (the width rounded up to a multiple
 * of 4). A caller may lay further planes after the first one in the same
 * buffer: the buffer holds at least
 *     stride x height x (bits_per_pixel + 1) / 8 bytes (rounded up),
 * which covers any planar layout whose bytes, averaged over the stride x
 * height luma pixels and rounded down, cost `bits_per_pixel` each: grey (8),
 * and Y,U,V and Y+UV frames at 12 for 4:2:0, 16 for 4:2:2, 24 for 4:4:4. The
 * cost counts the bytes the planes take, not the samples they hold: a Y+UV
 * plane has luma-stride rows whatever its chroma width, so a chroma narrower
 * than half the luma costs more than its samples. The buffer's start is
 * aligned to 64 bytes. Its content is unspecified until the caller writes it.
 *
 * Threads: a counted image's references may be taken and given up from any
 * thread at once. Its pixels are written by one thread before it is shared and
 * only read afterwards; the library does not lock them. */
#ifndef RASK_RASK_IMAGE_H
#define RASK_RASK_IMAGE_H

#include <stdint.h>

#include "rask/rask_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* `flags` of an image made by RaskImageCreate. */
#define RASK_IMAGE_COUNTED 0x1u

/* Distance in bytes between the rows of a counted image's first plane. */
#define RASK_IMAGE_ROW_STRIDE(width) (((uint64_t)(width) + 3u) & ~(uint64_t)3u)

typedef struct rask_image {
    uint32_t flags;  /* 0 for a caller's record, RASK_IMAGE_COUNTED for a created image */
    uint64_t width;  /* pixels per row */
    uint64_t height; /* rows */
    int32_t depth;   /* bits per sample; RaskImageCreate sets the bits per pixel it was
                        asked for, a caller that lays out 8-bit planes sets 8 */
    uint8_t* data;   /* first byte of the first row */
} rask_image;

/* Creates a counted image of `width` x `height` pixels whose buffer fits
 * `bits_per_pixel` as described above, with one reference for the caller.
 * `flags` is reserved: pass 0. Returns null when a size is not positive,
 * `bits_per_pixel` is outside 1..1024, memory is short, or the call was made
 * to fail (rask/rask_control.h). */
RASK_API rask_image* RaskImageCreate(int64_t width, int64_t height, int32_t bits_per_pixel, uint32_t flags);

/* Takes one more reference to a counted image. `flags` is reserved: pass 0.
 * Returns 0, or -1 when `image` is null or not a counted image (nothing
 * happens then). */
RASK_API int RaskImageRetain(rask_image* image, uint32_t flags);

/* Gives up one reference to a counted image; the last one frees it. `flags`
 * and `reserved` are reserved: pass 0. Returns 0, or -1 when `image` is null
 * or not a counted image (nothing happens then). */
RASK_API int RaskImageRelease(rask_image* image, uint32_t flags, uint32_t reserved);

#ifdef __cplusplus
}
#endif

#endif
