#pragma once
// Particle systems: play and stop, emission, start values and colour over
// lifetime. Particles are simulated as ages only (no pixels): enough to tell
// how many live and what colour each has now.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/render/Gradient.h"

namespace zelto {

// A colour that is one colour or a gradient, as the engine's modules take it.
struct MinMaxGradient {
    enum class Mode { Color, Gradient };
    Mode mode = Mode::Color;
    Color color = Color::white();
    Gradient gradient;

    MinMaxGradient() = default;
    MinMaxGradient(Color c) : mode(Mode::Color), color(c) {}
    MinMaxGradient(const Gradient& g) : mode(Mode::Gradient), gradient(g) {}
    Color Evaluate(float t) const { return mode == Mode::Color ? color : gradient.Evaluate(t); }
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startLifetime = 5.0f;
        float startSpeed = 5.0f;
        float startSize = 1.0f;
        Color startColor = Color::white();
        int maxParticles = 1000;
        bool playOnAwake = true;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color;
    };

    MainModule main;
    EmissionModule emission;
    ColorOverLifetimeModule colorOverLifetime;

    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    void Play();
    void Stop() { Stop(StopBehavior::StopEmitting); }
    void Stop(StopBehavior behavior);
    void Pause() { mPaused = true; }
    void Clear() { mCount = 0; }
    bool isPlaying() const { return mPlaying && !mPaused; }
    bool isEmitting() const { return isPlaying() && emission.enabled; }
    bool isStopped() const { return !mPlaying && mCount == 0; }
    int particleCount() const { return mCount; }
    float time() const { return mTime; }
    // The colour of a live particle, by index (oldest first).
    Color ParticleColor(int index) const;

    void OnStart() override;
    void OnUpdate() override;

private:
    void Emit(int count);
    static constexpr int kCapacity = 4096;
    std::vector<float> mAges;  // ring of ages, oldest at mHead
    int mHead = 0;
    int mCount = 0;
    float mTime = 0;
    float mEmitDebt = 0;
    bool mPlaying = false;
    bool mPaused = false;
};

}  // namespace zelto

ZELTO_DECLARE_RECORD(zelto::MinMaxGradient)
ZELTO_DECLARE_RECORD(zelto::ParticleSystem::MainModule)
ZELTO_DECLARE_RECORD(zelto::ParticleSystem::EmissionModule)
ZELTO_DECLARE_RECORD(zelto::ParticleSystem::ColorOverLifetimeModule)
