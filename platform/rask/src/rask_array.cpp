// Array parameters, arrays over a caller's memory and views of a region
// (rask/array.h): RaskELEMTYPEsizeof, RaskARRPARMS, RaskARRAYinit,
// RaskARRAYsliceroi and the library's allocator object.
//
// No call here allocates or keeps anything: an array is a record the caller
// owns that points at memory the caller owns. A view of a region is the same
// memory with the region's sizes, so writing through it (the in-place
// contrast equalisation) changes the plane it was cut from.
//
// Fault points: each call's own name.
#include "array_check.h"
#include "error_text.h"
#include "fault_points.h"

#include <cstring>

// The library's allocator object. Arrays here only ever view caller memory,
// so the allocator is a token the parameters are checked against.
struct rask_arrlo {
    const char* name;
};

namespace {

using namespace rask_internal;

constexpr rask_arrlo kHwAllocator{"hw"};

struct element_type {
    uint32_t code;
    uint32_t size;
};

constexpr element_type kElementTypes[] = {
    {RaskELEMTYPE_U8, 1},
};

uint32_t ElementSize(uint32_t code) noexcept
{
    for (const element_type& t : kElementTypes) {
        if (t.code == code)
            return t.size;
    }
    return 0;
}

// The failed-call result of the array calls, which have no error record.
constexpr int64_t Refused(error_code code) noexcept
{
    return -static_cast<int64_t>(code);
}

} // namespace

extern "C" {

const rask_arrlo* const _G_Rask_HW_arrlo = &kHwAllocator;

} // extern "C"

namespace rask_internal {

const char* CheckArrayParms(const rask_arrparms_t& p) noexcept
{
    const uint32_t element = ElementSize(p.elemtype);
    if (element == 0)
        return "unknown element type";
    if (p.ndims == 0 || p.ndims > RASK_ARRAY_DIMS_MAX)
        return "dimension count outside 1..4";
    if (p.allocator != nullptr && p.allocator != _G_Rask_HW_arrlo)
        return "not the library's allocator";
    if ((p.flags & ~RASK_ARR_F_VIEW) != 0)
        return "unknown flags";
    // Walk from the innermost dimension out: each step must clear the whole
    // extent of the dimension inside it, so no two elements share bytes.
    unsigned __int128 inner = element;
    for (uint32_t i = p.ndims; i-- > 0;) {
        if (p.sizes[i] == 0)
            return "a size is 0";
        if (p.steps[i] < element)
            return "a step is smaller than the element size";
        if (p.steps[i] < inner)
            return "a step is smaller than the extent inside it (overlapping rows)";
        inner = static_cast<unsigned __int128>(p.steps[i]) * (p.sizes[i] - 1) + inner;
        if (inner > static_cast<unsigned __int128>(PTRDIFF_MAX))
            return "the array spans more than PTRDIFF_MAX bytes";
    }
    return nullptr;
}

const char* ReadPlane(const rask_Array_t* array, plane_view& out) noexcept
{
    if (array == nullptr)
        return "null array";
    if (array->data == nullptr)
        return "array without data";
    const rask_arrparms_t& p = array->parms;
    if (p.ndims != 2)
        return "not a 2-D array";
    if (p.elemtype != RaskELEMTYPE_U8)
        return "not an array of bytes";
    if (const char* why = CheckArrayParms(p))
        return why;
    if (p.steps[1] != 1)
        return "the bytes of a row are not contiguous";
    out.data = array->data;
    out.height = p.sizes[0];
    out.width = p.sizes[1];
    out.stride = p.steps[0];
    return nullptr;
}

} // namespace rask_internal

extern "C" {

RASK_API uint32_t RaskELEMTYPEsizeof(uint32_t elemtype)
{
    if (ShouldFail("RaskELEMTYPEsizeof"))
        return 0;
    return ElementSize(elemtype);
}

RASK_API int64_t RaskARRPARMS(rask_arrparms_t* out, uint32_t elemtype, uint32_t ndims, const uint32_t* sizes,
                              const uint32_t* steps, const rask_arrlo* allocator, uint32_t flags)
{
    if (out == nullptr || sizes == nullptr || steps == nullptr)
        return Refused(kErrInvalidArgument);
    if (ShouldFail("RaskARRPARMS"))
        return Refused(kErrInjected);
    if (ndims == 0 || ndims > RASK_ARRAY_DIMS_MAX)
        return Refused(kErrRefused);
    rask_arrparms_t parms{};
    parms.elemtype = elemtype;
    parms.ndims = ndims;
    std::memcpy(parms.sizes, sizes, ndims * sizeof *sizes);
    std::memcpy(parms.steps, steps, ndims * sizeof *steps);
    parms.allocator = allocator;
    parms.flags = flags;
    if (CheckArrayParms(parms) != nullptr)
        return Refused(kErrRefused);
    *out = parms;
    return 0;
}

RASK_API int64_t RaskARRAYinit(rask_Array_t* out, void* data, const rask_arrparms_t* parms)
{
    if (out == nullptr || data == nullptr || parms == nullptr)
        return Refused(kErrInvalidArgument);
    if (ShouldFail("RaskARRAYinit"))
        return Refused(kErrInjected);
    if (CheckArrayParms(*parms) != nullptr)
        return Refused(kErrRefused);
    out->data = static_cast<uint8_t*>(data);
    out->parms = *parms;
    return 0;
}

RASK_API int64_t RaskARRAYsliceroi(rask_Array_t* out, const rask_Array_t* in, const rask_rect* roi)
{
    if (out == nullptr || in == nullptr || roi == nullptr || in->data == nullptr)
        return Refused(kErrInvalidArgument);
    if (ShouldFail("RaskARRAYsliceroi"))
        return Refused(kErrInjected);
    const rask_arrparms_t& p = in->parms;
    if (p.ndims != 2 || CheckArrayParms(p) != nullptr)
        return Refused(kErrInvalidArgument);
    const int64_t height = p.sizes[0];
    const int64_t width = p.sizes[1];
    if (roi->left < 0 || roi->top < 0 || roi->right < roi->left || roi->bottom < roi->top ||
        roi->right >= width || roi->bottom >= height)
        return Refused(kErrRefused);

    // Built aside first: `out` may be `in`.
    rask_Array_t view{};
    view.parms = p;
    view.parms.sizes[0] = static_cast<uint32_t>(roi->bottom - roi->top + 1);
    view.parms.sizes[1] = static_cast<uint32_t>(roi->right - roi->left + 1);
    view.parms.flags |= RASK_ARR_F_VIEW;
    view.data = in->data + static_cast<size_t>(roi->top) * p.steps[0] + static_cast<size_t>(roi->left) * p.steps[1];
    *out = view;
    return 0;
}

} // extern "C"
