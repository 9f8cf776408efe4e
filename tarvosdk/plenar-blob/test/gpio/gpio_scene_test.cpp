/*
 * Tests gpio scene blobs. setupGpioSceneInput appends one input holding its own copy of the ref
 * text and a state, and the reader enumerates the inputs in call order. An empty ref is accepted
 * as an input. A null ref is refused with kS_INVALID_PARAMS and a log line and adds nothing.
 */
#include "../blob_probe.h"

#include "tarvo/gpio_scene_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"

#include <plenar_testing/log_capture.h>

#include <string>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;
using Tarvo::gpio_scene_inputs_enumerator_like;

class GpioScene : public BlobTest {
protected:
    destroyable_ptr<blob_builder_like> newBuilder()
    {
        auto* scenes = face<Tarvo::gpio_scene_factory_like>(factory.get(), "gpio_scene_factory_like");
        return destroyable_ptr<blob_builder_like>(scenes->createGpioSceneBuilder(13, "r", "GPIO"));
    }

    destroyable_ptr<Tarvo::destroyable_like> factory{Tarvo::Support::BlobCreateGpioSceneFactory()};
};

TEST_F(GpioScene, InputsInOrderWithCopiedReferences)
{
    auto builder = newBuilder();
    auto* setup = builderFace<Tarvo::gpio_scene_builder_like>(builder.get(), "gpio_scene_builder_like");
    std::string ref = "in-1";
    EXPECT_EQ(setup->setupGpioSceneInput(ref.c_str(), true), Tarvo::kS_OK);
    // Overwriting the caller's string after the first call must not change the stored "in-1".
    ref = "in-2"; // the builder kept its own copy
    EXPECT_EQ(setup->setupGpioSceneInput(ref.c_str(), false), Tarvo::kS_OK);
    // An empty ref is a valid input, unlike a null one.
    EXPECT_EQ(setup->setupGpioSceneInput("", true), Tarvo::kS_OK);
    blob_ptr scene = own(builder->build());
    auto* reader = embeddedReader<Tarvo::gpio_scene_reader_like>(scene.get(), "gpio_scene_reader_like");

    destroyable_ptr<gpio_scene_inputs_enumerator_like> e(reader->getInputs());
    ASSERT_TRUE(e);
    expectEnumeratorNames(e.get(), "gpio_scene_inputs_enumerator_like");
    EXPECT_EQ(e->getCurrent(), nullptr);
    struct row {
        const char* ref;
        bool state;
    };
    for (const row r : {row{"in-1", true}, row{"in-2", false}, row{"", true}}) {
        ASSERT_TRUE(e->moveNext());
        Tarvo::gpio_scene_input_like* input = e->getCurrent();
        ASSERT_NE(input, nullptr);
        EXPECT_STREQ(input->getRef(), r.ref);
        EXPECT_EQ(input->getState(), r.state);
        EXPECT_EQ(input->queryLike("gpio_scene_input_like"), input);
        EXPECT_EQ(input->queryLike("like"), input);
    }
    EXPECT_FALSE(e->moveNext());
    EXPECT_EQ(e->getCurrent(), nullptr);
}

// A null input reference used to be copied into a std::string and throw
// std::logic_error out of the builder. It is refused and adds nothing.
TEST_F(GpioScene, NullReferenceIsRefused)
{
    auto builder = newBuilder();
    auto* setup = face<Tarvo::gpio_scene_builder_like>(builder.get(), "gpio_scene_builder_like");
    plenar_testing::log_capture log;
    int status = Tarvo::kS_OK;
    // status starts at kS_OK, so the check below also fails if the call throws before assigning
    // it.
    EXPECT_NO_THROW(status = setup->setupGpioSceneInput(nullptr, true));
    EXPECT_EQ(status, Tarvo::kS_INVALID_PARAMS);
    EXPECT_TRUE(log.has(1, "setupGpioSceneInput", "fail: kS_INVALID_PARAMS (aRef)")) << log.dump();
    blob_ptr scene = own(builder->build());
    auto* reader = face<Tarvo::gpio_scene_reader_like>(scene->createReader(), "gpio_scene_reader_like");
    destroyable_ptr<gpio_scene_inputs_enumerator_like> e(reader->getInputs());
    // The refused input left the scene with no entries.
    EXPECT_FALSE(e->moveNext());
}

} // namespace
