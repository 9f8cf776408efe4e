// One device of a recogniser's "engines" list: every field's rules, and the
// record's bytes as the recognition library reads them.
#include "tarvo/support/dnn/dnn_json.h"

#include "plenar_testing/log_capture.h"
#include "tarvo/support/jnode_io.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using Tarvo::Support::_T_unpack_engine;

// Bytes and Word read the record by offset, so they depend on this exact 20-byte size.
static_assert(sizeof(rask_dnnconf_t) == 20);

// Copies the record's raw bytes so its fields can be checked by position.
std::array<std::uint8_t, 20> Bytes(const rask_dnnconf_t& record)
{
    std::array<std::uint8_t, 20> bytes{};
    std::memcpy(bytes.data(), &record, bytes.size());
    return bytes;
}

// Reads four bytes at `offset` in host byte order. memcpy avoids an unaligned read.
std::uint32_t Word(const std::array<std::uint8_t, 20>& bytes, std::size_t offset)
{
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    return word;
}

// The expected values by offset: type at 0, order at 4, caps at 8, the two mode fields in the low
// four bits of byte 12, and the enabled word at 16.
struct accepted_case {
    const char* json;
    std::uint32_t type;
    std::uint32_t order; // as stored, 32 bits
    std::uint32_t caps;
    // The rows show FP16 in bits 0-1 and INT8 in bits 2-3. With no flags it is 0xF (3 and 3), FP16
    // alone gives 0xD, INT8 alone gives 0x7, and both give 0x5.
    std::uint8_t nibble; // low four bits of byte 12
};

TEST(DnnJson, AcceptedDevicesAndTheirBytes)
{
    // Covers all six device codes, -1 kept as 0xFFFFFFFF, 4294967297 kept as 1, a repeated FP16
    // flag, the largest caps count, and an extra member that is ignored.
    const accepted_case cases[] = {
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":1,"flags":[]})", 0, 0, 1, 0xF},
        {R"({"dev-type":"INTEL-GPU","dev-order":2,"caps-count":4,"flags":["RaskF_DNN_FP16"]})", 1, 2, 4, 0xD},
        {R"({"dev-type":"INTEL-VPU-MYRIAD","dev-order":-1,"caps-count":1,"flags":["RaskF_DNN_INT8"]})", 2,
         0xFFFFFFFFu, 1, 0x7},
        {R"({"dev-type":"NVIDIA-GPU","dev-order":0,"caps-count":2,"flags":["RaskF_DNN_FP16","RaskF_DNN_INT8"]})", 3,
         0, 2, 0x5},
        {R"({"dev-type":"NVIDIA-DLA","dev-order":4294967297,"caps-count":1,"flags":["RaskF_DNN_FP16","RaskF_DNN_FP16"]})",
         4, 1, 1, 0xD},
        {R"({"dev-type":"INTEL-VPU-HDDL","dev-order":7,"caps-count":2147483647,"flags":[],"extra":true})", 5, 7,
         2147483647u, 0xF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // One element is already present, so the test proves the function appends: the new record
        // is at index 1.
        std::vector<rask_dnnconf_t> out(1); // appended after what is there
        ASSERT_TRUE(_T_unpack_engine(Tarvo::Support::from_string(c.json).asMapRef(), out));
        ASSERT_EQ(out.size(), 2u);
        const auto bytes = Bytes(out[1]);
        EXPECT_EQ(Word(bytes, 0), c.type);
        EXPECT_EQ(Word(bytes, 4), c.order);
        EXPECT_EQ(Word(bytes, 8), c.caps);
        EXPECT_EQ(bytes[12] & 0xF, c.nibble);
        // The enabled word is 1 in every accepted row.
        EXPECT_EQ(Word(bytes, 16), 1u);
    }
}

struct refused_case {
    const char* json;
    const char* message;
};

TEST(DnnJson, RefusedDevicesNameTheMember)
{
    // Each row breaks one member and keeps the earlier ones valid, because the members are checked
    // in order and the first fault ends the check.
    const refused_case cases[] = {
        {R"({"dev-order":0,"caps-count":1,"flags":[]})", "fail: param #/dev-type is absent"},
        {R"({"dev-type":0,"dev-order":0,"caps-count":1,"flags":[]})", "fail: param #/dev-type has invalid type"},
        {R"({"dev-type":"cpu","dev-order":0,"caps-count":1,"flags":[]})", "fail: param #/dev-type has invalid type"},
        {R"({"dev-type":"CPU","caps-count":1,"flags":[]})", "fail: param #/dev-order is absent"},
        {R"({"dev-type":"CPU","dev-order":0.5,"caps-count":1,"flags":[]})", "fail: param #/dev-order has invalid type"},
        {R"({"dev-type":"CPU","dev-order":0,"flags":[]})", "fail: param #/caps-count is absent"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":"1","flags":[]})", "fail: param #/caps-count has invalid type"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":0,"flags":[]})", "fail: param #/caps-count has invalid value"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":-3,"flags":[]})", "fail: param #/caps-count has invalid value"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":4294967296,"flags":[]})",
         "fail: param #/caps-count has invalid value"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":1})", "fail: param #/flags is absent"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":1,"flags":"RaskF_DNN_FP16"})",
         "fail: param #/flags has invalid type"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":1,"flags":["RaskF_DNN_FP32"]})",
         "fail: param #/flags has invalid type"},
        {R"({"dev-type":"CPU","dev-order":0,"caps-count":1,"flags":[1]})", "fail: param #/flags has invalid type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        plenar_testing::log_capture log;
        std::vector<rask_dnnconf_t> out;
        EXPECT_FALSE(_T_unpack_engine(Tarvo::Support::from_string(c.json).asMapRef(), out));
        // After a refusal, nothing has been appended.
        EXPECT_TRUE(out.empty());
        // A refusal is written at level 1 under the function's name, with the exact text of the
        // row.
        EXPECT_TRUE(log.has(1, "_T_unpack_engine", c.message)) << log.dump();
    }
}

} // namespace
