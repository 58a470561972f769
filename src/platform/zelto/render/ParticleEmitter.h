#pragma once
// Particle systems: play and stop, emission, start values and colour over
// lifetime. Particles are simulated as ages only (no pixels): enough to tell
// how many live and what colour each has now.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/render/Gradient.h"

namespace zelto {

// A colour that is one colour or a gradient over the particle's age.
struct ColorOrGradient {
    enum class Mode { Color, Gradient };
    Mode mode = Mode::Color;
    Color color = Color::white();
    Gradient gradient;

    ColorOrGradient() = default;
    ColorOrGradient(Color c) : mode(Mode::Color), color(c) {}
    ColorOrGradient(const Gradient& g) : mode(Mode::Gradient), gradient(g) {}
    Color Evaluate(float t) const { return mode == Mode::Color ? color : gradient.Evaluate(t); }
};

class ParticleEmitter : public Component {
public:
    struct MainSettings {
        float duration = 5.0f;
        bool loop = true;
        float particleLifetime = 5.0f;
        float initialSpeed = 5.0f;
        float initialSize = 1.0f;
        Color startColor = Color::white();
        int particleLimit = 1000;
        bool playOnStart = true;
    };
    struct EmissionSettings {
        bool enabled = true;
        float ratePerSecond = 10.0f;
    };
    struct AgeColorSettings {
        bool enabled = false;
        ColorOrGradient color;
    };

    MainSettings main;
    EmissionSettings emission;
    AgeColorSettings colorByAge;

    enum class StopMode { KeepParticles, ClearParticles };

    void Play();
    void Stop() { Stop(StopMode::KeepParticles); }
    void Stop(StopMode behavior);
    void Pause() { mPaused = true; }
    void Clear() { mCount = 0; }
    bool isPlaying() const { return mPlaying && !mPaused; }
    bool isEmitting() const { return isPlaying() && emission.enabled; }
    bool isStopped() const { return !mPlaying && mCount == 0; }
    int liveCount() const { return mCount; }
    float time() const { return mTime; }
    // The colour of a live particle, by index (oldest first).
    Color ParticleColor(int index) const;
    // The age in seconds of a live particle, by index (oldest first); 0 past the last.
    float ParticleAge(int index) const;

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

ZELTO_DECLARE_RECORD(zelto::ColorOrGradient)
ZELTO_DECLARE_RECORD(zelto::ParticleEmitter::MainSettings)
ZELTO_DECLARE_RECORD(zelto::ParticleEmitter::EmissionSettings)
ZELTO_DECLARE_RECORD(zelto::ParticleEmitter::AgeColorSettings)
