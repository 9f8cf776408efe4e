// Layout of the records the plug-ins exchange with the recognition library.
// The plug-ins and the library are built apart and meet only through these
// bytes, so every offset and size they rely on is pinned here.
#include "rask/array.h"
#include "rask/dnnconf.h"
#include "rask/iso3166.h"
#include "rask/kov.h"
#include "rask/mmr.h"
#include "rask/murlib.h"
#include "rask/obel.h"
#include "rask/sbr.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Runtime.
static_assert(sizeof(obel_error) == 32);
// Moving a field changes its offset and stops the build here, before any plug-in reads the wrong
// bytes.
static_assert(offsetof(obel_error, capacity) == 16);
static_assert(offsetof(obel_error, text) == 24);
static_assert(sizeof(obel_opdesc) == 8);
static_assert(offsetof(obel_opdesc, method_tag) == 0 && offsetof(obel_opdesc, method) == 2 &&
              offsetof(obel_opdesc, iface_tag) == 4 && offsetof(obel_opdesc, iface) == 6);
// Pins the loader's exact signature, so a changed parameter type or order fails to compile here.
static_assert(std::is_same_v<decltype(&ObelMldLoad),
                             int64_t (*)(const char*, const char* const*, uint32_t, uint32_t, obel_error*)>);

// Module listing: three machine words, count second, names third.
static_assert(sizeof(murlib_strlst) == 3 * sizeof(void*));
// Written in machine words rather than fixed numbers; on a 64-bit build, count sits at 8 and names
// at 16.
static_assert(offsetof(murlib_strlst, count) == sizeof(void*));
static_assert(offsetof(murlib_strlst, names) == 2 * sizeof(void*));

// Plate recogniser open parameters.
static_assert(sizeof(kovprinc_open_params) == 424);
// The size macro handed across must equal the struct's real size, 424 bytes.
static_assert(KOVPRINC_OPEN_PARAMS_SIZE == sizeof(kovprinc_open_params));
// Each field named setting_ plus a hex number sits at that same offset.
static_assert(offsetof(kovprinc_open_params, setting_18) == 0x18);
static_assert(offsetof(kovprinc_open_params, setting_1c) == 0x1C);
static_assert(offsetof(kovprinc_open_params, roi) == 0x28);
static_assert(offsetof(kovprinc_open_params, roi) + 3 * sizeof(int32_t) == 0x34);
static_assert(offsetof(kovprinc_open_params, setting_168) == 0x168);
static_assert(offsetof(kovprinc_open_params, plate_width_max) == 0x16C);
static_assert(offsetof(kovprinc_open_params, plate_width_min) == 0x170);
static_assert(offsetof(kovprinc_open_params, validity_min) == 0x178);
static_assert(offsetof(kovprinc_open_params, setting_1a0) == 0x1A0);
static_assert(offsetof(kovprinc_open_params, log_settings) == 0x1A4);
// The setting constants are pinned by value as well as by position.
static_assert(KOVPRINC_SETTING_18 == 13 && KOVPRINC_SETTING_1C == 40 && KOVPRINC_SETTING_168 == 1 &&
              KOVPRINC_SETTING_1A0 == 1);

// Parameter identifiers.
static_assert(SETKOVI == 5 && RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE == 49 && PLATE_STAR_MAX == 52 &&
              VPLATE_EXTRA_ANGLE_ANALYSE == 55 && PLATE_IMAGE_SCALE_FACTOR == 58 && PLATE_PRECISE_ANALYSE == 63 &&
              IMAGE_AZONE_MASK == 111);
// These identifiers are plain integers shared across the boundary, so renumbering any of them
// breaks this check rather than changing meaning unnoticed.
static_assert(DYNAMIC_OUTPUT_FRAMECOUNT == 305 && DYNAMIC_OUTPUT_TIMEOUT == 306 && DYNAMIC_OUTPUT_PERIOD == 307 &&
              DYNAMIC_WITH_DUPLICATE == 308 && DYNAMIC_DURATION_WITHOUT_ACCESS == 309 &&
              DYNAMIC_COMPARABLE_TIME_MAX == 310);
static_assert(DYNAMIC_RINIT_CALLBACK == 331 && DYNAMIC_RFINI_CALLBACK == 332 &&
              DYNAMIC_SUPERPOSITION_CALLBACK == 334 && DYNAMIC_BESTFRAME_CALLBACK == 335);

// Operation numbers.
static_assert(OBEL_IFACE_OBJECT == 0x3EE && OBEL_M_RELEASE == 6);
// Interface and method numbers go into operation descriptors.
// OperationDescriptorIsTaggedMethodThenInterface below checks that encoding with RASKPRINC_IFACE
// and RASKPRINC_M_PROCESS.
static_assert(RASKPRINC_IFACE == 0x5DD && RASKPRINC_M_SETPARAM == 5 && RASKPRINC_M_APPLYPARAM == 6 &&
              RASKPRINC_M_PROCESS == 7 && RASKPRINC_M_FLUSH == 9 && RASKPRINC_M_SETSTRPARAM == 13);
static_assert(RASKENS_IFACE == 0x5DE && RASKENS_M_COUNT == 4 && RASKENS_M_GET == 9);
static_assert(RASKRES_IFACE == 0x5DF && RASKRES_M_FETCHINFO == 6);

// User-data context: five pointer-size fields.
static_assert(sizeof(rask_ucontext) == 5 * sizeof(void*));
// The offsets are fixed numbers, 0 to 32 in steps of 8. Together with the size check above, a
// build with 4-byte pointers fails here.
static_assert(offsetof(rask_ucontext, duplicate) == 0 && offsetof(rask_ucontext, retain) == 8 &&
              offsetof(rask_ucontext, release) == 16 && offsetof(rask_ucontext, reserved) == 24 &&
              offsetof(rask_ucontext, udata) == 32);

// Frame record.
static_assert(offsetof(rask_frame_rec, kind) == 0);
static_assert(offsetof(rask_frame_rec, frame_no) == 12);
static_assert(offsetof(rask_frame_rec, ts) == 16);

// Result information record.
static_assert(sizeof(wchar_t) == 4);
// A build where wchar_t is not 4 bytes stops here.
static_assert(sizeof(rask_char_info) == 36);
static_assert(offsetof(rask_result_info, kind) == 0x000);
static_assert(offsetof(rask_result_info, spec) == 0x008);
static_assert(offsetof(rask_result_info, spec.text) == 0x010);
static_assert(offsetof(rask_result_info, spec.confidence) == 0x0AC);
static_assert(offsetof(rask_result_info, spec.template_code) == 0x0C4);
static_assert(offsetof(rask_result_info, spec.char_count) == 0x0D0);
static_assert(offsetof(rask_result_info, spec.chars) == 0x0EC);
// The char array must end at or before spec.vehicle, 0xEE8, so raising RASK_RESULT_CHARS_MAX
// cannot overlap the vehicle field.
static_assert(offsetof(rask_result_info, spec.chars) + RASK_RESULT_CHARS_MAX * sizeof(rask_char_info) <= 0xEE8);
static_assert(offsetof(rask_result_info, spec.vehicle) == 0xEE8);
static_assert(offsetof(rask_result_info, spec.quad) == 0xF08);
static_assert(offsetof(rask_result_info, spec.quad) + 7 * sizeof(double) == 0xF40);
static_assert(offsetof(rask_result_info, spec.track_id) == 0xF60);
static_assert(offsetof(rask_result_info, spec.flags) == 0xF68);
static_assert(offsetof(rask_result_info, spec.udata) == 0xF98);
static_assert(offsetof(rask_result_info, spec.best_ts) == 0xFA8);
static_assert(offsetof(rask_result_info, spec.best_frame_no) == 0xFC8);
// The whole record is exactly 0x1000 bytes, which pins the tail after best_frame_no as well.
static_assert(sizeof(rask_result_info) == 0x1000);
// RASK_RESULT_F_IGNORE is two bits, 4 and 8, not one.
static_assert(RASK_RESULT_INFO_KIND == 4 && RASK_RESULT_F_ENDED == 2 && RASK_RESULT_F_IGNORE == (4 | 8));

// Geometry, arrays and the make/model and seat-belt records.
static_assert(sizeof(rask_rect) == 16 && offsetof(rask_rect, top) == 4 && offsetof(rask_rect, right) == 8 &&
              offsetof(rask_rect, bottom) == 12);
static_assert(sizeof(rask_size) == 8 && offsetof(rask_size, height) == 4);
// 24 bytes: a 16-byte rask_rect, then status at 16 and confidence at 20, the fields ReadSeat
// fills.
static_assert(sizeof(rask_sbr_seat_t) == 24 && offsetof(rask_sbr_seat_t, status) == 16 &&
              offsetof(rask_sbr_seat_t, confidence) == 20);
static_assert(sizeof(rask_clahe_grid) == 8 && offsetof(rask_clahe_grid, grid_h) == 4);
// confidence follows a pointer-size text field, so its offset depends on the word size.
static_assert(offsetof(rask_mmr_attr, text) == 0 && offsetof(rask_mmr_attr, confidence) == sizeof(void*));
static_assert(offsetof(rask_arrparms_t, sizes) == 8 && offsetof(rask_arrparms_t, steps) == 24);
static_assert(RaskELEMTYPE_U8 == 0 && RASK_ARR_F_VIEW == 1);
// The exported array table and stderr logger must be const pointers to const data.
static_assert(std::is_same_v<decltype(_G_Rask_HW_arrlo), const rask_arrlo* const>);
static_assert(std::is_same_v<decltype(_G_Rask_stderr_logger), const rask_logger* const>);

// Device record: 20 bytes, three 32-bit fields, the mode nibble at byte 12,
// the constant 1 at byte 16.
static_assert(sizeof(rask_dnnconf_t) == 20);
// reserved starts at 13, leaving byte 12 to the mode bits the test below reads.
static_assert(offsetof(rask_dnnconf_t, dev_order) == 4 && offsetof(rask_dnnconf_t, caps_count) == 8 &&
              offsetof(rask_dnnconf_t, reserved) == 13 && offsetof(rask_dnnconf_t, enabled) == 16);

// Reads byte 12 through memcpy rather than through the bit-fields, so the test sees the bits
// actually stored, whatever order the compiler gives bit-fields; the mask keeps the low four bits.
uint8_t ModeByte(const rask_dnnconf_t& conf)
{
    uint8_t bytes[sizeof conf];
    std::memcpy(bytes, &conf, sizeof conf);
    return bytes[12] & 0x0F;
}

TEST(RaskContract, DeviceModeFieldsShareTheLowNibbleOfByte12)
{
    struct mode_case {
        unsigned fp16;
        unsigned int8;
        uint8_t nibble;
    };
    // Each row pairs the two mode settings with the nibble they must leave in byte 12.
    const mode_case cases[] = {
        {RaskDNN_MODE_DEFAULT, RaskDNN_MODE_DEFAULT, 0xF}, // no flag configured
        {RaskDNN_MODE_ON, RaskDNN_MODE_DEFAULT, 0xD},      // "RaskF_DNN_FP16"
        {RaskDNN_MODE_DEFAULT, RaskDNN_MODE_ON, 0x7},      // "RaskF_DNN_INT8"
        {RaskDNN_MODE_ON, RaskDNN_MODE_ON, 0x5},           // both
    };
    for (const auto& c : cases) {
        rask_dnnconf_t conf{};
        // Only the two low bits of each mode value are stored.
        conf.fp16 = c.fp16 & 3u;
        conf.int8 = c.int8 & 3u;
        EXPECT_EQ(ModeByte(conf), c.nibble) << c.fp16 << "/" << c.int8;
    }
}

TEST(RaskContract, OperationDescriptorIsTaggedMethodThenInterface)
{
    // Builds the process operation's descriptor and reads it back as four 16-bit words, matching
    // the offsets 0, 2, 4 and 6 asserted above.
    const obel_opdesc desc = OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_PROCESS);
    uint16_t words[4];
    std::memcpy(words, &desc, sizeof words);
    // Words 0 and 2 hold the tags OBEL_OPDESC writes. Word 1 is RASKPRINC_M_PROCESS (7) and word 3
    // is RASKPRINC_IFACE (0x5DD), both pinned above.
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 7);
    EXPECT_EQ(words[2], 3);
    EXPECT_EQ(words[3], 0x5DD);
}

} // namespace
