/*
 * Tests the buffer builder made by the buffer factory. setupBuffer sets the byte size, keeping the
 * leading bytes when it shrinks and zero-filling when it grows. allocBuffer hands out the bytes
 * for writing, and build moves them into a blob read back through buffer_reader_like. The fixture
 * owns the factory, and newBuilder asks it for a builder with timestamp 3, ref "r" and format
 * "BUFFER".
 */
#include "../blob_probe.h"

#include "tarvo/buffer_builder_like.h"
#include "tarvo/buffer_factory_like.h"
#include "tarvo/buffer_reader_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"

#include <cstring>
#include <vector>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;

class Buffer : public BlobTest {
protected:
    // The factory's destroyable face is queried for its buffer factory name; the returned builder
    // is owned by the destroyable_ptr.
    destroyable_ptr<blob_builder_like> newBuilder()
    {
        auto* buffers = face<Tarvo::buffer_factory_like>(factory.get(), "buffer_factory_like");
        return destroyable_ptr<blob_builder_like>(buffers->createBufferBuilder(3, "r", "BUFFER"));
    }

    // Held as a member so it is destroyed before the BlobTest destructor counts live blobs.
    destroyable_ptr<Tarvo::destroyable_like> factory{Tarvo::Support::BlobCreateBufferFactory()};
};

TEST_F(Buffer, ShrinkingKeepsTheLeadingBytes)
{
    auto builder = newBuilder();
    auto* setup = builderFace<Tarvo::buffer_builder_like>(builder.get(), "buffer_builder_like");
    ASSERT_EQ(setup->setupBuffer(16), Tarvo::kS_OK);
    std::uint32_t size = 0;
    std::uint8_t* bytes = setup->allocBuffer(&size);
    ASSERT_EQ(size, 16u);
    // Byte i holds 0xA0 + i. After the shrink to 8 the byte at index 7 is still 0xA7, so the first
    // 8 bytes were kept.
    for (std::uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    ASSERT_EQ(setup->setupBuffer(8), Tarvo::kS_OK);
    EXPECT_EQ(setup->allocBuffer(&size)[7], 0xA7);
    EXPECT_EQ(size, 8u);

    blob_ptr buffer = own(builder->build());
    auto* reader = embeddedReader<Tarvo::buffer_reader_like>(buffer.get(), "buffer_reader_like");
    ASSERT_EQ(reader->getBufferSize(), 8u);
    const std::vector<std::uint8_t> read(reader->getBuffer(), reader->getBuffer() + 8);
    EXPECT_EQ(read, (std::vector<std::uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
}

TEST_F(Buffer, GrowingZeroFillsAndEmptyReadsEmpty)
{
    auto builder = newBuilder();
    auto* setup = face<Tarvo::buffer_builder_like>(builder.get(), "buffer_builder_like");
    ASSERT_EQ(setup->setupBuffer(2), Tarvo::kS_OK);
    // allocBuffer is called with no size pointer; the two bytes are set to 0xFF before growing.
    std::memset(setup->allocBuffer(nullptr), 0xFF, 2);
    // Growing from 2 to 4 keeps the two 0xFF bytes and appends zeros: {0xFF, 0xFF, 0, 0}.
    ASSERT_EQ(setup->setupBuffer(4), Tarvo::kS_OK);
    blob_ptr grown = own(builder->build());
    auto* reader = face<Tarvo::buffer_reader_like>(grown->createReader(), "buffer_reader_like");
    EXPECT_EQ(std::vector<std::uint8_t>(reader->getBuffer(), reader->getBuffer() + 4),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0}));

    // The bytes moved into the first blob; the builder builds an empty one.
    blob_ptr empty = own(builder->build());
    auto* emptyReader = face<Tarvo::buffer_reader_like>(empty->createReader(), "buffer_reader_like");
    EXPECT_EQ(emptyReader->getBufferSize(), 0u);
    EXPECT_EQ(emptyReader->getBuffer(), nullptr);
}

} // namespace
