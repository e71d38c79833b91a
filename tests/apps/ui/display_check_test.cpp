/*
 * Runs the display check under several combinations of three environment variables and compares
 * whether it returns a message. Each row of a table is written into the process environment, the
 * check is called, and a returned message is examined for its wording. A guard object saves the
 * variables beforehand and puts them back when the test ends.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "display_check.h"

namespace {

// Sets or clears the three variables for one case and restores them after.
class Environment {
public:
    Environment() { for (const char* name : names) saved_.push_back(read(name)); }
    ~Environment()
    {
        // Relies on saved_ having the order of names, since the constructor pushed one entry for
        // each.
        for (std::size_t i = 0; i < std::size(names); ++i) put(names[i], saved_[i]);
    }
    static void put(const char* name, const std::optional<std::string>& value)
    {
        // No value means unset, which is not the same as set but empty; the first two cases cover
        // both.
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    static constexpr const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

private:
    static std::optional<std::string> read(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::vector<std::optional<std::string>> saved_;
};

TEST(DisplayCheck, WithoutADisplayTheProgramPointsToItsCommandLine)
{
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool refused;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true}, {"", "", "", true},
        {":0", nullptr, nullptr, false},    {nullptr, "wayland-0", nullptr, false},
        {nullptr, nullptr, "offscreen", false},
    };
    Environment restore;
    for (const Case& c : cases) {
        const char* values[] = {c.display, c.wayland, c.platform};
        for (std::size_t i = 0; i < 3; ++i)
            Environment::put(Environment::names[i],
                             values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
        const auto message = missing_display_message("reelcart", "reelcart build");
        EXPECT_EQ(message.has_value(), c.refused);
        if (message) {
            // rfind with position 0 can match only at the start, so this tests the prefix.
            EXPECT_EQ(message->rfind("reelcart: ", 0), 0u) << *message;
            EXPECT_NE(message->find("\"reelcart build\""), std::string::npos) << *message;
        }
    }
}

}  // namespace
