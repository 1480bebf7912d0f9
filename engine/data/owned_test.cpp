// A slot and its name, and what a consumer made before the service holds of it.
#include "engine/data/owned.h"

#include <gtest/gtest.h>

namespace {

struct Service {
    int value = 0;
};

TEST(Owned, TheNamePointsAtTheServiceExactlyWhileTheSlotHoldsIt) {
    Service* name = nullptr;
    {
        znOwned<Service> slot(name);
        EXPECT_EQ(name, nullptr);
        Service* first = slot.make(Service{1});
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(name, first);
        EXPECT_EQ(slot.get(), first);
        slot.reset();
        EXPECT_EQ(name, nullptr);
        EXPECT_FALSE(slot);
        slot.make(Service{2});
        EXPECT_EQ(name->value, 2);
    }
    EXPECT_EQ(name, nullptr) << "the slot's end frees the service and clears its name";
}

// Taken while the slot is empty, the reference still reaches the service made afterwards, and the
// one made anew in its place; a copy taken early reads the slot as well.
TEST(Owned, AReferenceTakenBeforeTheServiceReachesItOnceItIsMade) {
    Service* name = nullptr;
    znOwned<Service> slot(name);
    const znServiceRef<Service> early(slot);
    const znServiceRef<Service> copy = early;
    EXPECT_FALSE(early);
    EXPECT_EQ(early.get(), nullptr);

    slot.make(Service{7});
    ASSERT_TRUE(early);
    EXPECT_EQ(early->value, 7);
    EXPECT_EQ((*copy).value, 7);

    slot.make(Service{8});
    EXPECT_EQ(early.get(), slot.get()) << "the service made anew, not the one freed";
    EXPECT_EQ(copy->value, 8);

    slot.reset();
    EXPECT_FALSE(early);
    EXPECT_FALSE(copy);
}

TEST(Owned, AServiceGivenOutrightIsTheOneReached) {
    Service own{3};
    znServiceRef<Service> ref = &own;
    EXPECT_EQ(ref.get(), &own);
    ref = nullptr;
    EXPECT_FALSE(ref);
    EXPECT_FALSE(znServiceRef<Service>());
}

} // namespace
