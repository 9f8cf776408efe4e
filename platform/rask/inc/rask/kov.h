/* The principal plate recogniser of the recognition library ("kov").
 *
 * An ANPR engine loads module "kov" and the modules of its plate template
 * families (rask/obel.h, rask/murlib.h), opens one recogniser with
 * KovprincOpen_v2, sets its parameters one by one (the tracking callbacks
 * among them), applies them, and then hands it one image at a time. The
 * recogniser finds, reads and tracks plates; after each image it answers an
 * ensemble of its current results, one per track, which the engine walks
 * and then releases. Flushing ends every open track.
 *
 * Every operation below is reached through ObelLookupoporstub (rask/obel.h)
 * with OBEL_OPDESC(interface, method), one lookup per call, and called with
 * the binding and the error record first.
 *
 * User data. With each image the engine passes a rask_ucontext: its own
 * user data for the image and the three functions that duplicate, retain and
 * release user data. The recogniser gives every new per-image result its own
 * user data through `duplicate` (and then calls the init callback for it),
 * keeps user data alive with `retain`/`release` as long as it keeps the
 * result, and hands the user data back in each result record (offset 0xF98).
 *
 * Tracking callbacks (set as parameters) are called during process and
 * flush, on the calling thread, in this coherent order: a new per-image result
 * gets its user data (duplicate) and the init callback; merging it into an
 * open track is a superposition (a = the track that stays, b = the result
 * merged into it); a better sighting is a best-frame call (a takes b's frame);
 * a track not seen for DYNAMIC_DURATION_WITHOUT_ACCESS microseconds ends: its
 * result carries RASK_RESULT_F_ENDED in the next ensemble, and the fini
 * callback follows before its user data is released.
 *
 * Threads: a recogniser is used by one thread at a time (its unit's worker,
 * or the thread that creates the unit); callbacks and user-data functions run
 * on that thread, inside process and flush. */
#ifndef RASK_KOV_H
#define RASK_KOV_H

#include <stddef.h>
#include <stdint.h>

#include "rask/obel.h"
#include "rask/rask_api.h"
#include "rask/rask_image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- opening ---- */

/* Open parameters: 424 bytes, zeroed by the caller before the fields below
 * are set; every other byte stays 0. All fields are unsigned 32-bit unless
 * said otherwise. The four constant settings and their meanings are this
 * library's. */
typedef struct kovprinc_open_params {
    uint8_t reserved0[0x18];
    uint32_t setting_18;      /* 0x018: KOVPRINC_SETTING_18 */
    uint32_t setting_1c;      /* 0x01C: KOVPRINC_SETTING_1C */
    uint8_t reserved1[0x08];
    int32_t roi[4];           /* 0x028: processing region x0, y0, x1, y1, inclusive
                                 (the mask's include rectangle, signed) */
    uint8_t reserved2[0x130];
    uint32_t setting_168;     /* 0x168: KOVPRINC_SETTING_168 */
    uint32_t plate_width_max; /* 0x16C: largest plate width in pixels */
    uint32_t plate_width_min; /* 0x170: smallest plate width in pixels */
    uint32_t reserved3;
    uint32_t validity_min;    /* 0x178: lowest confidence worth reading, 0..100 */
    uint8_t reserved4[0x24];
    uint32_t setting_1a0;     /* 0x1A0: KOVPRINC_SETTING_1A0 */
    uint32_t log_settings;    /* 0x1A4: 1 writes debug output under /var/tmp/kov2/debug/ */
} kovprinc_open_params;

#define KOVPRINC_OPEN_PARAMS_SIZE 424u
#define KOVPRINC_OPEN_PARAMS_VERSION 2u
#define KOVPRINC_SETTING_18 13u
#define KOVPRINC_SETTING_1C 40u
#define KOVPRINC_SETTING_168 1u
#define KOVPRINC_SETTING_1A0 1u

/* Opens a principal plate recogniser. `context` and `flags` are reserved:
 * pass 0. The third and fourth arguments (chosen here) name the record:
 * KOVPRINC_OPEN_PARAMS_SIZE and KOVPRINC_OPEN_PARAMS_VERSION. `params` is
 * read during the call only. Returns the recogniser, ended by its owner with
 * the release operation (rask/obel.h), or null with a text in `error` when
 * module "kov" is not loaded or the parameters are refused. */
RASK_API obel_object_s* KovprincOpen_v2(void* context, uint64_t flags, uint32_t params_size,
                                        uint32_t params_version, const kovprinc_open_params* params,
                                        obel_error* error);

/* ---- parameters ---- */

/* Parameter identifiers of the set-parameter operation (and SETKOVI of the
 * text-parameter operation). The names are the ones the engine logs. Integer
 * and flag values travel zero-extended in the 64-bit value; pointer values
 * point at the caller's objects, which the recogniser reads (and copies what
 * it keeps) during the call only. */
enum rask_kov_param {
    SETKOVI = 5,                                  /* text: the template list, count 1 */
    RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE = 49,  /* 0 or 1 */
    PLATE_STAR_MAX = 52,                          /* unread characters allowed */
    VPLATE_EXTRA_ANGLE_ANALYSE = 55,              /* 0 or 1 */
    PLATE_IMAGE_SCALE_FACTOR = 58,                /* pointer to two doubles (x, y scale) */
    PLATE_PRECISE_ANALYSE = 63,                   /* 0 or 1 */
    IMAGE_AZONE_MASK = 111,                       /* pointer to a rask_image: 255 searched, 0 not */
    DYNAMIC_OUTPUT_FRAMECOUNT = 305,
    DYNAMIC_OUTPUT_TIMEOUT = 306,
    DYNAMIC_OUTPUT_PERIOD = 307,
    DYNAMIC_WITH_DUPLICATE = 308,                 /* 1: duplicate user data per result */
    DYNAMIC_DURATION_WITHOUT_ACCESS = 309,        /* microseconds unseen before a track ends */
    DYNAMIC_COMPARABLE_TIME_MAX = 310,
    DYNAMIC_RINIT_CALLBACK = 331,                 /* rask_dynamic_rinit_fn */
    DYNAMIC_RFINI_CALLBACK = 332,                 /* rask_dynamic_rfini_fn */
    DYNAMIC_SUPERPOSITION_CALLBACK = 334,         /* rask_dynamic_superposition_fn */
    DYNAMIC_BESTFRAME_CALLBACK = 335              /* rask_dynamic_bestframe_fn */
};

/* Operations of the recogniser (interface 0x5DD). */
#define RASKPRINC_IFACE 0x5DD
#define RASKPRINC_M_SETPARAM 5
#define RASKPRINC_M_APPLYPARAM 6
#define RASKPRINC_M_PROCESS 7
#define RASKPRINC_M_FLUSH 9
#define RASKPRINC_M_SETSTRPARAM 13

/* Sets parameter `id` to `value`. Negative with a text in `error` for an
 * unknown id or a refused value. Takes effect with RaskprincApplyparam. */
typedef int64_t (*RaskprincSetparam_fn)(obel_binding* binding, obel_error* error, uint32_t id, uint64_t value);

/* Sets text parameter `id` (SETKOVI) to `count` texts starting at `text`
 * (the engine passes one). Negative with a text in `error` when refused, for
 * example a template whose module is not loaded. */
typedef int64_t (*RaskprincSetstrparam_fn)(obel_binding* binding, obel_error* error, uint32_t id, const char* text,
                                           uint32_t count);

/* Applies the parameters set so far. Negative with a text in `error` when
 * they do not fit together. */
typedef int64_t (*RaskprincApplyparam_fn)(obel_binding* binding, obel_error* error);

/* ---- processing ---- */

/* The duplicate, retain and release functions of user data. */
struct rask_ucontext;
/* Copies the five fields of `src` into `dst`, then may give `dst` user data
 * of its own. Returns 0. */
typedef int64_t (*rask_ud_duplicate_fn)(const struct rask_ucontext* src, struct rask_ucontext* dst,
                                        obel_error* error);
/* Adds one reference; returns the new count. */
typedef int64_t (*rask_ud_retain_fn)(void* udata, obel_error* error);
/* Drops one reference, freeing the user data at 0; returns the new count
 * (signed 16-bit). `flags` is reserved: the library passes 0. */
typedef int16_t (*rask_ud_release_fn)(void* udata, uint32_t flags, obel_error* error);

/* User-data context passed with each image: five pointer-size fields. The
 * recogniser copies it; the caller's copy is valid for the call only. */
typedef struct rask_ucontext {
    rask_ud_duplicate_fn duplicate;
    rask_ud_retain_fn retain;
    rask_ud_release_fn release;
    void* reserved; /* 0 */
    void* udata;
} rask_ucontext;

/* The record passed with each image. The caller sets the three fields named
 * below and nothing else; the size and the other bytes are this library's
 * (chosen here: 32 bytes, not read). */
typedef struct rask_frame_rec {
    uint32_t kind;        /* 0x00: 0 */
    uint32_t reserved0[2];
    uint32_t frame_no;    /* 0x0C: images handed to this recogniser before this one */
    uint64_t ts;          /* 0x10: the image's time-stamp, microseconds, increasing */
    uint64_t reserved1;
} rask_frame_rec;

/* Processes one image: `image` is read during the call (and retained if the
 * recogniser keeps it), `ucontext` gives the image's user data, which the
 * recogniser duplicates or retains for every result that keeps it. On return
 * the record still names the caller's user data and its own reference,
 * which the caller then drops through `release`, unless the recogniser took
 * that reference over, which it shows by clearing `udata` (this library
 * never does). The three reserved arguments are 0. On success `*ensemble`
 * receives the ensemble of current results, or null when there are none; the
 * caller releases a non-null ensemble with the release operation. Returns 0 or
 * positive, or negative with a text in `error` (no ensemble then). */
typedef int64_t (*RaskprincProcess_fn)(obel_binding* binding, obel_error* error, rask_image* image,
                                       uint64_t reserved1, uint64_t reserved2, rask_ucontext* ucontext,
                                       uint64_t reserved3, obel_object_s** ensemble, const rask_frame_rec* frame);

/* Ends every open track: `*ensemble` receives the ensemble of the results
 * that remain (the ended ones flagged RASK_RESULT_F_ENDED), or null. The
 * reserved argument is 0. Returns as RaskprincProcess_fn. */
typedef int64_t (*RaskprincFlush_fn)(obel_binding* binding, obel_error* error, uint64_t reserved,
                                     obel_object_s** ensemble);

/* ---- ensembles and results ---- */

/* Operations of an ensemble (interface 0x5DE) and of a result (0x5DF). */
#define RASKENS_IFACE 0x5DE
#define RASKENS_M_COUNT 4
#define RASKENS_M_GET 9
#define RASKRES_IFACE 0x5DF
#define RASKRES_M_FETCHINFO 6

/* Number of results in the ensemble; the error record may be null. */
typedef int64_t (*RaskensCount_fn)(obel_binding* binding, obel_error* error);

/* Copies up to `capacity` result pointers, from index `start` on, into
 * `results`, and returns how many results the ensemble holds from `start` on
 * (which may exceed `capacity`: the caller fetches again from start +
 * capacity). `limit` is -1 (no limit). Returns 0 or negative with a text in
 * `error` when nothing is left or an argument is wrong. The results belong to
 * the ensemble and are valid until it is released. */
typedef int64_t (*RaskensGet_fn)(obel_binding* binding, obel_error* error, int64_t start, int64_t limit,
                                 int64_t capacity, obel_object_s** results);

/* One character read on a plate: 36 bytes, confidence first (the rest chosen
 * here). */
typedef struct rask_char_info {
    float confidence; /* 0..1 */
    int32_t code;     /* the character, a wchar_t value */
    uint8_t reserved[28];
} rask_char_info;

#define RASK_RESULT_TEXT_LEN 16   /* wide characters, NUL included */
#define RASK_RESULT_CHARS_MAX 99  /* character records that fit before 0xEE8 */

/* The plate information of a result: the part of rask_result_info from byte
 * 8 on. Offsets in the comments are those within rask_result_info. */
typedef struct rask_plate_info_spec {
    uint8_t reserved0[0x08];
    wchar_t text[RASK_RESULT_TEXT_LEN];        /* 0x010: plate text, NUL-terminated */
    uint8_t reserved1[0x5C];
    float confidence;                          /* 0x0AC: track confidence, 0..100 */
    uint8_t reserved2[0x14];
    uint32_t template_code;                    /* 0x0C4: top 12 bits: ISO 3166 numeric code */
    uint8_t reserved3[0x08];
    uint64_t char_count;                       /* 0x0D0: records used in `chars` */
    uint8_t reserved4[0x14];
    rask_char_info chars[RASK_RESULT_CHARS_MAX]; /* 0x0EC + 36 x i */
    uint8_t reserved5[0x10];
    int32_t vehicle[4];                        /* 0xEE8: vehicle left, top, right, bottom; all 0: none */
    uint8_t reserved6[0x10];
    double quad[8];                            /* 0xF08: plate corners x0, y0, x1, y1, x2, y2, x3, y3 */
    uint8_t reserved7[0x18];
    uint64_t track_id;                         /* 0xF60 */
    uint32_t flags;                            /* 0xF68: RASK_RESULT_F_* */
    uint8_t reserved8[0x2C];
    void* udata;                               /* 0xF98: the result's user data */
    uint8_t reserved9[0x08];
    uint64_t best_ts;                          /* 0xFA8: best-frame field */
    uint8_t reserved10[0x18];
    uint32_t best_frame_no;                    /* 0xFC8: best-frame field */
    uint8_t reserved11[0x34];
} rask_plate_info_spec;

/* A result's information record, filled by RaskresFetchinfo and handed to
 * the tracking callbacks. 4096 bytes (size chosen here). */
typedef struct rask_result_info {
    uint32_t kind; /* 0x000: RASK_RESULT_INFO_KIND, set by the caller before fetching */
    uint32_t reserved;
    rask_plate_info_spec spec; /* 0x008 */
} rask_result_info;

#define RASK_RESULT_INFO_KIND 4u

/* `flags` of a result. */
#define RASK_RESULT_F_ENDED 0x2u   /* the track has ended */
#define RASK_RESULT_F_IGNORE 0xCu  /* either bit: the result is to be ignored */

/* Fills `info` (whose kind the caller set to RASK_RESULT_INFO_KIND) with the
 * result's information. Negative with a text in `error` for another kind.
 * A filled record is given back with RaskResultInfoDestroy. */
typedef int64_t (*RaskresFetchinfo_fn)(obel_binding* binding, obel_error* error, rask_result_info* info);

/* Frees what RaskresFetchinfo attached to `info`; the record's own storage
 * stays the caller's. Called once for every record fetched successfully;
 * null is ignored. */
RASK_API void RaskResultInfoDestroy(rask_result_info* info);

/* ---- tracking callbacks ----
 *
 * Registered as parameters (the function's address as the 64-bit value). The
 * user pointer is the library's (may be null) and the error record may be
 * null; both are unused by the engine. Each returns 0, or negative on a
 * failure the library logs and otherwise ignores. */

/* A new per-image result `r` got its own user data. */
typedef int64_t (*rask_dynamic_rinit_fn)(rask_result_info* r, void* user, obel_error* error);
/* Result `r` is being discarded. */
typedef int64_t (*rask_dynamic_rfini_fn)(rask_result_info* r, void* user, obel_error* error);
/* Result `b` is merged into track `a`; `b` is discarded afterwards. */
typedef int64_t (*rask_dynamic_superposition_fn)(rask_result_info* a, rask_result_info* b, void* user,
                                                 obel_error* error);
/* Result `b` shows track `a` better than its current best frame. */
typedef int64_t (*rask_dynamic_bestframe_fn)(rask_result_info* a, rask_result_info* b, void* user,
                                             obel_error* error);

#ifdef __cplusplus
}
#endif

#endif
