#pragma once
// A fresh engine per test with the simulated clock and log capture, and the
// app statics reset.

#include <gtest/gtest.h>

#include <memory>

#include "framework/AppStatics.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : log(std::make_shared<zelto::CaptureSink>()) {
        zelto::Log::AddSink(log);
        AppStatics::Of(engine).Reset();
    }
    ~EngineTest() override { zelto::Log::RemoveSink(log); }

    // Steps frames of `dt` seconds each.
    void Frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) engine.Step(dt);
    }
    // Steps frames of `dt` until `seconds` of unscaled time have passed.
    void Advance(double seconds, float dt = 1.0f / 60.0f) {
        double end = engine.time().realTime() + seconds - 1e-9;
        while (engine.time().realTime() < end) engine.Step(dt);
    }

    zelto::Engine engine;
    std::shared_ptr<zelto::CaptureSink> log;
};

}  // namespace testsupport
