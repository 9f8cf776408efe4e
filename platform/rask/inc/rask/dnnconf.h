/* Inference device records, passed as an array to the make/model and
 * seat-belt recognisers' open calls (MmrOpen, SbrOpen). */
#ifndef RASK_DNNCONF_H
#define RASK_DNNCONF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Device codes. */
#define RaskDNN_DEV_CPU 0u
#define RaskDNN_DEV_INTEL_GPU 1u
#define RaskDNN_DEV_INTEL_VPU_MYRIAD 2u
#define RaskDNN_DEV_NVIDIA_GPU 3u
#define RaskDNN_DEV_NVIDIA_DLA 4u
#define RaskDNN_DEV_INTEL_VPU_HDDL 5u

/* Values of the two mode fields: left to the library (default), and the
 * value a configuration's "RaskF_DNN_FP16" / "RaskF_DNN_INT8" sets. */
#define RaskDNN_MODE_DEFAULT 3u
#define RaskDNN_MODE_ON 1u

/* 20 bytes. Byte 12 holds the two 2-bit mode fields in its low nibble:
 * bits 0-1 half precision, bits 2-3 8-bit integer (bit-fields are laid out
 * from the least significant bit on this platform); bytes 13-15 are not set
 * by the callers. */
typedef struct rask_dnnconf_t {
    uint32_t dev_type;   /* device code */
    int32_t dev_order;   /* index among the devices of that type */
    int32_t caps_count;  /* greater than 0 */
    uint8_t fp16 : 2;    /* RaskDNN_MODE_* */
    uint8_t int8 : 2;    /* RaskDNN_MODE_* */
    uint8_t : 4;
    uint8_t reserved[3];
    uint32_t enabled;    /* 1 */
} rask_dnnconf_t;

#ifdef __cplusplus
}
#endif

#endif
