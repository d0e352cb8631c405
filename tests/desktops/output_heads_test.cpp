// The compositor's account of its outputs as zu5 reads it, from a compositor of the test's own that speaks only the
// output manager's server side: a child process that steps through the outputs' changes at each SIGUSR1. sway 1.7,
// the compositor the other tests run, tells its headless outputs off whatever they show.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-server.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "compat/sdl/wayland/output_heads.h"
#include "output-heads-server-protocol.h"

using namespace std::chrono_literals;

namespace {

// The compositor's side: its heads, one resource each for the one client.
struct Compositor {
    // Null until the client binds the manager; Advance takes that as a sign that there is nobody
    // to tell.
    wl_resource* manager = nullptr;
    // In the order sent, which Advance relies on: index 1 is TWO.
    std::vector<wl_resource*> heads;
    // The number of changes told so far; Advance raises it before choosing the next.
    int step = 0;
    std::uint32_t serial = 0;
};

// Announces one head with all its properties. Order matters: an object has to be introduced by its
// parent's event before it sends events itself, the head through the manager and the mode through
// the head. Id 0 lets libwayland pick a server-side id. Nothing here completes the account; Done
// does.
wl_resource* SendHead(Compositor& compositor, const char* name, int width, int height, int x, int y, int transform,
    int scale)
{
    wl_client* client = wl_resource_get_client(compositor.manager);
    const int version = wl_resource_get_version(compositor.manager);
    wl_resource* head = wl_resource_create(client, &zwlr_output_head_v1_interface, version, 0);
    zwlr_output_manager_v1_send_head(compositor.manager, head);
    zwlr_output_head_v1_send_name(head, name);
    wl_resource* mode = wl_resource_create(client, &zwlr_output_mode_v1_interface, version, 0);
    zwlr_output_head_v1_send_mode(head, mode);
    zwlr_output_mode_v1_send_size(mode, width, height);
    zwlr_output_head_v1_send_enabled(head, 1);
    zwlr_output_head_v1_send_current_mode(head, mode);
    zwlr_output_head_v1_send_position(head, x, y);
    zwlr_output_head_v1_send_transform(head, transform);
    zwlr_output_head_v1_send_scale(head, wl_fixed_from_int(scale));
    compositor.heads.push_back(head);
    return head;
}

// Closes a batch of events, telling the client that the state is whole. The serial rises with each
// batch, starting at 1.
void Done(Compositor& compositor)
{
    zwlr_output_manager_v1_send_done(compositor.manager, ++compositor.serial);
}

// Stands in for the manager's stop request, which this compositor does not act on.
void Ignore(wl_client*, wl_resource*) { }
void NoConfiguration(wl_client*, wl_resource*, std::uint32_t, std::uint32_t) { }

// Runs when the client binds the global, and sends the first account at once. The heads lie side
// by side: ONE ends at 1280 where TWO starts, and TWO ends at 1280 + 1920 = 3200 where TURNED
// starts.
void Bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
{
    static const struct zwlr_output_manager_v1_interface implementation = { NoConfiguration, Ignore };
    auto& compositor = *static_cast<Compositor*>(data);
    compositor.manager = wl_resource_create(client, &zwlr_output_manager_v1_interface, static_cast<int>(version), id);
    // The requests need handlers even if they do nothing, since libwayland calls through this
    // table.
    wl_resource_set_implementation(compositor.manager, &implementation, &compositor, nullptr);
    SendHead(compositor, "ONE", 1280, 720, 0, 0, WL_OUTPUT_TRANSFORM_NORMAL, 1);
    SendHead(compositor, "TWO", 1920, 1080, 1280, 0, WL_OUTPUT_TRANSFORM_NORMAL, 1);
    // A quarter turn at twice the scale: 540 wide, 960 high.
    SendHead(compositor, "TURNED", 1920, 1080, 3200, 0, WL_OUTPUT_TRANSFORM_90, 2);
    Done(compositor);
}

// Each step one change: TWO turned off; TWO on again in a new mode at a new place; TWO gone.
int Advance(int, void* data)
{
    auto& compositor = *static_cast<Compositor*>(data);
    if (compositor.manager == nullptr)
        return 0;
    wl_resource* two = compositor.heads[1];
    switch (++compositor.step) {
    case 1:
        zwlr_output_head_v1_send_enabled(two, 0);
        break;
    case 2: {
        wl_resource* mode = wl_resource_create(
            wl_resource_get_client(two), &zwlr_output_mode_v1_interface, wl_resource_get_version(two), 0);
        zwlr_output_head_v1_send_mode(two, mode);
        zwlr_output_mode_v1_send_size(mode, 1024, 768);
        // Position and mode are sent anew, but not transform or scale: the reader has to keep
        // those from the first account, and gets 1024x768 at 0,720.
        zwlr_output_head_v1_send_enabled(two, 1);
        zwlr_output_head_v1_send_current_mode(two, mode);
        zwlr_output_head_v1_send_position(two, 0, 720);
        break;
    }
    default:
        zwlr_output_head_v1_send_finished(two);
        break;
    }
    Done(compositor);
    return 0;
}

// A compositor that offers the manager, or (as mutter and kwin) none.
[[noreturn]] void RunCompositor(const std::string& socket, bool manager)
{
    wl_display* display = wl_display_create();
    Compositor compositor;
    if (display == nullptr || wl_display_add_socket(display, socket.c_str()) != 0
        || (manager && wl_global_create(display, &zwlr_output_manager_v1_interface, 2, &compositor, Bind) == nullptr)
        || wl_event_loop_add_signal(wl_display_get_event_loop(display), SIGUSR1, Advance, &compositor) == nullptr)
        _exit(1);
    wl_display_run(display);
    _exit(0);
}

class OutputHeadsRead : public testing::Test {
protected:
    void Start(bool manager)
    {
        // mkdtemp writes the name it made over the X's, so this must be a writable array.
        char pattern[] = "/tmp/zu5-heads-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        // Set before the fork, so that parent and child both resolve the socket name "heads" in
        // the same directory.
        setenv("XDG_RUNTIME_DIR", directory_.c_str(), 1);
        // The signal is the compositor's to take from its event loop; blocked before the fork, none is lost.
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        // Unblocked, a SIGUSR1 reaching the child before its event loop takes the signal over
        // would kill it, that being the default action. The child inherits the mask; the parent
        // lifts its own again after the fork.
        sigprocmask(SIG_BLOCK, &usr1, nullptr);
        compositor_ = fork();
        ASSERT_GE(compositor_, 0);
        if (compositor_ == 0)
            RunCompositor("heads", manager);
        sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The child may not have made its socket yet, so a refused connection is tried again every
        // 20 ms for up to 10 seconds.
        while ((display_ = wl_display_connect("heads")) == nullptr && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_NE(display_, nullptr);
    }

    void TearDown() override
    {
        // Stopped while the connection it watches is still open, then the connection is closed.
        heads_.Stop();
        if (display_ != nullptr)
            wl_display_disconnect(display_);
        // The check matters: compositor_ is -1 when no child was made, and kill with -1 signals
        // every process it may reach. waitpid then reaps the child.
        if (compositor_ > 0) {
            kill(compositor_, SIGTERM);
            waitpid(compositor_, nullptr, 0);
        }
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }

    // The next change told, as the connection's reader (SDL, in zu5) brings it in.
    testing::AssertionResult NextAccount()
    {
        // Pending signals of one kind merge, so two sent in a row could count as one step. Waiting
        // here for the change before the test goes on keeps one step to one call.
        if (kill(compositor_, SIGUSR1) != 0)
            return testing::AssertionFailure() << "the compositor is gone";
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // The signal and this roundtrip race, so one may return before the compositor has made
            // its change; hence the loop.
            if (wl_display_roundtrip(display_) < 0)
                return testing::AssertionFailure() << "the connection broke";
            if (heads_.Changed())
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(10ms);
        }
        return testing::AssertionFailure() << "no account came";
    }

    // Bounds are compared only for a head expected on, so a call for a head that is off leaves
    // them out.
    testing::AssertionResult Is(std::size_t index, const char* name, bool enabled, SDL_Rect bounds = {})
    {
        const auto& heads = heads_.Heads();
        if (index >= heads.size())
            return testing::AssertionFailure() << heads.size() << " heads";
        const OutputHeads::Head& head = heads[index];
        if (head.name != name || head.enabled != enabled
            || (enabled && SDL_RectEquals(&head.bounds, &bounds) != SDL_TRUE))
            return testing::AssertionFailure()
                << head.name << (head.enabled ? " on at " : " off at ") << head.bounds.x << "," << head.bounds.y
                << " " << head.bounds.w << "x" << head.bounds.h;
        return testing::AssertionSuccess();
    }

    using OutputHeads = sdl::OutputHeads;
    std::string directory_;
    // -1 until the fork; TearDown signals and reaps only a positive id.
    pid_t compositor_ = -1;
    wl_display* display_ = nullptr;
    OutputHeads heads_;
};

TEST_F(OutputHeadsRead, OffOnInAnotherModeAndGoneAreEachTold)
{
    // An ASSERT inside Start returns only from Start, so this wrapper is what ends the test when
    // the setup fails.
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(heads_.Watch(display_));
    EXPECT_TRUE(heads_.TellsOn());
    ASSERT_EQ(heads_.Heads().size(), 3u);
    EXPECT_TRUE(Is(0, "ONE", true, { 0, 0, 1280, 720 }));
    EXPECT_TRUE(Is(1, "TWO", true, { 1280, 0, 1920, 1080 }));
    // A quarter turn makes 1920x1080 into 1080x1920, and scale 2 halves that to 540x960.
    EXPECT_TRUE(Is(2, "TURNED", true, { 3200, 0, 540, 960 }));

    ASSERT_TRUE(NextAccount());
    EXPECT_TRUE(Is(1, "TWO", false));
    EXPECT_TRUE(Is(0, "ONE", true, { 0, 0, 1280, 720 }));

    ASSERT_TRUE(NextAccount());
    EXPECT_TRUE(Is(1, "TWO", true, { 0, 720, 1024, 768 }));

    ASSERT_TRUE(NextAccount());
    // A finished head leaves the list, so TURNED moves up from index 2 to 1.
    ASSERT_EQ(heads_.Heads().size(), 2u);
    EXPECT_TRUE(Is(0, "ONE", true, { 0, 0, 1280, 720 }));
    EXPECT_TRUE(Is(1, "TURNED", true, { 3200, 0, 540, 960 }));
}

// The child offers no output manager, so Watch has nothing to bind and must say so, and the other
// questions must all answer no afterwards.
TEST_F(OutputHeadsRead, ACompositorWithoutItLeavesTheOutputsToSdl)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    EXPECT_FALSE(heads_.Watch(display_));
    EXPECT_FALSE(heads_.Watching());
    EXPECT_FALSE(heads_.TellsOn());
    EXPECT_FALSE(heads_.Changed());
}

} // namespace
