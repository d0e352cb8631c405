// zu5 started in a headless sway session, natively or through its Xwayland, and what its outputs show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/sway_session.h"
#include "tests/linux/child_process.h"
#include "tests/linux/test_times.h"
#include "tests/linux/tested_program.h"

enum class Path { wayland, xwayland };

// zu5 as a native Wayland client of the session, or as an X client of its Xwayland.
class Zu5OnSway {
public:
    // `installed` is a copy the session already has, which a copy still running keeps from being replaced.
    Zu5OnSway(SwaySession& session, Path path, const std::string& installed = {})
        : session_(session)
        , path_(path)
    {
        program_ = installed.empty() ? session.Install(Zu5Program()) : installed;
    }

    const std::string& Program() const { return program_; }

    // Starts it with the session's environment, each variable of `changes` set as it says instead.
    bool Launch(const EnvironmentChanges& changes = {})
    {
        if (program_.empty())
            return false;
        EnvironmentChanges environment = session_.Environment(path_ == Path::xwayland);
        const EnvironmentChanges extra = ProgramEnvironment();
        environment.insert(environment.end(), extra.begin(), extra.end());
        for (const auto& change : changes) {
            environment.erase(std::remove_if(environment.begin(), environment.end(),
                                  [&](const auto& set) { return set.first == change.first; }),
                environment.end());
            environment.push_back(change);
        }
        run_ = std::make_unique<ChildProcess>(session_.AsUser({ program_, "/s" }), environment);
        return run_->Started();
    }

    ChildProcess& Run() { return *run_; }

    // Waits until the output (all of them, or the one named `output`) shows a frame of the scene fitted into it as
    // the presenter fits it.
    testing::AssertionResult SceneShown(const std::string& output = {})
    {
        std::string why;
        if (session_.WaitForScene(*run_, why, output))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << why;
    }

    // Runs on through the time in which it could take anything for input by itself once its window shows, and its
    // scene still moves after it.
    testing::AssertionResult Settles(const std::string& output = {})
    {
        if (const auto code = run_->WaitForExit(settleWatchTime))
            return testing::AssertionFailure()
                << "ended by itself with " << *code << "; its errors: " << run_->Errors();
        return SceneShown(output);
    }

    // After input that should end nothing: it still runs once it has surely heard it, and its scene still moves.
    testing::AssertionResult StillShowsTheScene(const std::string& output = {})
    {
        if (const auto code = run_->WaitForExit(inputHeardTime))
            return testing::AssertionFailure() << "ended with " << *code << "; its errors: " << run_->Errors();
        return SceneShown(output);
    }

private:
    SwaySession& session_;
    Path path_;
    std::string program_;
    std::unique_ptr<ChildProcess> run_;
};
