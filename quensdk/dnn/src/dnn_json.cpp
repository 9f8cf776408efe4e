// _T_unpack_engine; see dnn_json.h.
#include "tarvo/support/dnn/dnn_json.h"

#include "tarvo/support/jnode_member.h"
#include "tarvo/support/log.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace Tarvo::Support {

namespace {

// The name given to every member lookup of a device record.
constexpr char kUnpackEngine[] = "_T_unpack_engine";

// Pairs a configuration name with the recognition library's code for it.
struct named_code {
    const char* name;
    std::uint32_t code;
};

// Names are matched exactly and case-sensitively, so "cpu" is refused.
constexpr named_code kDeviceTypes[] = {
    {"CPU", RaskDNN_DEV_CPU},
    {"INTEL-GPU", RaskDNN_DEV_INTEL_GPU},
    {"INTEL-VPU-MYRIAD", RaskDNN_DEV_INTEL_VPU_MYRIAD},
    {"NVIDIA-GPU", RaskDNN_DEV_NVIDIA_GPU},
    {"NVIDIA-DLA", RaskDNN_DEV_NVIDIA_DLA},
    {"INTEL-VPU-HDDL", RaskDNN_DEV_INTEL_VPU_HDDL},
};

// A linear search that returns the first entry with an equal name, or null for an unknown name.
const named_code* _T_device_type(const std::string& name)
{
    for (const auto& entry : kDeviceTypes) {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool _T_unpack_engine(const jnode_map& object, std::vector<rask_dnnconf_t>& out)
{
    // Zero-initialised, so every field not set below stays 0.
    rask_dnnconf_t record{};

    const jnode* devType = Jnode__FindMember(object, "dev-type", kJ_STRING, jnode_absent::required, kUnpackEngine);
    if (devType == nullptr)
        return false;
    const named_code* device = _T_device_type(devType->asStringRef());
    if (device == nullptr) {
        // A device name that is not in the table is reported as an invalid type, not an invalid
        // value.
        TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid type", "dev-type");
        return false;
    }
    record.dev_type = device->code;

    const jnode* devOrder = Jnode__FindMember(object, "dev-order", kJ_INT, jnode_absent::required, kUnpackEngine);
    if (devOrder == nullptr)
        return false;
    // The cast through uint32 keeps the low 32 bits: 4294967297 becomes 1, and -1 is stored as
    // 0xFFFFFFFF.
    record.dev_order = static_cast<std::int32_t>(static_cast<std::uint32_t>(devOrder->asIntRef()));

    // Checked against the 32-bit field it goes to: a count that its low 32
    // bits would turn into 0 or a negative number is no count at all.
    const jnode* capsCount = Jnode__FindMember(object, "caps-count", kJ_INT, jnode_absent::required, kUnpackEngine);
    if (capsCount == nullptr)
        return false;
    const std::int64_t caps = capsCount->asIntRef();
    // Only 1 to 2147483647 is accepted. For example, 4294967296 would truncate to 0, so it is
    // refused.
    if (caps <= 0 || caps > std::numeric_limits<std::int32_t>::max()) {
        TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid value", "caps-count");
        return false;
    }
    record.caps_count = static_cast<std::int32_t>(caps);

    const jnode* flags = Jnode__FindMember(object, "flags", kJ_VECTOR, jnode_absent::required, kUnpackEngine);
    if (flags == nullptr)
        return false;
    // Both modes start at the default. A repeated flag only sets its mode again. Any other
    // element, whether text or not, refuses the whole device.
    record.fp16 = RaskDNN_MODE_DEFAULT;
    record.int8 = RaskDNN_MODE_DEFAULT;
    for (const jnode& flag : flags->asVectorRef()) {
        const bool isText = flag.get_type() == kJ_STRING;
        if (isText && flag.asStringRef() == "RaskF_DNN_FP16") {
            record.fp16 = RaskDNN_MODE_ON;
        } else if (isText && flag.asStringRef() == "RaskF_DNN_INT8") {
            record.int8 = RaskDNN_MODE_ON;
        } else {
            TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid type", "flags");
            return false;
        }
    }

    // The record is appended only after every check has passed, so `out` is unchanged whenever the
    // function returns false.
    record.enabled = 1;
    out.push_back(record);
    return true;
}

} // namespace Tarvo::Support
