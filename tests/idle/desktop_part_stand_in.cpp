// The stand-in's bus connection: every call to its path is answered here, a property's Get and a method alike.
#include "tests/idle/desktop_part_stand_in.h"

// Gives D-Bus callers a yes or no that the test can change while they ask. The constructor
// connects, registers the object and takes the name; its thread then runs Serve, whose
// sd_bus_process hands messages for the path to Called. That thread and the test share answer_ and
// stop_, hence the atomics.
int DesktopPartStandIn::Called(sd_bus_message* message, void* self, sd_bus_error*)
{
    const auto& part = *static_cast<const DesktopPartStandIn*>(self);
    const int answer = part.answer_.load() ? 1 : 0;
    if (sd_bus_message_is_method_call(message, "org.freedesktop.DBus.Properties", "Get")) {
        const char* interface = nullptr;
        const char* property = nullptr;
        if (sd_bus_message_read(message, "ss", &interface, &property) < 0 || part.interface_ != interface
            || part.member_ != property)
            return 0;
        // A property travels as a variant around the boolean, unlike the method's bare boolean
        // below.
        return sd_bus_reply_method_return(message, "v", "b", answer);
    }
    if (sd_bus_message_is_method_call(message, part.interface_.c_str(), part.member_.c_str()))
        return sd_bus_reply_method_return(message, "b", answer);
    return 0;
}

DesktopPartStandIn::DesktopPartStandIn(const std::string& address, const std::string& name, const std::string& path,
    const std::string& interface, const std::string& member, bool answer)
    : interface_(interface), member_(member), answer_(answer)
{
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0
        || sd_bus_start(bus_) < 0) {
        problem_ = "no connection to " + address;
        return;
    }
    // The object goes in before the name is taken, so a client that sees the name finds the
    // object.
    if (sd_bus_add_object(bus_, nullptr, path.c_str(), Called, this) < 0
        || sd_bus_request_name(bus_, name.c_str(), 0) < 0) {
        problem_ = "cannot own " + name;
        return;
    }
    server_ = std::thread([this] { Serve(); });
}

DesktopPartStandIn::~DesktopPartStandIn()
{
    stop_ = true;
    if (server_.joinable())
        server_.join();
    // Only after the join, since the thread uses the connection until it ends.
    sd_bus_flush_close_unref(bus_);
}

void DesktopPartStandIn::Serve()
{
    while (!stop_) {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        // Waits at most 50,000 microseconds, so a quiet bus delays the end by about 50 ms.
        sd_bus_wait(bus_, 50'000);
    }
}
