/* Geometry helpers of the recognition library: rectangles, the vehicle
 * rectangle around a plate, and arrays (views over pixel planes) that the
 * make/model and seat-belt recognisers read.
 *
 * An array is a record that describes memory it does not own: a data
 * pointer plus sizes and steps per dimension. The units describe the luma
 * plane of a frame as a 2-D array of bytes (sizes {height, width}, steps
 * {row stride, 1}) and cut the vehicle region out of it as a second array
 * that points into the same memory, without copying.
 *
 * Threads: the functions keep no state; arrays belong to their caller. */
#ifndef RASK_ARRAY_H
#define RASK_ARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "rask/rask_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A rectangle in pixels; right and bottom are the last column and row
 * (inclusive corners). */
typedef struct rask_rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} rask_rect;

/* A frame size in pixels. */
typedef struct rask_size {
    uint32_t width;
    uint32_t height;
} rask_size;

/* Derives the rectangle of the vehicle that carries the plate `plate` in a
 * frame of size `frame`: 3.5 plate widths wide around the plate's centre,
 * from 2.5 plate widths above the centre to half a width below, cut to the
 * frame. `mode` and `flags` are reserved: pass 0. Returns 0 with `vehicle`
 * inside the frame, or -1 (vehicle untouched) when an argument is null, the
 * plate is empty or does not lie wholly inside the frame. */
RASK_API int32_t RaskVehicleRectFromPlate(rask_rect* vehicle, const rask_rect* plate, uint32_t mode,
                                          uint32_t flags, const rask_size* frame);

/* Element types. */
#define RaskELEMTYPE_U8 0u /* unsigned 8-bit sample */

/* Bytes of one element of `elemtype`; 0 for an unknown type. */
RASK_API uint32_t RaskELEMTYPEsizeof(uint32_t elemtype);

#define RASK_ARRAY_DIMS_MAX 4

/* Allocator of array memory (opaque). The library exports one. */
typedef struct rask_arrlo rask_arrlo;

/* The library's allocator object, passed to RaskARRPARMS. */
RASK_API extern const rask_arrlo* const _G_Rask_HW_arrlo;

/* `flags` of array parameters: the array views memory it does not own (the
 * value the units pass, 1). */
#define RASK_ARR_F_VIEW 1u

/* Array parameters (layout chosen here). Dimension 0 is the outermost: for
 * a plane, sizes {height, width} and steps {row stride, element size}, in
 * elements and bytes. */
typedef struct rask_arrparms_t {
    uint32_t elemtype;
    uint32_t ndims;
    uint32_t sizes[RASK_ARRAY_DIMS_MAX];
    uint32_t steps[RASK_ARRAY_DIMS_MAX]; /* bytes between neighbours */
    const rask_arrlo* allocator;
    uint32_t flags;
    uint32_t reserved;
} rask_arrparms_t;

/* An array: the parameters and the address of its first element (layout
 * chosen here). A plane's width is parms.sizes[1], its height parms.sizes[0]. */
typedef struct rask_Array_t {
    uint8_t* data;
    rask_arrparms_t parms;
} rask_Array_t;

/* Fills `out` with `ndims` (1..RASK_ARRAY_DIMS_MAX) sizes and steps; the
 * sizes and steps of further dimensions are 0. `allocator` is
 * _G_Rask_HW_arrlo or null, `flags` 0 or RASK_ARR_F_VIEW. Returns 0, or
 * negative (out untouched) for a null pointer, an unknown element type, a
 * dimension count out of range, a zero size, a step smaller than the element
 * size, an outer step smaller than the extent of the dimension inside it
 * (rows that would overlap), a span beyond PTRDIFF_MAX bytes, another
 * allocator or unknown flags. */
RASK_API int64_t RaskARRPARMS(rask_arrparms_t* out, uint32_t elemtype, uint32_t ndims, const uint32_t* sizes,
                              const uint32_t* steps, const rask_arrlo* allocator, uint32_t flags);

/* Makes `out` an array over `data` with `parms`. The memory stays the
 * caller's and must outlive the array; nothing needs to be freed. Returns 0,
 * or negative (out untouched) for a null pointer or parameters RaskARRPARMS
 * would refuse. */
RASK_API int64_t RaskARRAYinit(rask_Array_t* out, void* data, const rask_arrparms_t* parms);

/* Makes `out` the view of region `roi` (inclusive corners, in elements of
 * the two dimensions {y, x}) of the 2-D array `in`: same memory, same steps,
 * no copy; valid while `in`'s memory is. Returns 0, or negative (out
 * untouched) when a pointer is null, `in` is not 2-D, or `roi` is empty or not
 * wholly inside `in`. */
RASK_API int64_t RaskARRAYsliceroi(rask_Array_t* out, const rask_Array_t* in, const rask_rect* roi);

/* Logger of the library's recognisers (opaque). */
typedef struct rask_logger rask_logger;

/* The library's logger that writes to stderr; its value is passed to
 * MmrOpen and SbrOpen (or null, for a recogniser that stays silent). A
 * recogniser writes one line per failed analysis through it. */
RASK_API extern const rask_logger* const _G_Rask_stderr_logger;

#ifdef __cplusplus
}
#endif

#endif
