/* Control of the recognition library stand-in, for tests, benchmarks and the
 * host stand-in. A real recognition library has none of this; nothing in the
 * plug-ins may call it.
 *
 * It observes the library (live images, image layout, recogniser journals
 * and tracks) and steers it (making chosen calls fail, scripting what the
 * plate recogniser detects). Every function may be called from any thread. */
#ifndef RASK_RASK_CONTROL_H
#define RASK_RASK_CONTROL_H

#include <stddef.h>
#include <stdint.h>

#include "rask/kov.h"
#include "rask/rask_api.h"
#include "rask/rask_image.h"
#include "rask/sbr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- images ---- */

/* Counted images created and not yet freed. */
RASK_API int64_t RaskControlLiveImages(void);

/* Counted images created since the library was loaded. */
RASK_API uint64_t RaskControlImagesCreated(void);

typedef struct rask_image_info {
    uint64_t stride;         /* bytes between rows of the first plane */
    uint64_t capacity;       /* bytes the pixel buffer holds */
    int32_t bits_per_pixel;  /* as asked of RaskImageCreate */
    uint32_t references;     /* references held right now */
} rask_image_info;

/* Describes a counted image. Returns 0, or -1 (out untouched) when `image`
 * is null or not a counted image or `out` is null. */
RASK_API int RaskControlImageInfo(const rask_image* image, rask_image_info* out);

/* ---- fault injection ----
 *
 * A call that can fail checks a fault point named after it (for example
 * "RaskImageCreate"); an armed point makes the call fail as it would on a real
 * fault. Points are armed from the program with RaskControlFail, or from
 * outside through the environment variable RASK_FAIL, read once when the
 * library loads: a comma-separated list of point names, each failing on every
 * call ("RASK_FAIL=RaskImageCreate"). */

/* Arms the point `name`: the next `skip` checks pass, then `count` checks fail
 * (a negative `count`: every further check fails). Re-arming replaces the
 * previous setting; count 0 disarms. */
RASK_API void RaskControlFail(const char* name, int32_t skip, int32_t count);

/* Disarms every point. */
RASK_API void RaskControlClearFaults(void);

/* Checks the point `name` as the library's own calls do: 1 when this check
 * fails, else 0. For stand-in code outside this library that offers fault
 * points of its own. */
RASK_API int RaskControlCheckFault(const char* name);

/* ---- runtime objects and modules ----
 *
 * Runtime objects are recognisers, ensembles and results (rask/obel.h). A
 * pointer that is no longer live (released already, or never handed out)
 * is refused wherever it is passed back, and counted. */

/* Live objects of kind `kind` ("kov": principal plate recognisers, "mmr":
 * make/model recognisers, "sbr": seat-belt recognisers, "kovens" and
 * "kovres": plate ensembles and results), or of every kind when `kind` is
 * null. */
RASK_API int64_t RaskControlLiveObjects(const char* kind);

/* Times a pointer that was not live was passed to a lookup, an operation,
 * the release operation or ObelRls since the library was loaded. A handle
 * released twice shows up here. */
RASK_API uint64_t RaskControlStaleObjectUses(void);

/* 1 when module `name` has been loaded with ObelMldLoad, else 0. */
RASK_API int RaskControlModuleLoaded(const char* name);

/* Forgets every loaded module, as in a fresh process (a real library never
 * unloads). Recognisers already open stay open. */
RASK_API void RaskControlForgetModules(void);

/* The template code (ISO 3166 numeric country code in the top 12 bits) of
 * plate template `name`, or 0 for an unknown name. */
RASK_API uint32_t RaskControlTemplateCode(const char* name);

/* ---- plate recogniser journal ----
 *
 * Every principal plate recogniser opened with KovprincOpen_v2 gets a serial
 * number (1, 2, ... in open order) and a journal: its open record and every
 * set-parameter, text-parameter and apply call it received, in order, with
 * what the call answered, failed calls included. Journals outlive their
 * recognisers (a test can read them after the owner released the handle);
 * the library keeps those of the latest 64 recognisers. */

/* `kind` of a journal entry. */
#define RASK_PARAM_CALL_SET 1u    /* set-parameter */
#define RASK_PARAM_CALL_SETSTR 2u /* text parameter */
#define RASK_PARAM_CALL_APPLY 3u  /* RaskprincApplyparam */

#define RASK_PARAM_NAME_SIZE 48
#define RASK_PARAM_TEXT_SIZE 256

typedef struct rask_param_call {
    uint32_t kind;          /* RASK_PARAM_CALL_* */
    uint32_t id;            /* parameter id as passed; 0 for apply */
    uint64_t value;         /* set: the 64-bit value as passed; text: the count */
    double scale[2];        /* PLATE_IMAGE_SCALE_FACTOR: the pair read, else 0 */
    uint64_t mask_width;    /* IMAGE_AZONE_MASK: the image read, else 0 */
    uint64_t mask_height;
    uint64_t mask_searched; /* IMAGE_AZONE_MASK: pixels that are not 0 */
    int64_t result;         /* what the call returned: 0, or negative */
    char name[RASK_PARAM_NAME_SIZE]; /* "PLATE_STAR_MAX", "SETKOVI", "RaskprincApplyparam";
                                        "#<id>" for an unknown id */
    char text[RASK_PARAM_TEXT_SIZE]; /* text parameter: the text (cut to fit), else "" */
    /* The call in one line, for comparing whole sequences:
     *   "PLATE_STAR_MAX=1", "PLATE_IMAGE_SCALE_FACTOR=(2,2)",
     *   "IMAGE_AZONE_MASK=<640x360>", "DYNAMIC_RINIT_CALLBACK=<fn>",
     *   "SETKOVI=<ru de>" (followed by
     *   " (count:2)" when the count is not 1), "RaskprincApplyparam",
     *   "#999=5" for an unknown id;
     * a null pointer value (scale, mask, callback) shows as "=null"; a failed
     * call ends in " -> fail". */
    char line[RASK_PARAM_TEXT_SIZE];
} rask_param_call;

/* Serial number of the latest recogniser opened, 0 when none was. */
RASK_API uint64_t RaskControlPlateOpens(void);

/* Copies the open record of recogniser `serial` (0: the latest) into `out`.
 * Returns 0, or -1 when that journal is not kept or `out` is null. */
RASK_API int RaskControlPlateOpenParams(uint64_t serial, kovprinc_open_params* out);

/* Copies up to `capacity` entries of the journal of recogniser `serial` (0:
 * the latest) into `calls`, oldest first, and returns how many entries the
 * journal holds (which may exceed `capacity`); -1 when that journal is not
 * kept. `calls` may be null when `capacity` is 0. */
RASK_API int64_t RaskControlPlateParamCalls(uint64_t serial, rask_param_call* calls, size_t capacity);

/* Reads the applied value of integer, flag or callback parameter `id` (a
 * callback as its address) of the live recogniser `recogniser`: what its
 * processing runs on. Returns 0, or -1 when `recogniser` is not a live plate
 * recogniser, its parameters were never applied, `id` is not such a
 * parameter or `value` is null. */
RASK_API int RaskControlPlateApplied(obel_object_s* recogniser, uint32_t id, uint64_t* value);

/* ---- scripted detections ----
 *
 * The plate recogniser's detections come from a script: single plates at
 * exact time-stamps, and vehicles that drive a plate along a straight line
 * over a span of time. The plates of an image are those scripted for its
 * time-stamp plus every vehicle under way then; the recogniser then filters
 * them (processing region, area mask, plate widths, validity) and tracks
 * them. One script serves every recogniser of the process; each image reads
 * the script as it is at that moment.
 *
 * Script time is the image's time-stamp (absolute clock, the default), or
 * the time since the first image that recogniser processed (relative clock,
 * for sources whose time-stamps come from the wall clock).
 *
 * The script can also be given as a file of JSON Lines (platform/rask/
 * README.md, "Detection scripts"), loaded with RaskControlScriptLoad or named
 * in the environment variable RASK_SCRIPT. The variable is read at the first
 * KovprincOpen_v2 of the process, unless a program has set the script through
 * the calls below before; while the file cannot be loaded, every open fails
 * with the reason ("RASK_SCRIPT: <path>:<line>: <reason>").
 *
 * Texts are UTF-8, 1..15 characters, without control characters. Refused
 * entries leave the script as it was and put the reason in `error` (which may
 * be null). */

#define RASK_SCRIPT_CLOCK_ABSOLUTE 0u
#define RASK_SCRIPT_CLOCK_RELATIVE 1u

/* What the script says about a plate's vehicle beyond the plate: the make,
 * model and class the make/model recogniser reads, and the windscreen and
 * front seats the seat-belt recogniser finds, in a region cut around the
 * vehicle (platform/rask/README.md, "Vehicle keys"). */
typedef struct rask_script_attr {
    const char* text; /* null: not recognised; else 1..64 bytes without control characters */
    float confidence; /* 0..1 */
} rask_script_attr;

typedef struct rask_script_attributes {
    rask_script_attr make;
    rask_script_attr model;
    rask_script_attr vehicle_class;
    int32_t windscreen;    /* 1: found, with the two seats below; 0: not found */
    rask_sbr_seat_t left;  /* the driver's seat: rectangle relative to the region (0..32767, not
                              empty), status 0..2, confidence 0..1 */
    rask_sbr_seat_t right; /* the passenger's seat */
} rask_script_attributes;

/* A plate seen in one image. */
typedef struct rask_script_plate {
    const char* text;          /* what is read */
    double quad[8];            /* corners x0, y0 (top left), x1, y1 (top right), x2, y2
                                  (bottom right), x3, y3 (bottom left); within -32767..32767 */
    int32_t vehicle[4];        /* vehicle left, top, right, bottom; all 0: none */
    float confidence;          /* 0..1 for every character, when `confidences` is null */
    const float* confidences;  /* one 0..1 value per character, or null */
    uint32_t template_code;    /* RaskControlTemplateCode, or 0 */
    const rask_script_attributes* attributes; /* the vehicle beyond the plate (copied), or null */
} rask_script_plate;

/* A vehicle driving a plate from `start` to `end` (the plate's centre) from
 * script time `from_ts` on, at `speed` pixels per second or, with speed 0,
 * in `duration` microseconds; the plate is seen in every image from from_ts
 * to the arrival, both included. Its width changes evenly from width[0] to
 * width[1] (0: as width[0]), its height is the width times `aspect` (0:
 * 0.22), and the vehicle rectangle follows it (3.5 plate widths wide, from
 * 2.5 plate widths above the plate's centre to half a width below). */
typedef struct rask_script_vehicle {
    const char* text;
    uint64_t from_ts;
    double start[2];
    double end[2];
    double speed;
    uint64_t duration;
    double width[2];
    double aspect;
    float confidence;
    const float* confidences;
    uint32_t template_code;
    const rask_script_attributes* attributes; /* the vehicle beyond the plate (copied), or null */
} rask_script_vehicle;

/* Empties the script (the clock goes back to absolute). */
RASK_API void RaskControlScriptClear(void);

/* Adds a plate at script time `ts`. Returns 0, or -1 when refused. */
RASK_API int RaskControlScriptAdd(uint64_t ts, const rask_script_plate* plate, obel_error* error);

/* Adds a vehicle. Returns 0, or -1 when refused. */
RASK_API int RaskControlScriptAddVehicle(const rask_script_vehicle* vehicle, obel_error* error);

/* Sets the script's clock: RASK_SCRIPT_CLOCK_*. Returns 0, or -1 for another
 * value. */
RASK_API int RaskControlScriptSetClock(uint32_t clock);

/* Replaces the script with the JSON Lines file `path` (at most 16 MiB).
 * Returns 0, or -1 with "<path>:<line>: <reason>" (or why the file cannot be
 * read) in `error`; the script is then unchanged. */
RASK_API int RaskControlScriptLoad(const char* path, obel_error* error);

/* As RaskControlScriptLoad, from a text in memory (named "<text>" in
 * messages). */
RASK_API int RaskControlScriptLoadText(const char* text, obel_error* error);

/* ---- vehicles in images ----
 *
 * The make/model and seat-belt recognisers are handed only a region of a
 * frame. The scripted backend finds the vehicle it shows from the image the
 * region points into: processing a counted image with a plate recogniser
 * records every plate the script showed there, and the region's vehicle is
 * the recorded plate wholly inside it whose vehicle rectangle
 * (RaskVehicleRectFromPlate) overlaps the region most. A region of an
 * image without records, or without a plate inside, shows no vehicle.
 * RaskCLAHE from a region of such an image into other memory makes that
 * memory a copy of the region: regions of the copy are read as the same
 * places of the image, until the image is freed or the memory is written by
 * another equalisation. */

/* Records on the counted image `image` the plates the script shows at
 * script time `ts`, as processing the image with a plate recogniser would
 * (for tests of a recogniser fed without a plate recogniser). Returns the
 * number of plates recorded, or -1 with a text in `error` when `image` is
 * not a counted image. */
RASK_API int64_t RaskControlScriptMarkImage(const rask_image* image, uint64_t ts, obel_error* error);

/* Counted images that hold such records right now (records end with their
 * image). */
RASK_API int64_t RaskControlSightedImages(void);

/* Memory ranges noted right now as equalised copies of regions of such
 * images (they end with their image). */
RASK_API int64_t RaskControlDerivedPlanes(void);

/* ---- tracking ---- */

/* Tracks the live plate recogniser `recogniser` holds open right now, or -1
 * when it is not a live plate recogniser. */
RASK_API int64_t RaskControlPlateOpenTracks(obel_object_s* recogniser);

/* Result records filled by RaskresFetchinfo and not yet given back with
 * RaskResultInfoDestroy, over the whole process. */
RASK_API int64_t RaskControlResultInfosHeld(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <string>
#include <vector>

/* The `line` of every journal entry of recogniser `serial` (0: the latest),
 * oldest first; empty when that journal is not kept. */
inline std::vector<std::string> RaskControlPlateParamLines(uint64_t serial = 0)
{
    std::vector<std::string> lines;
    const int64_t count = RaskControlPlateParamCalls(serial, nullptr, 0);
    if (count <= 0)
        return lines;
    std::vector<rask_param_call> calls(static_cast<size_t>(count));
    const int64_t copied = RaskControlPlateParamCalls(serial, calls.data(), calls.size());
    for (int64_t i = 0; i < copied && i < count; ++i)
        lines.emplace_back(calls[static_cast<size_t>(i)].line);
    return lines;
}

#endif

#endif
